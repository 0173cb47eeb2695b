#pragma once
// Rows the linking pages share: the fields of the retraction block, of the
// leads and transitions and of the ramping, built here once with what each
// page gives them (pick targets and reset values differ from page to page),
// the lists and their pictures.

#include <cstdint>
#include <span>

#include "qor/ui/pages/engine/LinkingSpec.h"

namespace linkingrows {

using P = ParameterID;

inline constexpr std::u16string_view PERCENT_NOT_NEGATIVE = u"(value >= 0)";
inline constexpr std::u16string_view SWEEP_ANGLE = u"(value >= 0) && (value <= 180)";
inline constexpr SpinRange LONG_LENGTHS{0, 1e9};

// A length in the unit of the operation, spin and all.
constexpr FieldSpec length(int32_t control, int32_t spin, ParameterID parameter,
                           int32_t pickTarget = NO_PICK_TARGET, ResetValue reset = {},
                           std::u16string_view constraint = VALUE_NOT_NEGATIVE, SpinRange range = LENGTHS) {
    return {.control = control,
            .spin = spin,
            .parameter = parameter,
            .constraint = constraint,
            .range = range,
            .pickTarget = pickTarget,
            .reset = reset};
}

// The percent half of a pair (its length is a length row).
constexpr FieldSpec percent(int32_t control, ParameterID parameter, int32_t pickTarget, double reset) {
    return {.control = control,
            .parameter = parameter,
            .kind = FieldKind::PERCENT,
            .constraint = PERCENT_NOT_NEGATIVE,
            .pickTarget = pickTarget,
            .reset = {reset, reset}};
}

constexpr FieldSpec clearanceHeight() {
    return length(1025, 1026, P::LINKING_CLEARANCE_HEIGHT, 5, {0.4, 10}, {}, OFFSETS);
}
constexpr FieldSpec retractHeight() {
    return length(1023, 1024, P::LINKING_RETRACT_HEIGHT, 6, {0.2, 5}, {}, OFFSETS);
}
constexpr FieldSpec safeDistance() { return length(1033, 1036, P::LINKING_SAFE_DISTANCE, 7, {0.08, 2}); }
constexpr FieldSpec maximumTransition(ResetValue reset = {0.4, 10}) {
    return length(1630, 1632, P::LINKING_KEEP_CONTACT_WITHIN_DISTANCE, 8, reset);
}
constexpr FieldSpec keepToolDown() {
    return length(1637, 1638, P::LINKING_KEEP_TOOL_DOWN, 35, {0.4, 10}, VALUE_NOT_NEGATIVE, LONG_LENGTHS);
}
constexpr FieldSpec liftHeight() {
    return length(1038, 1039, P::LINKING_LIFT_HEIGHT, 16, {}, VALUE_NOT_NEGATIVE, LONG_LENGTHS);
}
// The sheet stores nothing picked for the back feedrate: it offers no picking.
constexpr FieldSpec backFeedrate() {
    return length(1040, 1041, P::LINKING_BACK_FEEDRATE, NO_PICK_TARGET, {40, 1000}, VALUE_NOT_NEGATIVE,
                  LONG_LENGTHS);
}
constexpr FieldSpec sweep(int32_t control, int32_t spin, ParameterID parameter, int32_t pickTarget,
                          double reset) {
    return length(control, spin, parameter, pickTarget, {reset, reset}, SWEEP_ANGLE);
}
constexpr FieldSpec rampAngle(ResetValue reset) {
    return length(1220, 1221, P::LINKING_RAMPING_ANGLE, NO_PICK_TARGET, reset, VALUE_SLOPE_ANGLE,
                  SLOPE_ANGLES);
}
constexpr FieldSpec contactRampAngle() {
    return length(1558, 1559, P::LINKING_CONTACT_RAMP_ANGLE, NO_PICK_TARGET, {}, u"value >= 1e-6");
}

// The retraction policy list with its pictures, by index.
extern const Message RETRACTION_ITEMS[3];
inline constexpr int32_t RETRACTION_BITMAPS[] = {155, 156, 157};
ComboSpec retractionPolicy();

// The contact ramp policies.
inline constexpr ValueBitmap CONTACT_RAMP_BITMAPS[] = {{0, 158}, {1, 159}, {2, 319}, {3, 160}};
std::span<const ValueItem> contactRampWithLoop(Strategy::Type);
std::span<const ValueItem> contactRampWithoutLoop(Strategy::Type);
std::span<const ValueItem> contactRampWithoutCurve(Strategy::Type);

// The ramping styles' pictures.
inline constexpr ValueBitmap RAMPING_BITMAPS[] = {{0, 165}, {1, 166}, {2, 283}, {3, 285}, {4, 1024}};

inline constexpr double FULL = 100;

// The texts and tooltips of the general linking page, which the other
// linking pages share.
std::span<const TextSpec> linkingTexts();
std::span<const ToolTipSpec> linkingToolTips();

}  // namespace linkingrows

#pragma once
// What several strategy pages show alike: the fields of the tolerance, the
// stepover, the stock to leave, the slope range and the lengths that take
// any number from 0, and the tooltips of the stock, the slope range, down
// and up milling, steep areas and the extension, which the pages' tables
// share instead of writing them again.

#include <span>

#include "qor/ui/pages/engine/PageSpec.h"

inline constexpr SpinRange ANGLES{-360, 360};
inline constexpr std::u16string_view VALUE_ANGLE = u"(value >= -360) && (value <= 360)";

constexpr FieldSpec toleranceField(int32_t pickTarget) {
    return {.control = 1044,
            .spin = 1068,
            .parameter = ParameterID::TOLERANCE,
            .constraint = VALUE_POSITIVE,
            .range = LENGTHS,
            .pickTarget = pickTarget,
            .reset = {0.0004, 0.01}};
}

constexpr FieldSpec stepoverField(int32_t pickTarget, std::u16string_view constraint = VALUE_POSITIVE) {
    return {.control = 1046,
            .spin = 1071,
            .parameter = ParameterID::STEPOVER,
            .constraint = constraint,
            .range = LENGTHS,
            .pickTarget = pickTarget,
            .reset = {0.04, 1.0}};
}

// The depth of a cut: the stepdown, or the maximum or finishing one.
constexpr FieldSpec stepdownField(ParameterID parameter, int32_t pickTarget) {
    return {.control = 1097,
            .spin = 1093,
            .parameter = parameter,
            .constraint = VALUE_POSITIVE,
            .range = LENGTHS,
            .pickTarget = pickTarget,
            .reset = {0.04, 1.0}};
}

// The radial and axial stock to leave, on the part and on check surfaces.
constexpr FieldSpec stockField(int32_t pickTarget) {
    return {.control = 1082,
            .spin = 1080,
            .parameter = ParameterID::HORIZONTAL_STOCK_TO_LEAVE,
            .range = OFFSETS,
            .pickTarget = pickTarget};
}
constexpr FieldSpec axialStockField(int32_t pickTarget, std::u16string_view constraint = {}) {
    return {.control = 1083,
            .spin = 1084,
            .parameter = ParameterID::VERTICAL_STOCK_TO_LEAVE,
            .constraint = constraint,
            .range = OFFSETS,
            .pickTarget = pickTarget};
}
constexpr FieldSpec checkStockField() {
    return {.control = 1727,
            .spin = 1728,
            .parameter = ParameterID::HORIZONTAL_STOCK_TO_LEAVE_CHECK,
            .range = OFFSETS};
}
constexpr FieldSpec axialCheckStockField() {
    return {.control = 1729,
            .spin = 1730,
            .parameter = ParameterID::VERTICAL_STOCK_TO_LEAVE_CHECK,
            .range = OFFSETS};
}

constexpr FieldSpec slopeFromField(int32_t pickTarget) {
    return {.control = 1047,
            .spin = 1072,
            .parameter = ParameterID::TOOL_CONTACT_CONDITIONS_SLOPE_FROM,
            .constraint = VALUE_SLOPE_ANGLE,
            .range = SLOPE_ANGLES,
            .pickTarget = pickTarget};
}
constexpr FieldSpec slopeToField(int32_t pickTarget, double reset = 90) {
    return {.control = 1048,
            .spin = 1073,
            .parameter = ParameterID::TOOL_CONTACT_CONDITIONS_SLOPE_TO,
            .constraint = VALUE_SLOPE_ANGLE,
            .range = SLOPE_ANGLES,
            .pickTarget = pickTarget,
            .reset = {reset, reset}};
}

// A length, or an angle stepped like one, that takes any number from 0.
constexpr FieldSpec lengthField(int32_t control, int32_t spin, ParameterID parameter,
                                int32_t pickTarget = NO_PICK_TARGET, ResetValue reset = {}) {
    return {.control = control,
            .spin = spin,
            .parameter = parameter,
            .constraint = VALUE_NOT_NEGATIVE,
            .range = LENGTHS,
            .pickTarget = pickTarget,
            .reset = reset};
}

constexpr FieldSpec machiningAngleField(int32_t pickTarget) {
    return {.control = 1075,
            .spin = 1077,
            .parameter = ParameterID::MACHINING_ANGLE,
            .constraint = VALUE_ANGLE,
            .range = ANGLES,
            .pickTarget = pickTarget};
}

// The switches of the axial stock on the part and on check surfaces, and
// the pairs they govern.
inline constexpr CheckSpec AXIAL_STOCK_SWITCH{.control = 1088,
                                              .parameter = ParameterID::VERTICAL_STOCK_TO_LEAVE_ENABLED};
inline constexpr CheckSpec AXIAL_CHECK_STOCK_SWITCH{
    .control = 1731, .parameter = ParameterID::VERTICAL_STOCK_TO_LEAVE_CHECK_ENABLED};
inline constexpr AxialStockPair STOCK_PAIRS[] = {{1088, 1082, 1083}, {1731, 1727, 1729}};

// The machining tolerance (1044 and its spin).
std::span<const ToolTipSpec> toleranceToolTips();
// The radial and axial stock to leave (1082, 1083 and their spins).
std::span<const ToolTipSpec> stockToolTips();
// The axial stock's switches and the stock to leave on check surfaces.
std::span<const ToolTipSpec> checkStockToolTips();
// "The lower / upper slope angle in degrees." (1047, 1048 and their spins).
std::span<const ToolTipSpec> slopeToolTips();
// The shallow angle and the overlap of down and up milling (1662, 1261).
std::span<const ToolTipSpec> upDownToolTips();
// Steep areas: the switches, the stepdown and stepover, the distances.
std::span<const ToolTipSpec> steepToolTips();
// Undercuts and the cut order (1755, 1014).
std::span<const ToolTipSpec> undercutAndOrderToolTips();
// The extension of the passes (1779, its spin, 1748).
std::span<const ToolTipSpec> extendToolTips();

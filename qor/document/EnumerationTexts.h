#pragma once
// The named choices of the parameters document: their values, the texts the
// writer emits and the texts the reader accepts. Writer functions never index
// outside their tables: a value without a text gives the stated fallback text or
// the empty text. Parsers take an attribute that may be absent and a default:
// absent gives the default (valid, whatever it is), an accepted text its value,
// any other text (the empty one too) an invalid result. Texts compare exactly.

#include <cstdint>
#include <string>

#include "base/TextConversion.h"
#include "base/Validified.h"
#include "geometry/Matrix3x3.h"
#include "geometry/Vector3D.h"
#include "qor/parameters/ParameterContainer.h"
#include "qor/parameters/Strategy.h"

enum MillingDirection : int32_t {
    DIRECTION_CONVENTIONAL = 0,  // "one way", "clockwise" in the finishing tables
    DIRECTION_CLIMB = 1,
    DIRECTION_BOTH_WAYS = 2,
    DIRECTION_DOWN = 3,
    DIRECTION_UP = 4,
};
enum DepthLimitMode : int32_t { DEPTH_LIMIT_NO = 0, DEPTH_LIMIT_TOOL_TIP = 1, DEPTH_LIMIT_TOOL_CENTER = 2 };
enum RestMaterialSource : int32_t {
    REST_SOURCE_NONE = 0,
    REST_SOURCE_OPERATION = 1,
    REST_SOURCE_MODEL = 2,
    REST_SOURCE_TOOL = 3,
};
enum RestMaterialAdjustment : int32_t {
    REST_ADJUSTMENT_COMPUTED = 0,
    REST_ADJUSTMENT_IGNORE = 1,
    REST_ADJUSTMENT_MACHINE = 2,
};
enum RetractionPolicy : int32_t { RETRACTION_SHORTEST = 0, RETRACTION_MINIMUM = 1, RETRACTION_FULL = 2 };
enum ContainmentMode : int32_t { CONTAINMENT_CENTER = 0, CONTAINMENT_INSIDE = 1, CONTAINMENT_OUTSIDE = 2 };
enum ContactRampPolicy : int32_t {
    CONTACT_RAMP_LINE = 0,
    CONTACT_RAMP_CURVE = 1,
    CONTACT_RAMP_LOOP = 2,
    CONTACT_RAMP_DISABLED = 3,
};
enum RampStyle : int32_t {
    RAMP_PROFILE = 0,
    RAMP_HELIX = 1,
    RAMP_ZIGZAG = 2,
    RAMP_PLUNGE = 3,
    RAMP_PREDRILL = 4,
    RAMP_SMOOTH_PROFILE = 5,
};
enum HolderCollisionMode : int32_t {
    HOLDER_IGNORE = 0,
    HOLDER_TRIMMING = 1,
    HOLDER_DETECT_LENGTH = 2,
    HOLDER_FAIL = 3,
    HOLDER_AVOID_STOCK = 4,
    HOLDER_TILT = 5,
    HOLDER_CHECK_PULL_AWAY = 6,
};
enum StlPolicy : int32_t { STL_POLICY_OVERWRITE = 0, STL_POLICY_REUSE = 1, STL_POLICY_EXTERNAL = 2 };
enum RapidFilteringPolicy : int32_t {
    RAPID_PRESERVE = 0,
    RAPID_PRESERVE_Z_AND_XY = 1,
    RAPID_PRESERVE_Z = 2,
    RAPID_PRESERVE_XY = 3,
    RAPID_PRESERVE_X_AND_Y_AND_Z = 4,
    RAPID_MAP_ALL = 5,
};
enum ArcFittingMode : int32_t {
    ARC_FITTING_DISABLED = 0,
    ARC_FITTING_AUTOMATIC = 1,
    ARC_FITTING_MANUAL = 2,
    ARC_FITTING_EVEN_POINT_DISTRIBUTION = 3,
};
enum FacingCuttingMode : int32_t {
    FACING_ONE_WAY = 0,
    FACING_ZIG_ZAG = 1,
    FACING_ONE_PATH = 2,
    FACING_CONSTANT_CUT = 3,
};
enum ParallelRoughingCuttingMode : int32_t {
    ROUGHING_ONE_SIDE = 0,
    ROUGHING_BOTH_SIDES = 1,
    ROUGHING_ALLOW_PLUNGES = 2,
};
enum CornerCuttingMode : int32_t { CORNER_NORMAL = 0, CORNER_TRIM = 1, CORNER_BLEND = 2 };
enum SlopeCuttingMode : int32_t {
    SLOPE_DISABLED = 0,
    SLOPE_POCKET = 1,
    SLOPE_CONSTANT_CUT = 2,
    SLOPE_PERPENDICULAR_POCKET = 3,
    SLOPE_PERPENDICULAR_CONSTANT_CUT = 4,
};
enum ShallowMethod : int32_t { SHALLOW_METHOD_0 = 0, SHALLOW_METHOD_1 = 1 };
enum StandardView : uint32_t {
    VIEW_NONE = 0,
    VIEW_TOP = 1,
    VIEW_FRONT = 2,
    VIEW_BACK = 3,
    VIEW_BOTTOM = 4,
    VIEW_RIGHT = 5,
    VIEW_LEFT = 6,
    VIEW_ISOMETRIC = 7,
    VIEW_AXONOMETRIC = 8,
};

// A table of texts indexed by value from 0; `fallback` is the text index written
// for a value outside the table, or -1 for the empty text.
struct EnumerationTable {
    const char16_t* const* texts;
    int32_t count;
    int32_t fallback = -1;

    std::u16string name(int32_t value) const;
    Validified<int> parse(const Validified<std::u16string>& text, int fallbackValue) const;
};

extern const EnumerationTable kDepthLimitModeTexts;
extern const EnumerationTable kRestMaterialSourceTexts;
extern const EnumerationTable kRestMaterialAdjustmentTexts;
extern const EnumerationTable kRetractionPolicyTexts;
extern const EnumerationTable kContainmentModeTexts;
extern const EnumerationTable kContactRampPolicyTexts;
extern const EnumerationTable kRampStyleTexts;
extern const EnumerationTable kHolderCollisionModeTexts;
extern const EnumerationTable kStlPolicyTexts;
extern const EnumerationTable kRapidFilteringPolicyTexts;
extern const EnumerationTable kArcFittingModeTexts;
extern const EnumerationTable kFacingCuttingModeTexts;
extern const EnumerationTable kParallelRoughingCuttingModeTexts;
extern const EnumerationTable kCornerCuttingModeTexts;
extern const EnumerationTable kSlopeCuttingModeTexts;
extern const EnumerationTable kShallowDirectionTexts;

// Value to text. A strategy without a direction table reports "Unhandled
// strategy." once per process and gives the empty text.
std::u16string millingDirectionName(Strategy::Type strategy, int32_t value);
std::u16string shallowDirectionName(int32_t value);
std::u16string depthLimitModeName(DepthLimitMode value);
std::u16string restMaterialSourceName(RestMaterialSource value);
std::u16string restMaterialAdjustmentName(RestMaterialAdjustment value);
std::u16string retractionPolicyName(RetractionPolicy value);
std::u16string containmentModeName(ContainmentMode value);
std::u16string contactRampPolicyName(ContactRampPolicy value);
std::u16string rampStyleName(RampStyle value);
std::u16string holderCollisionModeName(HolderCollisionMode value);  // "ignore" outside the table
std::u16string stlPolicyName(StlPolicy value);
std::u16string rapidFilteringPolicyName(RapidFilteringPolicy value);
std::u16string arcFittingModeName(ArcFittingMode value);
std::u16string facingCuttingModeName(FacingCuttingMode value);
std::u16string parallelRoughingCuttingModeName(ParallelRoughingCuttingMode value);  // "one side" outside
std::u16string cornerCuttingModeName(CornerCuttingMode value);
std::u16string slopeCuttingModeName(SlopeCuttingMode value);
std::u16string shallowStrategyName(Strategy::Type strategy);  // "parallel" for 5, else "scallop"
// Empty for a shallow strategy other than scallop and parallel, and for a method other than 0 and 1.
std::u16string shallowMethodName(Strategy::Type shallowStrategy, int32_t method);
std::u16string compensationName(bool tip);
std::u16string standardViewName(StandardView view);  // empty for 0 and above 8
bool isStandardView(uint32_t value);

// Text to value.
using TextAttribute = Validified<std::u16string>;
Validified<int> parseMillingDirection(Strategy::Type strategy, const TextAttribute& text, int fallback);
Validified<int> parseShallowDirection(const TextAttribute& text, int fallback);
Validified<int> parseDepthLimitMode(const TextAttribute& text, int fallback);
Validified<int> parseRestMaterialSource(const TextAttribute& text, int fallback);
Validified<int> parseRestMaterialAdjustment(const TextAttribute& text, int fallback);
Validified<int> parseRetractionPolicy(const TextAttribute& text, int fallback);
Validified<int> parseContainmentMode(const TextAttribute& text, int fallback);
Validified<int> parseContactRampPolicy(const TextAttribute& text, int fallback);
Validified<int> parseRampStyle(const TextAttribute& text, int fallback);
Validified<int> parseHolderCollisionMode(const TextAttribute& text, int fallback);
Validified<int> parseStlPolicy(const TextAttribute& text, int fallback);
Validified<int> parseRapidFilteringPolicy(const TextAttribute& text, int fallback);
Validified<int> parseArcFittingMode(const TextAttribute& text, int fallback);
Validified<int> parseFacingCuttingMode(const TextAttribute& text, int fallback);
Validified<int> parseParallelRoughingCuttingMode(const TextAttribute& text, int fallback);
Validified<int> parseCornerCuttingMode(const TextAttribute& text, int fallback);
Validified<int> parseSlopeCuttingMode(const TextAttribute& text, int fallback);
Validified<int> parseShallowStrategy(const TextAttribute& text, int fallback);
// All four method texts, whatever the shallow strategy.
Validified<int> parseShallowMethod(const TextAttribute& text, int fallback);
Validified<bool> parseCompensation(const TextAttribute& text, bool fallback);
Validified<int> parseStandardView(const TextAttribute& text, int fallback);

// "(x, y, z)": blanks after "(" and after each comma, none before a comma or ")".
// Absent gives the default; a malformed text the zero point, invalid.
Validified<Vector3D> parsePoint(const TextAttribute& text, const Vector3D& fallback);
// Nine reals separated by spaces (spaces only), row by row; absent gives the default.
Validified<Matrix3x3> parseMatrix(const TextAttribute& text, const Matrix3x3& fallback);
// parseInt32 of a present attribute; absent is invalid.
Validified<int> parseValidifiedSignedInteger(const TextAttribute& text);
int parseIntegerOr(const TextAttribute& text, int fallback);

// A length as given for metric, divided by 25 for inches.
double lengthForUnit(double length, bool metric);

// The stored integer of an integer identifier as the enumeration; an identifier
// outside the integer range gives the enumeration's fallback.
template <>
ContainmentMode ParameterContainer::get<ContainmentMode>(ParameterID id) const;
template <>
RampStyle ParameterContainer::get<RampStyle>(ParameterID id) const;
template <>
RapidFilteringPolicy ParameterContainer::get<RapidFilteringPolicy>(ParameterID id) const;
template <>
RestMaterialAdjustment ParameterContainer::get<RestMaterialAdjustment>(ParameterID id) const;
template <>
RestMaterialSource ParameterContainer::get<RestMaterialSource>(ParameterID id) const;
template <>
RetractionPolicy ParameterContainer::get<RetractionPolicy>(ParameterID id) const;

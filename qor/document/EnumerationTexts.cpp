/*
 * Translates between the numeric choices of the parameters document and their texts, in both
 * directions. Most choices have one array whose index is the value, wrapped in an EnumerationTable
 * that does the bounds check for writing and the search for reading; the small named functions
 * only pick the table. Milling directions depend on the strategy, so they go through
 * directionTable, which may accept fewer texts than it writes. Points, matrices and integers have
 * their own parsers, with the same split between an absent and a malformed attribute where a
 * default is taken. The last part reads stored integers back as enumerations.
 */
#include "qor/document/EnumerationTexts.h"

#include <algorithm>
#include <atomic>
#include <string_view>

#include "base/Exception.h"
#include "base/ReportOnce.h"
#include "base/TextConversion.h"

namespace {

// Takes the count from the array type, so a text added to an array is covered without a second
// edit. Only the address is kept, so the array must outlive the table; those used here have static
// storage.
template <size_t N>
constexpr EnumerationTable table(const char16_t* const (&texts)[N], int32_t fallback = -1) {
    return EnumerationTable{texts, static_cast<int32_t>(N), fallback};
}

// In this array and those below, the position of a text is its value, so the order must match the
// enumerators in the header: RAMP_PLUNGE is 3 and kRampStyles[3] is "plunge". Inserting a text in
// the middle shifts each value after it, and rewording one makes documents with the former text
// fail to parse.
const char16_t* const kDepthLimitModes[] = {u"no", u"relative to tool tip", u"relative to tool center"};
const char16_t* const kRestMaterialSources[] = {u"none", u"operation", u"model", u"tool"};
const char16_t* const kRestMaterialAdjustments[] = {u"computed", u"ignore", u"machine"};
const char16_t* const kRetractionPolicies[] = {u"shortest", u"minimum", u"full"};
const char16_t* const kContainmentModes[] = {u"center", u"inside", u"outside"};
const char16_t* const kContactRampPolicies[] = {u"line", u"curve", u"loop", u"disabled"};
const char16_t* const kRampStyles[] = {u"profile", u"helix",    u"zigzag",
                                       u"plunge",  u"predrill", u"smooth profile"};
const char16_t* const kHolderCollisionModes[] = {u"ignore",      u"trimming", u"detect-length",  u"fail",
                                                 u"avoid-stock", u"tilt",     u"check-pull-away"};
const char16_t* const kStlPolicies[] = {u"overwrite", u"reuse", u"external"};
const char16_t* const kRapidFilteringPolicies[] = {u"preserve",    u"preserve z and xy",      u"preserve z",
                                                   u"preserve xy", u"preserve x and y and z", u"map all"};
const char16_t* const kArcFittingModes[] = {u"disabled", u"automatic", u"manual", u"even-point-distribution"};
const char16_t* const kFacingCuttingModes[] = {u"one-way", u"zig-zag", u"one-path", u"constant-cut"};
const char16_t* const kParallelRoughingCuttingModes[] = {u"one side", u"both sides", u"allow plunges"};
const char16_t* const kCornerCuttingModes[] = {u"normal", u"trim", u"blend"};
const char16_t* const kSlopeCuttingModes[] = {u"disabled", u"pocket", u"constant cut",
                                              u"perpendicular pocket", u"perpendicular constant cut"};
const char16_t* const kShallowDirections[] = {u"one way", u"other way", u"both ways"};
// Strategies share this array but use different stretches of it, as directionTable states. The
// order of the three texts therefore matters to each of them.
const char16_t* const kClimbTexts[] = {u"conventional", u"climb", u"both ways"};
const char16_t* const kScallopTexts[] = {u"clockwise", u"counter clockwise", u"both ways", u"down", u"up"};
const char16_t* const kFinishingTexts[] = {u"one way", u"other way", u"both ways", u"down", u"up"};
// The scallop and parallel methods use the same values 0 and 1, so a method number has a text only
// together with its shallow strategy.
const char16_t* const kScallopMethods[] = {u"closed", u"trim"};
const char16_t* const kParallelMethods[] = {u"automatic direction", u"fixed direction"};
// The empty text at index 0 holds the place of VIEW_NONE, so that VIEW_TOP, which is 1, finds
// "top". Reading and writing both keep index 0 out.
const char16_t* const kStandardViews[] = {u"",      u"top",  u"front",     u"back",       u"bottom",
                                          u"right", u"left", u"isometric", u"axonometric"};

// The texts a strategy writes and the values its reader accepts: the first
// `accepted` texts, or from `firstAccepted` on (2D adaptive clearing reads "climb" only).
struct DirectionTable {
    const char16_t* const* texts = nullptr;
    int32_t written = 0;
    int32_t firstAccepted = 0;
    // This is the end index of the search, not a number of texts: with firstAccepted 1 and
    // accepted 2, only index 1 is tried.
    int32_t accepted = 0;
};

DirectionTable directionTable(Strategy::Type strategy) {
    switch (strategy) {
        case Strategy::CONTOUR:
        case Strategy::POCKET:
        case Strategy::ADAPTIVE_CLEARING:
        case Strategy::HYBRID:
            return {kClimbTexts, 3, 0, 3};
        case Strategy::ADAPTIVE_CLEARING_2D:
            return {kClimbTexts, 3, 1, 2};
        case Strategy::POCKET_2D:
            // All three texts can be written, but only "conventional" and "climb" are accepted on
            // reading.
            return {kClimbTexts, 3, 0, 2};
        case Strategy::HORIZONTAL_CLEARING:
        case Strategy::FACING:
            return {kClimbTexts, 2, 0, 2};
        case Strategy::CONTOUR_2D:
            // The written count of 0 makes millingDirectionName take its report path and give the
            // empty text, while reading still accepts "conventional" and "climb".
            return {kClimbTexts, 0, 0, 2};
        case Strategy::SCALLOP:
            return {kScallopTexts, 5, 0, 5};
        case Strategy::PENCIL:
        case Strategy::PARALLEL:
        case Strategy::RADIAL:
        case Strategy::SPIRAL:
        case Strategy::PROJECT:
            return {kFinishingTexts, 5, 0, 5};
        default:
            // The text pointer is null here. Both counts are 0, so the writer returns before using
            // it and the reader's loop never starts.
            return {};
    }
}

// One flag serves all strategies: once one of them has been reported, a different unhandled
// strategy is not.
std::atomic<bool> unhandledStrategyReported{false};

}  // namespace

// These tables are built from constant expressions, so they are ready before any dynamic
// initialisation runs and other source files may use them in their own static data. The extern
// declarations in the header give the constants external linkage.
const EnumerationTable kDepthLimitModeTexts = table(kDepthLimitModes);
const EnumerationTable kRestMaterialSourceTexts = table(kRestMaterialSources);
const EnumerationTable kRestMaterialAdjustmentTexts = table(kRestMaterialAdjustments);
const EnumerationTable kRetractionPolicyTexts = table(kRetractionPolicies);
const EnumerationTable kContainmentModeTexts = table(kContainmentModes);
const EnumerationTable kContactRampPolicyTexts = table(kContactRampPolicies);
const EnumerationTable kRampStyleTexts = table(kRampStyles);
// The fallback serves writing only. Value 7 is just past the seven texts and is written as
// "ignore", but an unknown text is still invalid on reading.
const EnumerationTable kHolderCollisionModeTexts = table(kHolderCollisionModes, HOLDER_IGNORE);
const EnumerationTable kStlPolicyTexts = table(kStlPolicies);
const EnumerationTable kRapidFilteringPolicyTexts = table(kRapidFilteringPolicies);
const EnumerationTable kArcFittingModeTexts = table(kArcFittingModes);
const EnumerationTable kFacingCuttingModeTexts = table(kFacingCuttingModes);
const EnumerationTable kParallelRoughingCuttingModeTexts =
    table(kParallelRoughingCuttingModes, ROUGHING_ONE_SIDE);
const EnumerationTable kCornerCuttingModeTexts = table(kCornerCuttingModes);
const EnumerationTable kSlopeCuttingModeTexts = table(kSlopeCuttingModes);
const EnumerationTable kShallowDirectionTexts = table(kShallowDirections);

// With three texts, value 2 gives the last one, while 3 and -1 go to the fallback. The fallback
// index itself is not checked against count, so whoever builds a table must keep it below count.
std::u16string EnumerationTable::name(int32_t value) const {
    if (value >= 0 && value < count) {
        return texts[value];
    }
    return fallback >= 0 ? texts[fallback] : u"";
}

// `fallbackValue` is returned unchecked, even when it lies outside the table, and has nothing to
// do with the member `fallback`. A match at index 0 is a valid 0, which callers must keep apart
// from the invalid result for an unknown text.
Validified<int> EnumerationTable::parse(const Validified<std::u16string>& text, int fallbackValue) const {
    if (!text.isValid()) {
        return fallbackValue;
    }
    for (int32_t value = 0; value < count; ++value) {
        if (*text == texts[value]) {
            return value;
        }
    }
    return {};
}

std::u16string millingDirectionName(Strategy::Type strategy, int32_t value) {
    const DirectionTable directions = directionTable(strategy);
    if (directions.written == 0) {
        reportOnce(unhandledStrategyReported, u"Unhandled strategy.", QOR_SOURCE_LOCATION());
        return {};
    }
    // Only a strategy with nothing to write is reported. A value past the written texts is silent:
    // 2 for FACING, which writes two texts, gives the empty text.
    return EnumerationTable{directions.texts, directions.written}.name(value);
}

std::u16string shallowDirectionName(int32_t value) { return kShallowDirectionTexts.name(value); }
// The enumerations are unscoped, so their values convert to the table index without a cast. A
// value cast from an unchecked stored integer may lie outside the enumerators, and the bounds
// check in EnumerationTable::name catches it.
std::u16string depthLimitModeName(DepthLimitMode value) { return kDepthLimitModeTexts.name(value); }
std::u16string restMaterialSourceName(RestMaterialSource value) {
    return kRestMaterialSourceTexts.name(value);
}
std::u16string restMaterialAdjustmentName(RestMaterialAdjustment value) {
    return kRestMaterialAdjustmentTexts.name(value);
}
std::u16string retractionPolicyName(RetractionPolicy value) { return kRetractionPolicyTexts.name(value); }
std::u16string containmentModeName(ContainmentMode value) { return kContainmentModeTexts.name(value); }
std::u16string contactRampPolicyName(ContactRampPolicy value) { return kContactRampPolicyTexts.name(value); }
std::u16string rampStyleName(RampStyle value) { return kRampStyleTexts.name(value); }
std::u16string holderCollisionModeName(HolderCollisionMode value) {
    return kHolderCollisionModeTexts.name(value);
}
std::u16string stlPolicyName(StlPolicy value) { return kStlPolicyTexts.name(value); }
std::u16string rapidFilteringPolicyName(RapidFilteringPolicy value) {
    return kRapidFilteringPolicyTexts.name(value);
}
std::u16string arcFittingModeName(ArcFittingMode value) { return kArcFittingModeTexts.name(value); }
std::u16string facingCuttingModeName(FacingCuttingMode value) { return kFacingCuttingModeTexts.name(value); }
std::u16string parallelRoughingCuttingModeName(ParallelRoughingCuttingMode value) {
    return kParallelRoughingCuttingModeTexts.name(value);
}
std::u16string cornerCuttingModeName(CornerCuttingMode value) { return kCornerCuttingModeTexts.name(value); }
std::u16string slopeCuttingModeName(SlopeCuttingMode value) { return kSlopeCuttingModeTexts.name(value); }

std::u16string shallowStrategyName(Strategy::Type strategy) {
    // A strategy that is neither of the two is written as "scallop" here, while shallowMethodName
    // gives it the empty text.
    return strategy == Strategy::PARALLEL ? u"parallel" : u"scallop";
}

// The strategy selects the table before the method selects the text: method 1 is "trim" for
// scallop and "fixed direction" for parallel.
std::u16string shallowMethodName(Strategy::Type shallowStrategy, int32_t method) {
    if (shallowStrategy == Strategy::SCALLOP) {
        return table(kScallopMethods).name(method);
    }
    if (shallowStrategy == Strategy::PARALLEL) {
        return table(kParallelMethods).name(method);
    }
    return {};
}

std::u16string compensationName(bool tip) { return tip ? u"tip" : u"center"; }

std::u16string standardViewName(StandardView view) {
    // The check must come before the indexing, since the array has no bounds of its own. The
    // enumeration is unsigned, so a negative number cast to it becomes large and is refused as
    // well.
    return isStandardView(view) ? kStandardViews[view] : u"";
}

bool isStandardView(uint32_t value) { return value >= VIEW_TOP && value <= VIEW_AXONOMETRIC; }

// An absent text gives the default even for a strategy without a table. The index found is
// returned as it is, not counted from firstAccepted: 2D adaptive clearing reads "climb" as 1 and
// refuses "conventional".
Validified<int> parseMillingDirection(Strategy::Type strategy, const TextAttribute& text, int fallback) {
    const DirectionTable directions = directionTable(strategy);
    if (!text.isValid()) {
        return fallback;
    }
    for (int32_t value = directions.firstAccepted; value < directions.accepted; ++value) {
        if (*text == directions.texts[value]) {
            return value;
        }
    }
    return {};
}

Validified<int> parseShallowDirection(const TextAttribute& text, int fallback) {
    return kShallowDirectionTexts.parse(text, fallback);
}
Validified<int> parseDepthLimitMode(const TextAttribute& text, int fallback) {
    return kDepthLimitModeTexts.parse(text, fallback);
}
Validified<int> parseRestMaterialSource(const TextAttribute& text, int fallback) {
    return kRestMaterialSourceTexts.parse(text, fallback);
}
Validified<int> parseRestMaterialAdjustment(const TextAttribute& text, int fallback) {
    return kRestMaterialAdjustmentTexts.parse(text, fallback);
}
Validified<int> parseRetractionPolicy(const TextAttribute& text, int fallback) {
    return kRetractionPolicyTexts.parse(text, fallback);
}
Validified<int> parseContainmentMode(const TextAttribute& text, int fallback) {
    return kContainmentModeTexts.parse(text, fallback);
}
Validified<int> parseContactRampPolicy(const TextAttribute& text, int fallback) {
    return kContactRampPolicyTexts.parse(text, fallback);
}
Validified<int> parseRampStyle(const TextAttribute& text, int fallback) {
    return kRampStyleTexts.parse(text, fallback);
}
Validified<int> parseHolderCollisionMode(const TextAttribute& text, int fallback) {
    return kHolderCollisionModeTexts.parse(text, fallback);
}
Validified<int> parseStlPolicy(const TextAttribute& text, int fallback) {
    return kStlPolicyTexts.parse(text, fallback);
}
Validified<int> parseRapidFilteringPolicy(const TextAttribute& text, int fallback) {
    return kRapidFilteringPolicyTexts.parse(text, fallback);
}
Validified<int> parseArcFittingMode(const TextAttribute& text, int fallback) {
    return kArcFittingModeTexts.parse(text, fallback);
}
Validified<int> parseFacingCuttingMode(const TextAttribute& text, int fallback) {
    return kFacingCuttingModeTexts.parse(text, fallback);
}
Validified<int> parseParallelRoughingCuttingMode(const TextAttribute& text, int fallback) {
    return kParallelRoughingCuttingModeTexts.parse(text, fallback);
}
Validified<int> parseCornerCuttingMode(const TextAttribute& text, int fallback) {
    return kCornerCuttingModeTexts.parse(text, fallback);
}
Validified<int> parseSlopeCuttingMode(const TextAttribute& text, int fallback) {
    return kSlopeCuttingModeTexts.parse(text, fallback);
}

// The results are Strategy numbers rather than positions in a list, so the table search cannot
// serve here. The signature must stay that of the other word parsers, because the hybrid section
// stores this function in a row.
Validified<int> parseShallowStrategy(const TextAttribute& text, int fallback) {
    if (!text.isValid()) {
        return fallback;
    }
    if (*text == u"scallop") {
        return static_cast<int>(Strategy::SCALLOP);
    }
    if (*text == u"parallel") {
        return static_cast<int>(Strategy::PARALLEL);
    }
    return {};
}

Validified<int> parseShallowMethod(const TextAttribute& text, int fallback) {
    // An absent text already comes back from this first search as the valid default, so only a
    // text unknown to the scallop table reaches the second one. The two tables share no text,
    // which makes their order irrelevant. The strategy is not part of the result: "trim" and
    // "fixed direction" both give 1.
    Validified<int> method = table(kScallopMethods).parse(text, fallback);
    return method.isValid() ? method : table(kParallelMethods).parse(text, fallback);
}

// "center" gives a valid false and an unknown text an invalid result, so a caller has to test
// validity before the value.
Validified<bool> parseCompensation(const TextAttribute& text, bool fallback) {
    if (!text.isValid()) {
        return fallback;
    }
    if (*text == u"tip") {
        return true;
    }
    if (*text == u"center") {
        return false;
    }
    return {};
}

Validified<int> parseStandardView(const TextAttribute& text, int fallback) {
    // Without this check the empty text would match the placeholder at index 0 and come back as a
    // valid VIEW_NONE. An absent attribute is not an empty one and still gets the default.
    if (text.isValid() && text->empty()) {
        return {};
    }
    return table(kStandardViews).parse(text, fallback);
}

// Cuts the text between the brackets at its two commas. For "(1, 2, 3)" the inside is "1, 2, 3"
// with commas at 1 and 4, so the parts are "1", " 2" and " 3", and the last two lose their leading
// blank before they are parsed.
Validified<Vector3D> parsePoint(const TextAttribute& text, const Vector3D& fallback) {
    if (!text.isValid()) {
        return fallback;
    }
    const std::u16string_view all = *text;
    const Validified<Vector3D> invalid;
    // The size is tested first because front() and back() need a non-empty view and the
    // subtraction of 2 below would wrap for a shorter one.
    if (all.size() < 3 || all.front() != u'(' || all.back() != u')') {
        return invalid;
    }
    const std::u16string_view inside = all.substr(1, all.size() - 2);
    const size_t first = inside.find(u',');
    // When there is no first comma, npos + 1 would wrap to 0 and search from the start again, so
    // npos is passed on instead. A third comma is refused too, so a decimal comma as in "(1,5, 2,
    // 3)" does not pass.
    const size_t second = first == std::u16string_view::npos ? first : inside.find(u',', first + 1);
    if (second == std::u16string_view::npos || inside.find(u',', second + 1) != std::u16string_view::npos) {
        return invalid;
    }
    auto coordinate = [](std::u16string_view part, bool afterComma) {
        if (afterComma) {
            // A part that is empty or all blanks gives npos, and removing more than the size is
            // undefined. The limit leaves an empty part for the number parser to judge.
            part.remove_prefix(std::min(part.find_first_not_of(u' '), part.size()));
        }
        return parseFiniteDouble(part);
    };
    const Validified<double> x = coordinate(inside.substr(0, first), false);
    const Validified<double> y = coordinate(inside.substr(first + 1, second - first - 1), true);
    const Validified<double> z = coordinate(inside.substr(second + 1), true);
    if (!x.isValid() || !y.isValid() || !z.isValid()) {
        return invalid;
    }
    return Vector3D(*x, *y, *z);
}

// Takes one number for each matrix element, in storage order. The result is built in a local
// matrix, so a failure halfway gives an invalid result and no partly filled one.
Validified<Matrix3x3> parseMatrix(const TextAttribute& text, const Matrix3x3& fallback) {
    if (!text.isValid()) {
        return fallback;
    }
    const std::u16string_view all = *text;
    Matrix3x3 matrix;
    size_t position = 0;
    for (double& element : matrix.m) {
        position = all.find_first_not_of(u' ', position);
        if (position == std::u16string_view::npos) {
            return {};
        }
        // The last number may have no space after it; npos then becomes the size. In "1 0 0 0 1 0
        // 0 0 1" the ninth number starts at 16 and ends at 17, the length of the text.
        const size_t end = std::min(all.find(u' ', position), all.size());
        const Validified<double> number = parseFiniteDouble(all.substr(position, end - position));
        if (!number.isValid()) {
            return {};
        }
        element = *number;
        position = end;
    }
    // Trailing spaces are allowed, a tenth number is not.
    if (all.find_first_not_of(u' ', position) != std::u16string_view::npos) {
        return {};
    }
    return matrix;
}

Validified<int> parseValidifiedSignedInteger(const TextAttribute& text) {
    if (!text.isValid()) {
        return {};
    }
    const Validified<int32_t> value = parseInt32(*text);
    return value.isValid() ? Validified<int>(*value) : Validified<int>();
}

// Merges the two failures that the parsers above keep apart: an absent and a malformed text both
// give the fallback.
int parseIntegerOr(const TextAttribute& text, int fallback) {
    return parseValidifiedSignedInteger(text).valueOr(fallback);
}

// The divisor is 25, not 25.4, so this is no exact conversion: 50 gives 2.
double lengthForUnit(double length, bool metric) { return metric ? length : length / 25; }

namespace {

template <class E>
E getEnumeration(const ParameterContainer& container, ParameterID id, E fallback) {
    // The fallback answers for a wrong identifier, not for a bad stored value. The stored integer
    // is cast without a range check, so code that uses the result as an index must check it first.
    if (!ParameterContainer::between(ParameterID::INTEGER_START_INDEX, id, ParameterID::INTEGER_END_INDEX)) {
        return fallback;
    }
    return static_cast<E>(container.get<int>(id));
}

}  // namespace

template <>
ContainmentMode ParameterContainer::get<ContainmentMode>(ParameterID id) const {
    return getEnumeration(*this, id, CONTAINMENT_CENTER);
}
template <>
RampStyle ParameterContainer::get<RampStyle>(ParameterID id) const {
    // This fallback and RETRACTION_FULL below are not the zero values of their enumerations,
    // unlike those of the other four.
    return getEnumeration(*this, id, RAMP_PLUNGE);
}
template <>
RapidFilteringPolicy ParameterContainer::get<RapidFilteringPolicy>(ParameterID id) const {
    return getEnumeration(*this, id, RAPID_PRESERVE);
}
template <>
RestMaterialAdjustment ParameterContainer::get<RestMaterialAdjustment>(ParameterID id) const {
    return getEnumeration(*this, id, REST_ADJUSTMENT_COMPUTED);
}
template <>
RestMaterialSource ParameterContainer::get<RestMaterialSource>(ParameterID id) const {
    return getEnumeration(*this, id, REST_SOURCE_NONE);
}
template <>
RetractionPolicy ParameterContainer::get<RetractionPolicy>(ParameterID id) const {
    return getEnumeration(*this, id, RETRACTION_FULL);
}

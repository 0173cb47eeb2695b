/*
 * Pins the texts that stand for enumeration values in both directions, value to text by the name
 * functions and text to value by the parsers. The plain enumerations share one table that two
 * tests walk, while milling directions and shallow methods depend on a strategy as well and have
 * their own cases. Later tests read points, matrices and integers from text and try the typed
 * getters of a parameter set. A default-constructed Text stands for an absent one and gives the
 * enumeration parsers' caller its default back, whereas a present but unknown text gives an
 * invalid result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Diagnostics.h"
#include "qor/document/EnumerationTexts.h"
#include "qor/parameters/Parameters.h"

namespace {

using Text = Validified<std::u16string>;

// Hides the enumeration type behind plain integers, so that one loop can test enumerations of
// different types. A text's position in the list is its expected value, so reordering the list
// changes what is tested.
struct EnumerationCase {
    const char* name;
    std::function<std::u16string(int32_t)> write;
    std::function<Validified<int>(const Text&, int)> read;
    std::vector<std::u16string> texts;  // by value from 0
};

// Adapts a name function for the enumeration E, deduced from the pointer, to one that takes an
// integer. The cast lets the tests also pass numbers that have no text, such as -1.
// shallowDirectionName needs no adapter, as it can be called with an integer directly.
template <class E>
std::function<std::u16string(int32_t)> writer(std::u16string (*name)(E)) {
    return [name](int32_t value) { return name(static_cast<E>(value)); };
}

// Built on the first call and shared by the two tests that walk it. A new entry falls under both;
// if its name function writes a text for unknown values, the choice of the expected outside text
// in the second test needs a branch for it too.
const std::vector<EnumerationCase>& enumerationCases() {
    static const std::vector<EnumerationCase> cases = {
        {"shallow direction",
         shallowDirectionName,
         parseShallowDirection,
         {u"one way", u"other way", u"both ways"}},
        {"depth limit",
         writer(depthLimitModeName),
         parseDepthLimitMode,
         {u"no", u"relative to tool tip", u"relative to tool center"}},
        {"rest source",
         writer(restMaterialSourceName),
         parseRestMaterialSource,
         {u"none", u"operation", u"model", u"tool"}},
        {"rest adjustment",
         writer(restMaterialAdjustmentName),
         parseRestMaterialAdjustment,
         {u"computed", u"ignore", u"machine"}},
        {"retraction",
         writer(retractionPolicyName),
         parseRetractionPolicy,
         {u"shortest", u"minimum", u"full"}},
        {"containment",
         writer(containmentModeName),
         parseContainmentMode,
         {u"center", u"inside", u"outside"}},
        {"contact ramp",
         writer(contactRampPolicyName),
         parseContactRampPolicy,
         {u"line", u"curve", u"loop", u"disabled"}},
        {"ramp style",
         writer(rampStyleName),
         parseRampStyle,
         {u"profile", u"helix", u"zigzag", u"plunge", u"predrill", u"smooth profile"}},
        {"holder collision",
         writer(holderCollisionModeName),
         parseHolderCollisionMode,
         {u"ignore", u"trimming", u"detect-length", u"fail", u"avoid-stock", u"tilt", u"check-pull-away"}},
        {"stl policy", writer(stlPolicyName), parseStlPolicy, {u"overwrite", u"reuse", u"external"}},
        {"rapid filtering",
         writer(rapidFilteringPolicyName),
         parseRapidFilteringPolicy,
         {u"preserve", u"preserve z and xy", u"preserve z", u"preserve xy", u"preserve x and y and z",
          u"map all"}},
        {"arc fitting",
         writer(arcFittingModeName),
         parseArcFittingMode,
         {u"disabled", u"automatic", u"manual", u"even-point-distribution"}},
        {"facing cutting",
         writer(facingCuttingModeName),
         parseFacingCuttingMode,
         {u"one-way", u"zig-zag", u"one-path", u"constant-cut"}},
        {"parallel roughing cutting",
         writer(parallelRoughingCuttingModeName),
         parseParallelRoughingCuttingMode,
         {u"one side", u"both sides", u"allow plunges"}},
        {"corner cutting",
         writer(cornerCuttingModeName),
         parseCornerCuttingMode,
         {u"normal", u"trim", u"blend"}},
        {"slope cutting",
         writer(slopeCuttingModeName),
         parseSlopeCuttingMode,
         {u"disabled", u"pocket", u"constant cut", u"perpendicular pocket", u"perpendicular constant cut"}},
    };
    return cases;
}

TEST(EnumerationTextsTest, EveryValueWritesItsTextAndReadsBack) {
    for (const EnumerationCase& c : enumerationCases()) {
        SCOPED_TRACE(c.name);
        for (int32_t value = 0; value < static_cast<int32_t>(c.texts.size()); ++value) {
            EXPECT_EQ(c.texts[value], c.write(value));
            // The default of 99 lies outside every list, so a parser that fell back to it instead
            // of matching the text would be noticed.
            EXPECT_EQ(Validified<int>(value), c.read(Text(c.texts[value]), 99));
            // Case and blanks matter; the empty text names nothing.
            std::u16string upper = c.texts[value];
            // Moves the first letter by the distance between the cases, so "trim" becomes "Trim".
            // This works only for a text that is not empty and starts with a lower-case ASCII
            // letter, as those in the table do.
            upper[0] = static_cast<char16_t>(upper[0] - u'a' + u'A');
            // For "no" the near misses are "No", " no" and "no ". With 0 as the default, a parser
            // that answered a mismatch with its default would return a valid 0 and fail here.
            for (const std::u16string& near : {upper, u" " + c.texts[value], c.texts[value] + u" "}) {
                EXPECT_FALSE(c.read(Text(near), 0).isValid());
            }
        }
        EXPECT_FALSE(c.read(Text(u""), 0).isValid());
        // A text that merely ends in a known one, such as "the both ways", must not match either.
        EXPECT_FALSE(c.read(Text(u"the " + c.texts.back()), 0).isValid());
        // Absent gives the caller's default, also one outside the table.
        EXPECT_EQ(Validified<int>(7), c.read(Text(), 7));
    }
}

TEST(EnumerationTextsTest, ValuesOutsideTheTablesFallBackWithoutIndexingPastThem) {
    for (const EnumerationCase& c : enumerationCases()) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // The expected text for an unknown value is empty, except for two enumerations that write
        // the text of their value 0 instead.
        const std::u16string outside = name == "holder collision"            ? u"ignore"
                                       : name == "parallel roughing cutting" ? u"one side"
                                                                             : u"";
        // The size of the list is the first value past it, 7 for the holder collision. The
        // negative values would expose a check against the upper end alone, and the two extremes a
        // check that overflows.
        for (int32_t value : {-1, static_cast<int32_t>(c.texts.size()), 1000, INT32_MIN, INT32_MAX}) {
            EXPECT_EQ(outside, c.write(value)) << value;
        }
    }
    EXPECT_EQ(u"ignore", holderCollisionModeName(static_cast<HolderCollisionMode>(9)));
}

// Writing and reading have separate lists because they differ for some strategies: POCKET_2D
// writes three texts but accepts two, and CONTOUR_2D writes none yet accepts two.
struct DirectionCase {
    Strategy::Type strategy;
    std::vector<std::u16string> written;  // by value
    std::vector<std::pair<std::u16string, int>> accepted;
};

TEST(EnumerationTextsTest, MillingDirectionsFollowTheStrategy) {
    using S = Strategy;
    const std::vector<std::u16string> climb = {u"conventional", u"climb", u"both ways"};
    // Shares "both ways", "down" and "up" at 2, 3 and 4 with the scallop list; only the texts of 0
    // and 1 differ.
    const std::vector<std::u16string> finishing = {u"one way", u"other way", u"both ways", u"down", u"up"};
    const std::vector<std::u16string> scallop = {u"clockwise", u"counter clockwise", u"both ways", u"down",
                                                 u"up"};
    // Pairs each text with its index, for strategies that read back everything they write: the
    // climb list becomes conventional 0, climb 1 and both ways 2.
    auto all = [](const std::vector<std::u16string>& texts) {
        std::vector<std::pair<std::u16string, int>> accepted;
        for (size_t i = 0; i < texts.size(); ++i) {
            accepted.emplace_back(texts[i], static_cast<int>(i));
        }
        return accepted;
    };
    // Two empty lists mean that the strategy writes an empty text for each value tried and refuses
    // each text. The raw numbers 13 and -1 are expected to behave the same way.
    const DirectionCase cases[] = {
        {S::CONTOUR, climb, all(climb)},
        {S::POCKET, climb, all(climb)},
        {S::ADAPTIVE_CLEARING, climb, all(climb)},
        {S::HYBRID, climb, all(climb)},
        {S::ADAPTIVE_CLEARING_2D, climb, {{u"climb", 1}}},
        {S::POCKET_2D, climb, {{u"conventional", 0}, {u"climb", 1}}},
        {S::HORIZONTAL_CLEARING, {u"conventional", u"climb"}, {{u"conventional", 0}, {u"climb", 1}}},
        {S::FACING, {u"conventional", u"climb"}, {{u"conventional", 0}, {u"climb", 1}}},
        {S::CONTOUR_2D, {}, {{u"conventional", 0}, {u"climb", 1}}},
        {S::SCALLOP, scallop, all(scallop)},
        {S::PENCIL, finishing, all(finishing)},
        {S::PARALLEL, finishing, all(finishing)},
        {S::RADIAL, finishing, all(finishing)},
        {S::SPIRAL, finishing, all(finishing)},
        {S::PROJECT, finishing, all(finishing)},
        {S::SWARF, {}, {}},
        {S::DRILLING, {}, {}},
        {S::PARALLEL_ROUGHING, {}, {}},
        {S::MORPH, {}, {}},
        {static_cast<S::Type>(13), {}, {}},
        {static_cast<S::Type>(-1), {}, {}},
    };
    // The union of the three lists above. Trying all of it on each strategy shows that a text of
    // another strategy is refused, for example "one way" for POCKET.
    const std::u16string everyText[] = {
        u"conventional", u"climb",     u"both ways", u"clockwise", u"counter clockwise",
        u"one way",      u"other way", u"down",      u"up"};
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.strategy);
        // Goes from one below to one past the longest list, whose values are 0 to 4, so both edges
        // are met for every strategy.
        for (int32_t value = -1; value <= 5; ++value) {
            const bool inTable = value >= 0 && value < static_cast<int32_t>(c.written.size());
            EXPECT_EQ(inTable ? c.written[value] : u"", millingDirectionName(c.strategy, value)) << value;
        }
        for (const std::u16string& text : everyText) {
            // Stays invalid unless the text is among the accepted ones, so the one comparison
            // below covers both a match and a refusal.
            Validified<int> expected;
            for (const auto& [accepted, value] : c.accepted) {
                if (accepted == text) {
                    expected = value;
                }
            }
            EXPECT_EQ(expected, parseMillingDirection(c.strategy, Text(text), 0));
        }
        // An absent text gives the default even for a strategy that accepts no text at all.
        EXPECT_EQ(Validified<int>(4), parseMillingDirection(c.strategy, Text(), 4));
    }
}

// Stands in for the installed assertion handler and counts the reports that reach it.
class ReportCounter : public AssertionHandler {
public:
    // The comma expression counts first and then yields 0 as the result.
    int report(const char16_t*, const SourceLocation&) override { return ++reports, 0; }
    int reports = 0;
};

TEST(EnumerationTextsTest, UnhandledStrategyIsReportedOnce) {
    ReportCounter counter;
    // The counter lives on this test's stack, so the previous handler must be back in place before
    // the test returns. The checks in between are EXPECT ones, which do not leave the function
    // early.
    AssertionHandler* previous = setAssertionHandler(&counter);
    // Another test may have reported it already in this process.
    millingDirectionName(Strategy::PARALLEL_ROUGHING, 1);
    // Either 1, when the call above made the first report in this process, or 0, when an earlier
    // test had already caused it.
    const int afterFirst = counter.reports;
    EXPECT_EQ(u"", millingDirectionName(Strategy::SWARF, 0));
    // A different strategy adds no report either: the limit of one holds across strategies, not
    // for each of them.
    EXPECT_EQ(afterFirst, counter.reports);
    EXPECT_LE(afterFirst, 1);
    setAssertionHandler(previous);
}

TEST(EnumerationTextsTest, ShallowStrategyMethodCompensationAndViews) {
    EXPECT_EQ(u"parallel", shallowStrategyName(Strategy::PARALLEL));
    // Writing falls back to "scallop" for strategies other than PARALLEL, even NONE, but reading
    // is strict: "contour" is refused below.
    for (Strategy::Type other : {Strategy::SCALLOP, Strategy::CONTOUR, Strategy::NONE}) {
        EXPECT_EQ(u"scallop", shallowStrategyName(other));
    }
    // Unlike in the table above, the values read are not positions counted from 0: scallop is 3
    // and parallel is 5.
    EXPECT_EQ(Validified<int>(3), parseShallowStrategy(Text(u"scallop"), 0));
    EXPECT_EQ(Validified<int>(5), parseShallowStrategy(Text(u"parallel"), 0));
    EXPECT_EQ(Validified<int>(8), parseShallowStrategy(Text(), 8));
    EXPECT_FALSE(parseShallowStrategy(Text(u"contour"), 0).isValid());

    EXPECT_EQ(u"closed", shallowMethodName(Strategy::SCALLOP, 0));
    EXPECT_EQ(u"trim", shallowMethodName(Strategy::SCALLOP, 1));
    EXPECT_EQ(u"automatic direction", shallowMethodName(Strategy::PARALLEL, 0));
    EXPECT_EQ(u"fixed direction", shallowMethodName(Strategy::PARALLEL, 1));
    EXPECT_EQ(u"", shallowMethodName(Strategy::CONTOUR, 0));
    EXPECT_EQ(u"", shallowMethodName(Strategy::SCALLOP, 2));
    EXPECT_EQ(u"", shallowMethodName(Strategy::PARALLEL, -1));
    // The parser is given no strategy, so "closed" and "automatic direction" both read as 0, and
    // "trim" and "fixed direction" as 1. Turning the number back into its text needs the strategy
    // again.
    for (const auto& [text, value] : std::vector<std::pair<std::u16string, int>>{
             {u"closed", 0}, {u"trim", 1}, {u"automatic direction", 0}, {u"fixed direction", 1}}) {
        EXPECT_EQ(Validified<int>(value), parseShallowMethod(Text(text), 9));
    }
    EXPECT_FALSE(parseShallowMethod(Text(u""), 0).isValid());
    EXPECT_EQ(Validified<int>(9), parseShallowMethod(Text(), 9));

    EXPECT_EQ(u"tip", compensationName(true));
    EXPECT_EQ(u"center", compensationName(false));
    // Each default is the opposite of the expected value, so falling back to it would not pass for
    // a match.
    EXPECT_EQ(Validified<bool>(true), parseCompensation(Text(u"tip"), false));
    EXPECT_EQ(Validified<bool>(false), parseCompensation(Text(u"center"), true));
    EXPECT_EQ(Validified<bool>(true), parseCompensation(Text(), true));
    EXPECT_FALSE(parseCompensation(Text(u"Tip"), false).isValid());

    const std::u16string views[] = {u"",      u"top",  u"front",     u"back",       u"bottom",
                                    u"right", u"left", u"isometric", u"axonometric"};
    // View 0 has an empty text and is no standard view. It is left out of the reading back, since
    // an empty text is refused.
    for (uint32_t view = 0; view <= 8; ++view) {
        EXPECT_EQ(views[view], standardViewName(static_cast<StandardView>(view)));
        EXPECT_EQ(view != 0, isStandardView(view));
        if (view != 0) {
            EXPECT_EQ(Validified<int>(static_cast<int>(view)), parseStandardView(Text(views[view]), 0));
        }
    }
    for (uint32_t outside : {9u, 100u, UINT32_MAX}) {
        EXPECT_FALSE(isStandardView(outside));
        EXPECT_EQ(u"", standardViewName(static_cast<StandardView>(outside)));
    }
    EXPECT_FALSE(parseStandardView(Text(u""), 1).isValid());
    EXPECT_EQ(Validified<int>(1), parseStandardView(Text(), 1));
}

TEST(EnumerationTextsTest, PointsAndMatrices) {
    const Vector3D fallback(7, 8, 9);
    EXPECT_EQ(Validified<Vector3D>(Vector3D()), parsePoint(Text(u"(0, 0, 0)"), fallback));
    // Blanks may follow the opening parenthesis and the commas, in any number or not at all, and
    // exponents are read: 3e2 is 300.
    EXPECT_EQ(Validified<Vector3D>(Vector3D(1.5, -2, 3e2)), parsePoint(Text(u"( 1.5,-2,   3e2)"), fallback));
    EXPECT_EQ(Validified<Vector3D>(fallback), parsePoint(Text(), fallback));
    // Refused are missing parentheses, a count other than three, a blank before a comma or the
    // closing parenthesis, and numbers that are not finite.
    for (const char16_t* bad : {u"0, 0, 0", u"()", u"(0, 0)", u"(0, 0, 0, 0)", u"(0 , 0, 0)", u"(0, 0, 0 )",
                                u"(nan, 0, 0)", u"(0, inf, 0)", u"", u"(1, 2, 3"}) {
        const Validified<Vector3D> point = parsePoint(Text(bad), fallback);
        EXPECT_FALSE(point.isValid());
        // A refused text leaves the zero vector as the value, not the fallback, so callers have to
        // look at isValid() to tell it from a real origin.
        EXPECT_EQ(Vector3D(), point.getValue());
    }

    const Matrix3x3 identity;
    Matrix3x3 fallbackMatrix;
    // Makes the fallback differ from the identity, so the check of the absent text can tell which
    // matrix came back.
    fallbackMatrix.m[1] = 5;
    auto expectMatrix = [](const Matrix3x3& expected, const Validified<Matrix3x3>& actual) {
        // Guards the access through the arrow below. ASSERT leaves only this lambda, so the test
        // goes on with its next matrix.
        ASSERT_TRUE(actual.isValid());
        for (int k = 0; k < 9; ++k) {
            EXPECT_EQ(expected.m[k], actual->m[k]) << k;
        }
    };
    expectMatrix(identity, parseMatrix(Text(u"1 0 0 0 1 0 0 0 1"), fallbackMatrix));
    // Runs of blanks count as one separator and may also stand at either end.
    expectMatrix(identity, parseMatrix(Text(u"  1 0 0  0 1 0 0 0 1  "), fallbackMatrix));
    Matrix3x3 rows;
    for (int k = 0; k < 9; ++k) {
        // Nine different values show the order: the numbers of the text fill m[0] to m[8] one
        // after the other.
        rows.m[k] = k + 1;
    }
    expectMatrix(rows, parseMatrix(Text(u"1 2 3 4 5 6 7 8 9"), identity));
    expectMatrix(fallbackMatrix, parseMatrix(Text(), fallbackMatrix));
    // Exactly nine numbers are needed, with blanks between them: eight, ten, a tab, trailing
    // letters and nan are refused.
    for (const char16_t* bad : {u"1 0 0 0 1 0 0 0", u"1 0 0 0 1 0 0 0 1 0", u"1 0 0 0 1 0 0 0 1x",
                                u"1\t0 0 0 1 0 0 0 1", u"1 0 0 0 1 0 0 0 1 x", u"", u"1 0 0 0 nan 0 0 0 1"}) {
        EXPECT_FALSE(parseMatrix(Text(bad), identity).isValid());
    }
}

TEST(EnumerationTextsTest, IntegersAndLengths) {
    // This is the largest uint32_t. One more, 4294967296, must be refused rather than wrap to 0,
    // and the unsigned parser takes no sign, not even a plus.
    EXPECT_EQ(Validified<uint32_t>(4294967295u), parseValidifiedInteger(Text(u"4294967295")));
    for (const char16_t* bad : {u"-1", u"+1", u"", u" 1", u"4294967296"}) {
        EXPECT_FALSE(parseValidifiedInteger(Text(bad)).isValid());
    }
    EXPECT_FALSE(parseValidifiedInteger(Text()).isValid());
    EXPECT_EQ(Validified<int>(-1), parseValidifiedSignedInteger(Text(u"-1")));
    EXPECT_EQ(Validified<int>(12), parseValidifiedSignedInteger(Text(u"+12")));
    // A sign needs digits after it, and 2147483648 is one past the largest int.
    for (const char16_t* bad : {u"-", u"+", u"", u"1.5", u"2147483648"}) {
        EXPECT_FALSE(parseValidifiedSignedInteger(Text(bad)).isValid());
    }
    EXPECT_FALSE(parseValidifiedSignedInteger(Text()).isValid());
    EXPECT_EQ(-5, parseIntegerOr(Text(u"-5"), 3));
    // This reader merges the two failures: a text that is no number and an absent one both give
    // the default.
    EXPECT_EQ(3, parseIntegerOr(Text(u"five"), 3));
    EXPECT_EQ(3, parseIntegerOr(Text(), 3));
    // 0.5 becomes 0.02, which is a division by 25; 25.4 would give about 0.0197. With true the
    // length stays as it is.
    EXPECT_DOUBLE_EQ(0.02, lengthForUnit(0.5, false));
    EXPECT_EQ(0.5, lengthForUnit(0.5, true));
}

TEST(EnumerationTextsTest, TypedGettersAndTheirFallbacks) {
    Parameters set;
    // The values are stored as plain integers and come back through the getters as enumerators.
    set.set<int>(ParameterID::LINKING_CONTAINMENT_MODE, 2);
    set.set<int>(ParameterID::LINKING_RAMPING_STYLE, 5);
    set.set<int>(ParameterID::LINKING_RETRACTION_POLICY, 0);
    EXPECT_EQ(CONTAINMENT_OUTSIDE, set.get<ContainmentMode>(ParameterID::LINKING_CONTAINMENT_MODE));
    EXPECT_EQ(RAMP_SMOOTH_PROFILE, set.get<RampStyle>(ParameterID::LINKING_RAMPING_STYLE));
    EXPECT_EQ(RETRACTION_SHORTEST, set.get<RetractionPolicy>(ParameterID::LINKING_RETRACTION_POLICY));
    // An identifier that belongs to none of the getters below, so each answers with its own
    // fallback. That is not always the first value: ramp style gives plunge and retraction gives
    // full.
    const ParameterID outside = ParameterID::LINKING_CLEARANCE_HEIGHT;
    EXPECT_EQ(CONTAINMENT_CENTER, set.get<ContainmentMode>(outside));
    EXPECT_EQ(RAMP_PLUNGE, set.get<RampStyle>(outside));
    EXPECT_EQ(RAPID_PRESERVE, set.get<RapidFilteringPolicy>(outside));
    EXPECT_EQ(REST_ADJUSTMENT_COMPUTED, set.get<RestMaterialAdjustment>(outside));
    EXPECT_EQ(REST_SOURCE_NONE, set.get<RestMaterialSource>(outside));
    EXPECT_EQ(RETRACTION_FULL, set.get<RetractionPolicy>(outside));
    // Nothing was set for this identifier, and it does belong to the rest source, so the getter
    // throws instead of giving the REST_SOURCE_NONE seen above.
    EXPECT_THROW(set.get<RestMaterialSource>(ParameterID::REST_MATERIAL_SOURCE), std::out_of_range);
}

}  // namespace

/*
 * Checks the default parameter values built into the library, which depend on a strategy and a
 * length unit. The tests go from coarse to fine: entry counts of the groups and of their union,
 * key sets, single values, the ratio between the two units, and last a text of whole sets compared
 * with a stored file. Small helpers turn a container into a sorted key set or into text, so that
 * two containers can be compared without regard to the moment they were made. Values are compared
 * exactly, with no tolerance, so a default computed by a different expression can fail here.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <locale>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "qor/parameters/BuiltInDefaults.h"
#include "qor/parameters/ParameterDefinitions.h"
#include "testsupport/TestEnvironment.h"

namespace {

using ID = ParameterID;

// Strategy numbers the loops below run over. 13, 14, 17, 19, 20 and 24 are left out, and
// GroupAndListSizes expects an empty strategy list for each of them. 9, 10 and 11 are in although
// their lists are empty too.
const int32_t assignedStrategies[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 18, 21, 22, 23};

// Lets the tables hold plain numbers, including ones such as -1 that are passed to see how the
// default case behaves.
Strategy::Type strategy(int32_t value) { return static_cast<Strategy::Type>(value); }

// The set sorts the identifiers, so a comparison of keys does not depend on the order in which the
// container yields its entries.
std::set<int> keys(const ParameterContainer& container) {
    std::set<int> ids;
    for (const auto& entry : container) {
        ids.insert(static_cast<int>(entry.first));
    }
    return ids;
}

// Seventeen significant digits are enough to tell any two different doubles apart, and to_chars
// ignores the locale. It writes no terminating zero, so the string is built from the range up to
// the returned pointer. The longest result has about 24 characters, well within the buffer.
std::string realText(double value) {
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17).ptr;
    return std::string(buffer, end);
}

// One line per entry: identifier, kind and value (reals with 17 digits). The
// creation time changes with every call and shows as "*".
std::string dump(const ParameterContainer& container) {
    std::ostringstream out;
    // A new stream takes over the global locale, which could group digits and turn 20075 into
    // "20,075". The classic locale keeps the text the same on every machine.
    out.imbue(std::locale::classic());
    for (const auto& [id, p] : container) {
        out << static_cast<int>(id) << ' ';
        // This test has to come before those of the kind, otherwise the changing time would be
        // printed and no two dumps would match.
        if (id == ID::CREATION_TIME) {
            out << "integer *";
        } else if (p.kind == Parameter::BOOLEAN) {
            out << "boolean " << (p.flag ? "true" : "false");
        } else if (p.kind == Parameter::INTEGER) {
            out << "integer " << p.integerValue;
        } else if (p.kind == Parameter::REAL) {
            out << "real " << realText(p.realValue);
        } else {
            // The quotes keep an empty text visible as "".
            out << "text \"" << std::string(p.text.begin(), p.text.end()) << '"';
        }
        out << '\n';
    }
    return out.str();
}

// Group sizes must be the same for each strategy and unit; only the strategy list varies in
// length. The eight sizes add up to 129, the number the union test builds on.
TEST(BuiltInDefaultsTest, GroupAndListSizes) {
    for (int32_t value : assignedStrategies) {
        for (Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
            SCOPED_TRACE(value);
            EXPECT_EQ(getMetaDefaults(strategy(value)).size(), 11u);
            EXPECT_EQ(getGeometryDefaults(strategy(value)).size(), 11u);
            EXPECT_EQ(getFilletDefaults(strategy(value), unit).size(), 5u);
            EXPECT_EQ(getToolpathDefaults(strategy(value), unit).size(), 16u);
            EXPECT_EQ(getHolderDefaults(strategy(value), unit).size(), 15u);
            EXPECT_EQ(getToolDefaults(strategy(value), unit).size(), 8u);
            EXPECT_EQ(getLinkingDefaults(strategy(value), unit).size(), 53u);
            EXPECT_EQ(getRestMaterialDefaults(strategy(value), unit).size(), 10u);
        }
    }
    // Covers 0 to 24 without a gap, and -1. Numbers that have no list must give an empty container
    // rather than fail.
    const std::pair<int32_t, size_t> listSizes[] = {
        {0, 41},  {1, 41}, {2, 32}, {3, 29},  {4, 36},  {5, 37},  {6, 33},  {7, 27},  {8, 36},
        {9, 0},   {10, 0}, {11, 0}, {12, 32}, {13, 0},  {14, 0},  {15, 18}, {16, 19}, {17, 0},
        {18, 49}, {19, 0}, {20, 0}, {21, 43}, {22, 33}, {23, 20}, {24, 0},  {-1, 0}};
    for (auto [value, size] : listSizes) {
        EXPECT_EQ(getStrategyDefaults(strategy(value), UNIT_MILLIMETERS).size(), size) << value;
        EXPECT_EQ(getStrategyDefaults(strategy(value), UNIT_INCHES).size(), size) << value;
    }
}

TEST(BuiltInDefaultsTest, UnionSizes) {
    // The groups share only 59 and 95 (meta and strategy) and 68 (geometry and toolpath).
    EXPECT_EQ(getBuiltInParameters(Strategy::CONTOUR_2D, UNIT_INCHES).size(), 128u);
    // With an empty strategy list the groups hold 129 entries together. Identifier 68 occurs in
    // two of them and counts once, which leaves 128.
    EXPECT_EQ(getBuiltInParameters(Strategy::NONE, UNIT_MILLIMETERS).size(), 128u);
    // A list of 41 entries brings in the shared 59 and 95 as well: 129 + 41 - 3 = 167.
    EXPECT_EQ(getBuiltInParameters(Strategy::CONTOUR, UNIT_MILLIMETERS).size(), 167u);
    // The same sum with a list of 49: 129 + 49 - 3 = 175.
    EXPECT_EQ(getBuiltInParameters(Strategy::HYBRID, UNIT_INCHES).size(), 175u);
}

// The counts alone would miss one identifier being swapped for another, so three groups are pinned
// by their keys. 68 stands in both the toolpath and the geometry set, which is the overlap
// UnionSizes subtracts.
TEST(BuiltInDefaultsTest, GroupKeySetsOfThePages) {
    EXPECT_EQ(keys(getFilletDefaults(Strategy::CONTOUR, UNIT_INCHES)),
              (std::set<int>{74, 20092, 20093, 20094, 20095}));
    EXPECT_EQ(keys(getToolpathDefaults(Strategy::CONTOUR, UNIT_INCHES)),
              (std::set<int>{19, 60, 61, 62, 63, 65, 68, 96, 10019, 10043, 20076, 20078, 20079, 20080, 20081,
                             20082}));
    EXPECT_EQ(keys(getGeometryDefaults(Strategy::CONTOUR)),
              (std::set<int>{66, 67, 68, 110, 111, 10018, 10024, 10053, 20096, 20140, 30000}));
}

TEST(BuiltInDefaultsTest, SpotValues) {
    ParameterContainer contourMm = getBuiltInParameters(Strategy::CONTOUR, UNIT_MILLIMETERS);
    ParameterContainer contourIn = getBuiltInParameters(Strategy::CONTOUR, UNIT_INCHES);
    EXPECT_EQ(contourMm.get<double>(ID{20075}), 0.01);
    EXPECT_EQ(contourMm.get<double>(ID{20034}), 1.8);
    EXPECT_EQ(contourIn.get<double>(ID{20075}), 0.0004);
    // Written as a product because the result is not the double nearest to 0.072. The literal
    // 0.072 would fail this exact comparison, as the 17 digits on the next line show.
    EXPECT_EQ(contourIn.get<double>(ID{20034}), 0.04 * 1.8);
    EXPECT_EQ(realText(contourIn.get<double>(ID{20034})), "0.072000000000000008");
    EXPECT_EQ(contourIn.get<Unit>(ID::UNIT), UNIT_INCHES);
    // The unit entry is part of the dump compared next, so a set asked for with unit 2 must also
    // store millimetres as its unit, not the 2.
    EXPECT_EQ(contourMm.get<Unit>(ID::UNIT), UNIT_MILLIMETERS);
    // Unit values other than 0 and 1 take the millimetre values.
    EXPECT_EQ(dump(getBuiltInParameters(Strategy::CONTOUR, static_cast<Unit>(2))), dump(contourMm));

    // Not every tolerance-like value scales: this one is 0.1 in both units, while the swarf values
    // below differ by the factor 25 (0.025 / 25 = 0.001).
    for (Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
        EXPECT_EQ(getBuiltInParameters(Strategy::PARALLEL_ROUGHING, unit).get<double>(ID{20075}), 0.1);
    }
    EXPECT_EQ(getBuiltInParameters(Strategy::SWARF, UNIT_INCHES).get<double>(ID{20075}), 0.001);
    EXPECT_EQ(getBuiltInParameters(Strategy::SWARF, UNIT_MILLIMETERS).get<double>(ID{20075}), 0.025);
    EXPECT_EQ(getBuiltInParameters(Strategy::HYBRID, UNIT_INCHES).get<Strategy::Type>(ID{10040}),
              Strategy::SCALLOP);
    EXPECT_EQ(getBuiltInParameters(Strategy::HYBRID, UNIT_INCHES).get<int>(ID::PENCIL_DIRECTION), 1);
    for (int32_t value : assignedStrategies) {
        double ratio = getBuiltInParameters(strategy(value), UNIT_MILLIMETERS).get<double>(ID{20096});
        // Compared with the quotient itself, so a default rounded to a few digits, such as 0.333,
        // would fail for the pencil strategy.
        EXPECT_EQ(ratio, value == Strategy::PENCIL ? 1.0 / 3.0 : 0.5) << value;
    }
}

// Pins the linking values that depend on the strategy. The integers are read from the inch set
// alone, the distance from both sets.
TEST(BuiltInDefaultsTest, StrategyDependentValues) {
    struct Case {
        int32_t strategy;
        int linkingDirection, contactRampPolicy, rampingStyle;
        double keepContactInches, keepContactMillimetres;
    };
    // Columns follow the fields of Case. 13 and 24 have no strategy list but still get a full
    // linking group, with the same values as 3 and 18. The longer contact distance belongs to 8
    // and 9, and both pairs keep the factor 25: 10 / 25 = 0.4 and 50 / 25 = 2.
    const Case cases[] = {
        {0, 1, 2, 1, 0.4, 10},  {1, 1, 1, 1, 0.4, 10},  {2, 1, 1, 1, 0.4, 10},  {3, 0, 1, 1, 0.4, 10},
        {5, 2, 1, 1, 0.4, 10},  {6, 2, 1, 1, 0.4, 10},  {8, 1, 1, 1, 2, 50},    {9, 1, 1, 1, 2, 50},
        {10, 1, 1, 1, 0.4, 10}, {11, 1, 1, 1, 0.4, 10}, {12, 0, 2, 1, 0.4, 10}, {18, 0, 1, 1, 0.4, 10},
        {22, 0, 1, 3, 0.4, 10}, {13, 0, 1, 1, 0.4, 10}, {24, 0, 1, 1, 0.4, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strategy);
        ParameterContainer inches = getLinkingDefaults(strategy(c.strategy), UNIT_INCHES);
        ParameterContainer millimetres = getLinkingDefaults(strategy(c.strategy), UNIT_MILLIMETERS);
        EXPECT_EQ(inches.get<int>(ID::LINKING_DIRECTION), c.linkingDirection);
        EXPECT_EQ(inches.get<int>(ID::LINKING_CONTACT_RAMP_POLICY), c.contactRampPolicy);
        EXPECT_EQ(inches.get<int>(ID::LINKING_RAMPING_STYLE), c.rampingStyle);
        EXPECT_EQ(inches.get<double>(ID::LINKING_KEEP_CONTACT_WITHIN_DISTANCE), c.keepContactInches);
        EXPECT_EQ(millimetres.get<double>(ID::LINKING_KEEP_CONTACT_WITHIN_DISTANCE),
                  c.keepContactMillimetres);
        // The number is stored as it was passed in, also for 13 and 24.
        EXPECT_EQ(getMetaDefaults(strategy(c.strategy)).get<int>(ID::STRATEGY), c.strategy);
    }
    // The direction setting of every list that has one follows getDefaultDirection.
    for (int32_t value : assignedStrategies) {
        ParameterContainer list = getStrategyDefaults(strategy(value), UNIT_MILLIMETERS);
        // Lists without a direction, among them the empty ones of 9, 10 and 11, are skipped.
        if (list.getEntries().contains(ID::DIRECTION)) {
            EXPECT_EQ(list.get<int>(ID::DIRECTION), getDefaultDirection(strategy(value))) << value;
        }
    }
}

TEST(BuiltInDefaultsTest, FindBuiltInParameterTakesTheOwnSetsValueElseTheFirstStrategys) {
    // Whatever a strategy's built-in set holds is found with the set's value
    // (the creation time aside, which moves on between two calls).
    for (int32_t value : assignedStrategies) {
        for (Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
            for (const auto& [id, parameter] : getBuiltInParameters(strategy(value), unit)) {
                if (id != ID::CREATION_TIME) {
                    // An optional equals a plain value only when it holds one, so a lookup that
                    // finds nothing fails here too.
                    EXPECT_EQ(findBuiltInParameter(id, strategy(value), unit), parameter)
                        << value << ' ' << static_cast<int>(id);
                }
            }
        }
    }
    struct Case {
        int32_t strategy;
        ID id;
        Unit unit;
        std::optional<Parameter> expected;
    };
    // Identifiers missing from the strategy's own set. The search then goes on to other strategies
    // in the same unit, which is why 10 gets 0.01 in millimetres and 11 gets 0.0004 in inches. An
    // identifier that no set holds gives an empty result.
    const Case cases[] = {
        // The 2D strategies hold no tolerance: contour's comes first.
        {10, ID::TOLERANCE, UNIT_MILLIMETERS, Parameter(0.01)},
        {11, ID::TOLERANCE, UNIT_INCHES, Parameter(0.0004)},
        {9, ID::OPTIMAL_LOAD, UNIT_MILLIMETERS, Parameter(2.5)},  // adaptive clearing's, the only one
        {24, ID::TOLERANCE, UNIT_MILLIMETERS, Parameter(0.01)},
        {1, static_cast<ID>(29999), UNIT_MILLIMETERS, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findBuiltInParameter(c.id, strategy(c.strategy), c.unit), c.expected)
            << c.strategy << ' ' << static_cast<int>(c.id);
    }
}

// These entries are part of each built-in set, so a change to one of them, the build number for
// instance, also changes the golden text below.
TEST(BuiltInDefaultsTest, MetaValues) {
    ParameterContainer meta = getMetaDefaults(Strategy::MORPH);
    EXPECT_EQ(meta.get<int>(ID::MAJOR), 24);
    EXPECT_EQ(meta.get<int>(ID::MINOR), 0);
    EXPECT_EQ(meta.get<int>(ID::MICRO), 0);
    EXPECT_EQ(meta.get<int>(ID::BUILD), 32854);
    EXPECT_EQ(meta.get<int>(ID::CODE_PAGE), 65001);
    EXPECT_EQ(meta.get<int>(ID{10011}), 0);
    EXPECT_EQ(meta.get<int>(ID{10013}), 0);
}

// Every real default is the same in both units or its inch value is the
// millimetre value divided by 25 (not 25.4).
TEST(BuiltInDefaultsTest, InchValuesAreMillimetresOverTwentyFive) {
    for (int32_t value : assignedStrategies) {
        ParameterContainer inches = getBuiltInParameters(strategy(value), UNIT_INCHES);
        ParameterContainer millimetres = getBuiltInParameters(strategy(value), UNIT_MILLIMETERS);
        // Stops the test on different keys, because at() in the loop would throw for an identifier
        // the inch set lacks.
        ASSERT_EQ(keys(inches), keys(millimetres));
        for (const auto& [id, p] : millimetres) {
            const Parameter& inch = inches.getEntries().at(id);
            EXPECT_EQ(inch.kind, p.kind);
            // Only reals that differ take this branch and must match the quotient to the last bit,
            // as 0.01 / 25 = 0.0004 does. Equal reals and the other kinds go on to the full
            // comparison, from which the creation time and the unit are exempt because they differ
            // by nature.
            if (p.kind == Parameter::REAL && inch.realValue != p.realValue) {
                EXPECT_EQ(inch.realValue, p.realValue / 25.0) << value << " " << static_cast<int>(id);
            } else if (id != ID::CREATION_TIME && id != ID::UNIT) {
                EXPECT_EQ(inch, p) << value << " " << static_cast<int>(id);
            }
        }
    }
}

// The whole built-in set of every strategy in both units, against a text
// reviewed by hand. Set QOR_WRITE_GOLDEN=1 to write the current text instead.
TEST(BuiltInDefaultsTest, GoldenDumpOfEveryStrategy) {
    std::string text;
    // Has 13 in addition to the numbers of assignedStrategies, so the file holds 20 strategies in
    // two units, 40 blocks. Adding or reordering a number here changes the stored text.
    for (int32_t value : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 18, 21, 22, 23}) {
        for (Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
            ParameterContainer set = getBuiltInParameters(strategy(value), unit);
            text += "strategy " + std::to_string(value) +
                    (unit == UNIT_INCHES ? " inches " : " millimetres ") + std::to_string(set.size()) +
                    " entries\n" + dump(set);
        }
    }
    // The path is joined from two adjacent literals, so QOR_TEST_DATA has to be a macro that
    // expands to a string literal.
    const std::string path = QOR_TEST_DATA "/built-in-defaults.txt";
    // Compares inside EXPECT_TRUE so that a mismatch prints the path and not both complete texts.
    EXPECT_TRUE(text == qortest::goldenText(path, text)) << "the built-in sets differ from " << path;
}

}  // namespace

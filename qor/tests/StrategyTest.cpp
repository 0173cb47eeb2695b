/*
 * Checks the strategy values from two sides: the texts looked up for a value, and the yes/no
 * questions Strategy answers about it. Plain integers are cast to Strategy::Type, so gaps in the
 * numbering and out-of-range values are tried as well as named ones. The name test walks
 * nameCases, while the capability tests compare with hand-written sets. Tilt support also depends
 * on beta mode in the shared Options object, so the tests that ask about it set that mode first.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/locale/LocaleTable.h"
#include "qor/Options.h"
#include "qor/parameters/Strategy.h"

namespace {

// Unnamed values use empty strings rather than null, because comparing a std::string with a null
// char pointer is undefined.
struct NameCase {
    int32_t value;
    // Kept apart from the description because the two differ for 8, 9, 10, 11 and 22.
    const char* key;
    const char16_t* description;
    const char16_t* shortName;
    const char16_t* title;
    // Differs from the title only in capitals, except for 3: "Scallop strategy" against "Scallop
    // Finishing Strategy".
    const char16_t* displayName;
};

// Every assigned value, then unassigned and out-of-range ones, which have no names.
const NameCase nameCases[] = {
    {0, "contour strategy", u"contour strategy", u"Contour", u"Contour Strategy", u"Contour strategy"},
    {1, "pocket strategy", u"pocket strategy", u"Pocket", u"Pocket Strategy", u"Pocket strategy"},
    {2, "horizontal clearing strategy", u"horizontal clearing strategy", u"Horizontal clearing",
     u"Horizontal Clearing Strategy", u"Horizontal clearing strategy"},
    {3, "scallop strategy", u"scallop strategy", u"Scallop finishing", u"Scallop Finishing Strategy",
     u"Scallop strategy"},
    {4, "pencil milling strategy", u"pencil milling strategy", u"Pencil milling", u"Pencil Milling Strategy",
     u"Pencil milling strategy"},
    {5, "parallel finishing strategy", u"parallel finishing strategy", u"Parallel finishing",
     u"Parallel Finishing Strategy", u"Parallel finishing strategy"},
    {6, "radial strategy", u"radial strategy", u"Radial", u"Radial Strategy", u"Radial strategy"},
    {7, "spiral strategy", u"spiral strategy", u"Spiral", u"Spiral Strategy", u"Spiral strategy"},
    // Stored under its old name, shown as "Constant Cut".
    {8, "adaptive clearing strategy", u"constant cut strategy", u"Constant Cut", u"Constant Cut Strategy",
     u"Constant Cut strategy"},
    // Key names with a lower-case "d"; descriptions are the display names.
    {9, "2d adaptive clearing strategy", u"2D adaptive clearing strategy", u"2D Adaptive clearing",
     u"2D Adaptive Clearing Strategy", u"2D adaptive clearing strategy"},
    {10, "2d contour strategy", u"2D contour strategy", u"2D Contour", u"2D Contour Strategy",
     u"2D contour strategy"},
    {11, "2d pocket strategy", u"2D pocket strategy", u"2D Pocket", u"2D Pocket Strategy",
     u"2D pocket strategy"},
    {12, "swarf strategy", u"swarf strategy", u"Swarf", u"Swarf Strategy", u"Swarf strategy"},
    {15, "facing strategy", u"facing strategy", u"Facing", u"Facing Strategy", u"Facing strategy"},
    {16, "project strategy", u"project strategy", u"Project", u"Project Strategy", u"Project strategy"},
    {18, "hybrid strategy", u"hybrid strategy", u"Hybrid", u"Hybrid Strategy", u"Hybrid strategy"},
    {21, "drilling strategy", u"drilling strategy", u"Drilling", u"Drilling Strategy", u"Drilling strategy"},
    // The description has no word "strategy".
    {22, "parallel roughing strategy", u"parallel roughing", u"Parallel roughing",
     u"Parallel Roughing Strategy", u"Parallel roughing strategy"},
    {23, "morph strategy", u"morph strategy", u"Morph", u"Morph Strategy", u"Morph strategy"},
    {13, "", u"", u"", u"", u""},
    {14, "", u"", u"", u"", u""},
    {17, "", u"", u"", u"", u""},
    {19, "", u"", u"", u"", u""},
    {20, "", u"", u"", u"", u""},
    {24, "", u"", u"", u"", u""},
    {-1, "", u"", u"", u"", u""},
    {INT32_MIN, "", u"", u"", u"", u""},
};

TEST(StrategyTest, NameTablesOfEveryValue) {
    getNativeLocale(u"Built-in");  // as start-up creates it
    for (const NameCase& c : nameCases) {
        // EXPECT failures do not stop the loop, so the trace tells which row a failure belongs to.
        SCOPED_TRACE(c.value);
        auto type = static_cast<Strategy::Type>(c.value);
        // The std::string makes this a comparison of characters; EXPECT_EQ on two char pointers
        // would compare addresses.
        EXPECT_EQ(std::string(getStrategyKeyName(type)), c.key);
        EXPECT_EQ(getStrategyDescription(type), c.description);
        EXPECT_EQ(getStrategyShortName(type), c.shortName);
        EXPECT_EQ(getStrategyTitle(type), c.title);
        EXPECT_EQ(getStrategyDisplayName(type), c.displayName);
    }
}

// The members of each test among the values -1 to 25; every other value fails
// the membership tests.
TEST(StrategyTest, CapabilitySetsOverEveryValue) {
    const std::set<int> curveBased{9, 10, 11, 15, 23};
    // This set and not3D list the exceptions, so values outside them must answer true: the unnamed
    // 13 counts as 3D and as requiring surfaces.
    const std::set<int> notSurfaces{9, 10, 11, 12, 15, 21, 23};
    const std::set<int> not3D{9, 10, 11};
    const std::set<int> restTool{0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 18, 22};
    // Equals restTool without 8, whose tilt support needs beta mode.
    const std::set<int> tilt{0, 1, 2, 3, 4, 5, 6, 7, 16, 18, 22};
    // Set explicitly so that the answer for 8 does not depend on what another test left in the
    // shared options.
    Options::options().setBetaMode(false);
    for (int value = -1; value <= 25; ++value) {
        SCOPED_TRACE(value);
        auto type = static_cast<Strategy::Type>(value);
        EXPECT_EQ(Strategy::isCurveBased(type), curveBased.count(value) == 1);
        EXPECT_EQ(Strategy::requiresSurfaces(type), notSurfaces.count(value) == 0);
        EXPECT_EQ(Strategy::is3D(type), not3D.count(value) == 0);
        EXPECT_EQ(Strategy::supportsRestMaterialTool(type), restTool.count(value) == 1);
        EXPECT_EQ(Strategy::supportsTilt(type), tilt.count(value) == 1);
    }
    // The extremes take the same fallback answers as other unnamed values: true where exceptions
    // are listed, false where members are.
    EXPECT_TRUE(Strategy::requiresSurfaces(static_cast<Strategy::Type>(INT32_MAX)));
    EXPECT_FALSE(Strategy::supportsTilt(static_cast<Strategy::Type>(INT32_MIN)));
}

TEST(StrategyTest, TiltOfConstantCutFollowsBetaMode) {
    Options::options().setBetaMode(true);
    EXPECT_TRUE(Strategy::supportsTilt(Strategy::ADAPTIVE_CLEARING));
    // Beta mode must not bring tilt to the 2D variant.
    EXPECT_FALSE(Strategy::supportsTilt(Strategy::ADAPTIVE_CLEARING_2D));
    // Tests the way back and also leaves beta mode off for later tests in this process.
    Options::options().setBetaMode(false);
    EXPECT_FALSE(Strategy::supportsTilt(Strategy::ADAPTIVE_CLEARING));
}

TEST(StrategyTest, OptionDefaults) {
    // A new object, not Options::options(), whose beta mode the tests above change.
    Options record;
    EXPECT_FALSE(record.getBetaMode());
    EXPECT_EQ(record.getArcFilter(), 2);
}

}  // namespace

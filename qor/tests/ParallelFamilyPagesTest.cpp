// The pages of the parallel family (parallel finishing and roughing,
// radial, spiral, project): their pick targets and reset values, the steep
// areas, the directions with their pictures and the fields of down and up
// milling, the radii, spiral's hidden linking and project's two direction
// parameters; and every strategy page of this family drawn for the gallery.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "platform/ui/core/UiDriver.h"
#include "qor/Options.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/engine/StrategyPage.h"

namespace ui = platform::ui;

namespace {

using ID = ParameterID;

class ParallelFamilyPagesTest : public StrategyPageTest {};

Parameters familySet(Strategy::Type strategy, std::initializer_list<std::pair<ID, bool>> switches = {}) {
    Parameters set(strategy, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    for (const auto& [id, on] : switches) {
        set.set(id, on);
    }
    return set;
}

int32_t spinOf(PageHarness& h, int32_t field) { return findField(h.page().engine().spec(), field)->spin; }

}  // namespace

TEST_F(ParallelFamilyPagesTest, FieldsCarryTheirPickTargetsAndResetValuesOfTheUnit) {
    struct Case {
        Strategy::Type strategy;
        int32_t field;
        int32_t target;
        double inches, millimetres;
    };
    constexpr int32_t NONE = mfcutil::widgets::EntityEditWidget::NO_TARGET;
    const Case cases[] = {
        {Strategy::PARALLEL, 1044, 244, 0.0004, 0.01},
        {Strategy::PARALLEL, 1075, 245, 0, 0},
        {Strategy::PARALLEL, 1046, 248, 0.04, 1.0},
        {Strategy::PARALLEL, 1048, 250, 90, 90},
        {Strategy::PARALLEL, 1637, NONE, 0, 0},
        {Strategy::PARALLEL_ROUGHING, 1044, 244, 0.0004, 0.01},
        {Strategy::PARALLEL_ROUGHING, 1046, 248, 0.04, 1.0},
        {Strategy::PARALLEL_ROUGHING, 1640, NONE, 0, 0},
        {Strategy::RADIAL, 1044, 254, 0.0004, 0.01},
        {Strategy::RADIAL, 1046, 257, 0.04, 1.0},
        {Strategy::RADIAL, 1051, 259, 360, 360},
        {Strategy::RADIAL, 1053, 261, 4, 100},
        {Strategy::RADIAL, 1048, 263, 90, 90},
        {Strategy::SPIRAL, 1044, 270, 0.0004, 0.01},
        {Strategy::SPIRAL, 1046, 273, 0.04, 1.0},
        {Strategy::SPIRAL, 1053, 275, 4, 100},
        {Strategy::SPIRAL, 1047, 277, 0, 0},
        {Strategy::SPIRAL, 1048, 278, 90, 90},
        {Strategy::PROJECT, 1044, 65, 0.0004, 0.01},
        {Strategy::PROJECT, 1083, 66, 0, 0},
        {Strategy::PROJECT, 1082, NONE, 0, 0},
    };
    for (const Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
        for (const Strategy::Type strategy : {Strategy::PARALLEL, Strategy::PARALLEL_ROUGHING,
                                              Strategy::RADIAL, Strategy::SPIRAL, Strategy::PROJECT}) {
            PageHarness h(strategy, unit);
            for (const Case& c : cases) {
                if (c.strategy != strategy) {
                    continue;
                }
                SCOPED_TRACE(testing::Message()
                             << static_cast<int>(strategy) << " " << c.field << " unit " << unit);
                EXPECT_EQ(h.field(c.field).pickTarget, c.target);
                EXPECT_EQ(h.field(c.field).defaultValue, unit == UNIT_INCHES ? c.inches : c.millimetres);
            }
        }
    }
}

// Machine steep areas (s) and trim steep passes (t): the extra passes'
// stepdown, stepover and trim switch follow s, the trim's distances s and t.
TEST_F(ParallelFamilyPagesTest, SteepAreasAndTheirTrimEnableTheirControls) {
    struct Case {
        bool steep, trim;
        std::set<int32_t> enabled;
    };
    const Case cases[] = {
        {false, false, {}},
        {false, true, {}},
        {true, false, {1683, 1674, 1676}},
        {true, true, {1683, 1674, 1676, 1677, 1681}},
    };
    for (const Strategy::Type strategy : {Strategy::PARALLEL, Strategy::PARALLEL_ROUGHING}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << static_cast<int>(strategy) << " steep " << c.steep << " trim " << c.trim);
            PageHarness h(
                familySet(strategy, {{ID::STEEP_AREAS_ENABLED, c.steep}, {ID::STEEP_AREAS_TRIM, c.trim}}));
            for (const int32_t control : {1683, 1674, 1676, 1677, 1681}) {
                EXPECT_EQ(h.enabled(control), c.enabled.contains(control)) << control;
                if (const FieldSpec* field = findField(h.page().engine().spec(), control)) {
                    EXPECT_EQ(h.enabled(field->spin), c.enabled.contains(control)) << field->spin;
                }
            }
        }
    }
    // Clicking follows the same rule.
    PageHarness h(
        familySet(Strategy::PARALLEL, {{ID::STEEP_AREAS_ENABLED, true}, {ID::STEEP_AREAS_TRIM, false}}));
    ASSERT_TRUE(h.click(1676));
    EXPECT_TRUE(h.flag(ID::STEEP_AREAS_TRIM));
    EXPECT_TRUE(h.enabled(1677));
    ASSERT_TRUE(h.click(1670));
    EXPECT_FALSE(h.flag(ID::STEEP_AREAS_ENABLED));
    EXPECT_FALSE(h.enabled(1677));
    EXPECT_FALSE(h.enabled(1676));
}

// The five ways of the pages that cut down or up: each stored with its
// picture, down and up milling enabling the shallow angle and the overlap.
TEST_F(ParallelFamilyPagesTest, DownAndUpMillingEnableTheirFieldsAndEachDirectionItsPicture) {
    struct Row {
        Strategy::Type strategy;
        int32_t overlap;
        ID stored;
    };
    const Row rows[] = {
        {Strategy::PARALLEL, 1261, ID::DIRECTION},
        {Strategy::RADIAL, 1261, ID::DIRECTION},
        {Strategy::SPIRAL, 1261, ID::DIRECTION},
        {Strategy::PROJECT, 1725, ID::LINKING_DIRECTION},
    };
    for (const Row& row : rows) {
        PageHarness h(familySet(row.strategy));
        EXPECT_EQ(h.items(1034), (std::vector<std::u16string>{u"One way", u"Other way", u"Both ways",
                                                              u"Down milling", u"Up milling"}));
        for (const int32_t direction : {3, 0, 1, 4, 2}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(row.strategy) << " direction " << direction);
            ASSERT_TRUE(h.choose(1034, direction));
            EXPECT_EQ(h.integer(ID::DIRECTION), direction);
            EXPECT_EQ(h.integer(row.stored), direction);
            EXPECT_EQ(h.bitmap(1123), 1017 + direction);
            const bool upOrDown = direction == 3 || direction == 4;
            for (const int32_t control : {1662, row.overlap}) {
                EXPECT_EQ(h.enabled(control), upOrDown) << control;
                EXPECT_EQ(h.enabled(spinOf(h, control)), upOrDown) << control;
            }
        }
    }
}

// Roughing cuts one way, the other or both, with a picture each, and its
// cutting mode is a plain value.
TEST_F(ParallelFamilyPagesTest, RoughingHasThreeDirectionsAndAPlainCuttingMode) {
    PageHarness h(familySet(Strategy::PARALLEL_ROUGHING));
    EXPECT_EQ(h.items(1034), (std::vector<std::u16string>{u"One way", u"Other way", u"Both ways"}));
    EXPECT_EQ(h.items(1757), (std::vector<std::u16string>{u"One side", u"Both sides", u"Allow plunges"}));
    for (const int32_t index : {2, 0, 1}) {
        ASSERT_TRUE(h.choose(1034, index));
        EXPECT_EQ(h.integer(ID::DIRECTION), index);
        EXPECT_EQ(h.bitmap(1123), 1017 + index);
        ASSERT_TRUE(h.choose(1757, index));
        EXPECT_EQ(h.integer(ID::CUTTING_MODE), index);
    }
}

// A new tool refreshes the linking pages and the roughing page with them.
TEST_F(ParallelFamilyPagesTest, RoughingIsRefreshedWithTheLinkingPages) {
    Parameters set = familySet(Strategy::PARALLEL_ROUGHING, {{ID::VERTICAL_STOCK_TO_LEAVE_ENABLED, false}});
    PageHarness h(set);
    h.set().set(ID::HORIZONTAL_STOCK_TO_LEAVE, 0.4);
    h.sheet().updateLinkingPages();
    EXPECT_EQ(h.text(1083), u"0.4");
    EXPECT_EQ(h.real(ID::VERTICAL_STOCK_TO_LEAVE), 0.4);
}

// Project shows the direction stored in 10028 and makes 10023 the same; a
// direction no item stands for shows none and changes neither.
TEST_F(ParallelFamilyPagesTest, ProjectKeepsItsTwoDirectionParametersTogether) {
    Parameters set = familySet(Strategy::PROJECT);
    set.set(ID::DIRECTION, 3);
    set.set(ID::LINKING_DIRECTION, 1);
    PageHarness h(set);
    EXPECT_EQ(h.selection(1034), 3);
    EXPECT_EQ(h.integer(ID::LINKING_DIRECTION), 3);
    EXPECT_TRUE(h.enabled(1725));

    set.set(ID::DIRECTION, 7);
    PageHarness unknown(set);
    EXPECT_EQ(unknown.selection(1034), -1);
    EXPECT_EQ(unknown.bitmap(1123), 0);
    EXPECT_EQ(unknown.integer(ID::DIRECTION), 7);
    EXPECT_EQ(unknown.integer(ID::LINKING_DIRECTION), 1);
    EXPECT_FALSE(unknown.enabled(1725));  // the rule reads what 10023 holds
}

// A whole number of steps typed as any number is stored truncated.
TEST_F(ParallelFamilyPagesTest, TheNumberOfStepsIsStoredTruncated) {
    struct Row {
        Strategy::Type strategy;
        int32_t field;
        ID stored;
    };
    const Row rows[] = {
        {Strategy::PARALLEL, 1056, ID::FINISHING_NUMBER_OF_STEPS},
        {Strategy::RADIAL, 1056, ID::FINISHING_NUMBER_OF_STEPS},
        {Strategy::PROJECT, 1056, ID::NUMBER_OF_STEPDOWNS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.strategy));
        PageHarness h(familySet(row.strategy));
        ASSERT_TRUE(h.enter(row.field, u"2.7"));
        EXPECT_EQ(h.integer(row.stored), 2);
        EXPECT_EQ(h.text(row.field), u"2");
    }
}

TEST_F(ParallelFamilyPagesTest, AutomaticAngleAndPerpendicularFillHoldTheirFields) {
    PageHarness h(
        familySet(Strategy::PARALLEL, {{ID::AUTOMATIC_ANGLE, true}, {ID::PERPENDICULAR_FILL, false}}));
    EXPECT_FALSE(h.enabled(1075));
    EXPECT_FALSE(h.enabled(1077));
    EXPECT_FALSE(h.enabled(1736));
    ASSERT_TRUE(h.click(1015));
    ASSERT_TRUE(h.click(1735));
    EXPECT_TRUE(h.enabled(1075));
    EXPECT_TRUE(h.enabled(1077));
    EXPECT_TRUE(h.enabled(1736));
    EXPECT_TRUE(h.enabled(1734));
}

// The outer radius only while its switch is on; an inner radius past the
// outer one brings the outer one along.
TEST_F(ParallelFamilyPagesTest, TheRadiiOfRadialAndSpiral) {
    for (const Strategy::Type strategy : {Strategy::RADIAL, Strategy::SPIRAL}) {
        SCOPED_TRACE(static_cast<int>(strategy));
        Parameters set = familySet(strategy, {{ID::USE_OUTER_RADIUS, true}});
        set.set(ID::RADIUS_RANGE_INNER, 5.0);
        set.set(ID::RADIUS_RANGE_OUTER, 20.0);
        PageHarness h(set);
        EXPECT_TRUE(h.enabled(1053));
        ASSERT_TRUE(h.enter(1052, u"30"));
        EXPECT_EQ(h.real(ID::RADIUS_RANGE_INNER), 30);
        EXPECT_EQ(h.text(1053), u"30");
        EXPECT_EQ(h.real(ID::RADIUS_RANGE_OUTER), 30);
        ASSERT_TRUE(h.click(1684));
        EXPECT_FALSE(h.flag(ID::USE_OUTER_RADIUS));
        EXPECT_FALSE(h.enabled(1053));
        EXPECT_FALSE(h.enabled(1087));
        EXPECT_EQ(h.real(ID::RADIUS_RANGE_OUTER), 30);
        // Switched off, the outer radius is not brought along: it keeps its value.
        ASSERT_TRUE(h.enter(1052, u"50"));
        EXPECT_EQ(h.real(ID::RADIUS_RANGE_INNER), 50);
        EXPECT_EQ(h.real(ID::RADIUS_RANGE_OUTER), 30);
        // Contact only is never shown, and keeps what it holds.
        EXPECT_FALSE(h.visible(1078));
    }
}

// Spiral's linking group is never shown; its list still shows and stores
// the connection.
TEST_F(ParallelFamilyPagesTest, SpiralKeepsItsLinkingHidden) {
    for (const bool curve : {true, false}) {
        SCOPED_TRACE(curve);
        Parameters set = familySet(Strategy::SPIRAL, {{ID::LINKING_CONNECT_USING_CURVE, curve}});
        PageHarness h(set);
        for (const int32_t control : {1183, 1353, 1352}) {
            EXPECT_FALSE(h.visible(control)) << control;
        }
        EXPECT_EQ(h.items(1352), (std::vector<std::u16string>{u"Straight line", u"Curve"}));
        EXPECT_EQ(h.selection(1352), curve ? 1 : 0);
        h.refresh();
        EXPECT_EQ(h.flag(ID::LINKING_CONNECT_USING_CURVE), curve);
    }
}

// The strategy pages drawn for people to look at, in each mode; every
// shown, enabled control takes a click at its centre.
TEST_F(ParallelFamilyPagesTest, ThePagesShowInEachModeForTheGallery) {
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    const std::pair<Strategy::Type, const char*> pages[] = {
        {Strategy::PARALLEL, "parallel"}, {Strategy::PARALLEL_ROUGHING, "parallel-roughing"},
        {Strategy::RADIAL, "radial"},     {Strategy::SPIRAL, "spiral"},
        {Strategy::PROJECT, "project"},   {Strategy::SCALLOP, "scallop"},
        {Strategy::PENCIL, "pencil"},     {Strategy::HYBRID, "hybrid"},
    };
    const std::pair<int32_t, const char*> modes[] = {
        {PageHarness::EDIT, "edit"}, {PageHarness::VIEW, "view"}, {PageHarness::GENERATION, "generation"}};
    for (const auto& [strategy, page] : pages) {
        for (const auto& [mode, name] : modes) {
            SCOPED_TRACE(testing::Message() << page << " " << name);
            PageHarness h(strategy, UNIT_MILLIMETERS, mode);
            h.sheet().selectPage(u"strategy");
            ui::UiDriver driver(h.sheet().m_hWnd);
            driver.pump();
            // The tab control lies under its page, as in every sheet; only its tabs take clicks.
            std::vector<std::u16string> unreachable = driver.unreachableControls();
            std::erase_if(unreachable, [](const std::u16string& what) {
                return what.find(u"SysTabControl32 under") == 0 ||
                       what.find(u" SysTabControl32 under ") != std::u16string::npos;
            });
            EXPECT_EQ(unreachable, std::vector<std::u16string>{});
            const std::string file =
                (folder / (std::string("qor.sheet.") + page + "-" + name + ".png")).string();
            EXPECT_EQ(driver.savePicture(file), "");
        }
    }
}

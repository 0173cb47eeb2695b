// The swarf page's own rules: a page without the depth block whose labels
// carry its own texts, its pick targets and reset values per unit,
// "Machine both ways" over the direction, the cutting mode, radial passes
// and toolpath type that enable their controls (some disabled outright in a
// read-only sheet), the tool axis sweep's range, and a refresh from the
// geometry page before the page has a window.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>

#include "mfcutil/widgets/EntityEditWidget.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/engine/StrategyPage.h"

namespace ui = platform::ui;

namespace {

using ID = ParameterID;

class SwarfPropertyPageTest : public StrategyPageTest {};

Parameters swarfSet(int32_t cuttingMode = 2, bool radialPasses = true) {
    Parameters set(Strategy::SWARF, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    set.set(ID::SWARF_CUTTING_MODE, cuttingMode);
    set.set(ID::RADIAL_PASSES, radialPasses);
    return set;
}

}  // namespace

TEST_F(SwarfPropertyPageTest, ThePageHasNoDepthBlockAndItsLabelsCarryItsOwnTexts) {
    PageHarness h(swarfSet());
    const std::vector<ui::TemplateBinding> bindings = h.page().CollectBindings();
    for (const int32_t depth : {1225, 1054, 1055, 1074, 1551}) {
        EXPECT_TRUE(std::none_of(bindings.begin(), bindings.end(), [&](const ui::TemplateBinding& b) {
            return b.id == depth;
        })) << depth;
    }
    EXPECT_EQ(h.text(1170), u"Finish stepdown");
    EXPECT_EQ(h.text(1171), u"Finish stepover");
    EXPECT_EQ(h.text(1173), u"Ma&ximum stepover");
    EXPECT_EQ(h.toolTip(1096), u"The number of steps between the lower and upper guide curves.");
}

TEST_F(SwarfPropertyPageTest, FieldsCarryTheirPickTargetsAndResetValuesOfTheUnit) {
    constexpr int32_t NONE = mfcutil::widgets::EntityEditWidget::NO_TARGET;
    const FieldTargetCase cases[] = {
        {1044, 46, 0.0004, 0.01}, {1082, 47, 0, 0},   {1083, 48, 0, 0},     {1512, 50, 0, 0},
        {1406, 51, 1, 1},         {1098, 53, 1, 1},   {1444, 54, 100, 100}, {1103, 55, 5, 5},
        {1100, 56, 5, 5},         {1746, NONE, 0, 0}, {1101, NONE, 0, 0},   {1727, NONE, 0, 0},
    };
    expectFieldTargetsAndResets(Strategy::SWARF, cases);
}

// "Machine both ways" is on for the direction 2 alone and stores 2 or 0,
// never another direction.
TEST_F(SwarfPropertyPageTest, MachineBothWaysStoresTwoOrZero) {
    const std::pair<int32_t, bool> cases[] = {{0, false}, {1, false}, {2, true}};
    for (const auto& [direction, on] : cases) {
        SCOPED_TRACE(direction);
        Parameters set = swarfSet();
        set.set(ID::DIRECTION, direction);
        PageHarness h(set);
        EXPECT_EQ(h.checked(1517), on);
        EXPECT_EQ(h.integer(ID::DIRECTION), direction);
        ASSERT_TRUE(h.click(1517));
        EXPECT_EQ(h.integer(ID::DIRECTION), on ? 0 : 2);
        ASSERT_TRUE(h.click(1517));
        EXPECT_EQ(h.integer(ID::DIRECTION), on ? 2 : 0);
    }
}

// A single pass has no axial passes: their stepdowns, counts and order are
// disabled; every other mode enables them alike. The finishing stepdowns
// are disabled outright in a read-only sheet, the maximum stepdown only
// made read-only.
TEST_F(SwarfPropertyPageTest, TheCuttingModeEnablesTheAxialPasses) {
    for (int32_t mode = 0; mode < 8; ++mode) {
        SCOPED_TRACE(mode);
        PageHarness h(swarfSet(mode));
        EXPECT_EQ(h.selection(1757), mode);
        for (const int32_t id : {1406, 1407, 1516, 1101, 1097, 1099, 1096}) {
            EXPECT_EQ(h.enabled(id), mode != 0) << id;
        }
    }
    PageHarness view(swarfSet(2), PageHarness::VIEW);
    EXPECT_TRUE(view.enabled(1406));
    EXPECT_TRUE(view.readOnly(1406));
    for (const int32_t id : {1407, 1516, 1101, 1097, 1099, 1096}) {
        EXPECT_FALSE(view.enabled(id)) << id;
    }
    PageHarness h(swarfSet(2));
    ASSERT_TRUE(h.choose(1757, 0));
    EXPECT_EQ(h.integer(ID::SWARF_CUTTING_MODE), 0);
    EXPECT_FALSE(h.enabled(1406));
}

// Without radial passes their two stepovers and two counts are disabled,
// spins with them; in a read-only sheet too.
TEST_F(SwarfPropertyPageTest, RadialPassesEnableTheirEightControls) {
    const int32_t controls[] = {1771, 1768, 1751, 1774, 1770, 1772, 1737, 1769};
    struct Case {
        bool radial;
        int32_t mode;
        bool enabled;
    };
    const Case cases[] = {
        {false, PageHarness::EDIT, false},
        {true, PageHarness::EDIT, true},
        {true, PageHarness::VIEW, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radial << " mode " << c.mode);
        PageHarness h(swarfSet(2, c.radial), c.mode);
        for (const int32_t id : controls) {
            EXPECT_EQ(h.enabled(id), c.enabled) << id;
        }
    }
    PageHarness h(swarfSet(2, false));
    ASSERT_TRUE(h.click(1515));
    EXPECT_TRUE(h.flag(ID::RADIAL_PASSES));
    for (const int32_t id : controls) {
        EXPECT_TRUE(h.enabled(id)) << id;
    }
}

TEST_F(SwarfPropertyPageTest, AFourAxisToolpathTakesARotaryAxis) {
    Parameters set = swarfSet();
    set.set(ID::TOOLPATH_TYPE, 0);
    PageHarness h(set);
    EXPECT_EQ(h.items(1760), (std::vector<std::u16string>{u"5 axis", u"4 axis"}));
    EXPECT_FALSE(h.enabled(1763));
    ASSERT_TRUE(h.choose(1760, 1));
    EXPECT_EQ(h.integer(ID::TOOLPATH_TYPE), 1);
    EXPECT_TRUE(h.enabled(1763));
    ASSERT_TRUE(h.choose(1763, 2));
    EXPECT_EQ(h.integer(ID::ROTARY_AXIS), 2);
}

// The sweep lies strictly between 0 and 90 degrees; its spin stays within.
TEST_F(SwarfPropertyPageTest, TheToolAxisSweepLiesBetweenZeroAndNinety) {
    PageHarness h(swarfSet());
    const std::pair<std::u16string, bool> entries[] = {{u"89.5", true}, {u"90", false}, {u"0", false}};
    for (const auto& [text, taken] : entries) {
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        const double before = h.real(ID::MAXIMUM_TOOL_AXIS_SWEEP);
        ui::clearMessageBoxLog();
        h.enter(1100, text);
        EXPECT_EQ(ui::messageBoxLog().empty(), taken);
        const std::string narrow(text.begin(), text.end());
        double entered = 0;
        std::from_chars(narrow.data(), narrow.data() + narrow.size(), entered);
        EXPECT_EQ(h.real(ID::MAXIMUM_TOOL_AXIS_SWEEP), taken ? entered : before);
        if (!taken) {
            h.type(1100, u"45");  // leaves the field quietly
            h.leave(1100);
        }
    }
    ASSERT_TRUE(h.enter(1100, u"89.5"));
    for (int n = 0; n < 20; ++n) {
        ASSERT_TRUE(h.spinUp(1102));
    }
    // Stepped up to the spin's end; 90 itself is shown but never stored.
    EXPECT_GT(h.real(ID::MAXIMUM_TOOL_AXIS_SWEEP), 89.5);
    EXPECT_LT(h.real(ID::MAXIMUM_TOOL_AXIS_SWEEP), 90);
    EXPECT_EQ(h.text(1100), u"90.0");
    h.type(1100, u"45");
}

// The geometry page refreshes the swarf page after its own changes; before
// the swarf page was ever shown that changes nothing.
TEST_F(SwarfPropertyPageTest, ARefreshFromTheGeometryPageBeforeThePageIsShownChangesNothing) {
    Parameters set = swarfSet();
    set.set(ID::VERTICAL_STOCK_TO_LEAVE_ENABLED, false);
    set.set(ID::HORIZONTAL_STOCK_TO_LEAVE, 0.25);
    set.set(ID::VERTICAL_STOCK_TO_LEAVE, 0.7);
    const std::unique_ptr<ParametersPropertySheet> sheet =
        SheetPageTest::openSheet(set, UNIT_MILLIMETERS, PageHarness::EDIT, u"geometry");
    ASSERT_NE(sheet, nullptr);
    ParametersPropertyPage* swarf = sheet->getPage(PageClass::SWARF);
    ASSERT_NE(swarf, nullptr);
    ASSERT_EQ(swarf->m_hWnd, nullptr);
    sheet->getPage(PageClass::GEOMETRY)->updateControls();
    swarf->updateControls();
    EXPECT_EQ(static_cast<const ParameterContainer&>(sheet->getWorkingSet()).getEntries(),
              static_cast<const ParameterContainer&>(set).getEntries());
    EXPECT_EQ(reported(), std::vector<std::u16string>{});
    sheet->DestroyWindow();
}

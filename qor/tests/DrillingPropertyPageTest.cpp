// The drilling page's own rules: its pick targets and reset values per unit,
// the two measuring modes of each height offered one at a time, the hole
// finder's window that may start below the tool's diameter, and its texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "platform/ui/core/UiDriver.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/drilling/DrillingPropertyPage.h"

namespace ui = platform::ui;

namespace {

using ID = ParameterID;

class DrillingPropertyPageTest : public StrategyPageTest {};

// The measuring-mode boxes: top absolute, top from bottom, bottom absolute,
// bottom from top.
constexpr int32_t TOP_ABSOLUTE = 1228;
constexpr int32_t TOP_FROM_BOTTOM = 1227;
constexpr int32_t BOTTOM_ABSOLUTE = 1230;
constexpr int32_t BOTTOM_FROM_TOP = 1229;

Parameters drillingSet(bool topAbsolute = false, bool topFromBottom = false, bool bottomAbsolute = false,
                       bool bottomFromTop = false) {
    Parameters set(Strategy::DRILLING, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    set.set(ID::TOP_ABSOLUTE, topAbsolute);
    set.set(ID::TOP_FROM_BOTTOM, topFromBottom);
    set.set(ID::BOTTOM_ABSOLUTE, bottomAbsolute);
    set.set(ID::BOTTOM_FROM_TOP, bottomFromTop);
    return set;
}

}  // namespace

TEST_F(DrillingPropertyPageTest, FieldsCarryTheirPickTargetsAndResetValuesOfTheUnit) {
    const FieldTargetCase cases[] = {
        {1044, 38, 0.0004, 0.01},
        {1684, 39, -0.002, -0.05},
        {1691, 40, 0.002, 0.05},
        {1694, 41, 0, 0},
        {1688, 42, 0.04, 1.0},
        {1527, 43, 0.08, 2.0},
        {1555, 44, 0, 0},
        {1530, 45, 0, 0},
        // The maximum angle hands out none.
        {1639, mfcutil::widgets::EntityEditWidget::NO_TARGET, 0, 0},
    };
    expectFieldTargetsAndResets(Strategy::DRILLING, cases);
}

// Which measuring-mode boxes are offered for the stored modes: a box is
// offered while the other mode of its height is off, or while it is on
// itself (so a set with both modes of a height on can be mended).
TEST_F(DrillingPropertyPageTest, EachHeightOffersOneMeasuringModeAtATime) {
    struct Case {
        const char* name;
        bool topAbsolute, topFromBottom, bottomAbsolute, bottomFromTop;
        bool offered[4];  // top absolute, top from bottom, bottom absolute, bottom from top
    };
    const Case cases[] = {
        {"none", false, false, false, false, {true, true, true, true}},
        {"top absolute", true, false, false, false, {true, false, true, true}},
        {"top from bottom", false, true, false, false, {false, true, true, true}},
        {"bottom absolute", false, false, true, false, {true, true, true, false}},
        {"bottom from top", false, false, false, true, {true, true, false, true}},
        {"both of the top", true, true, false, false, {true, true, true, true}},
        {"both of each", true, true, true, true, {true, true, true, true}},
    };
    const int32_t boxes[] = {TOP_ABSOLUTE, TOP_FROM_BOTTOM, BOTTOM_ABSOLUTE, BOTTOM_FROM_TOP};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageHarness h(drillingSet(c.topAbsolute, c.topFromBottom, c.bottomAbsolute, c.bottomFromTop));
        EXPECT_EQ(h.checked(TOP_ABSOLUTE), c.topAbsolute);
        EXPECT_EQ(h.checked(TOP_FROM_BOTTOM), c.topFromBottom);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(h.enabled(boxes[i]), c.offered[i]) << boxes[i];
        }
    }
}

TEST_F(DrillingPropertyPageTest, ClickingAModeWithdrawsItsPartnerUntilItIsClearedAgain) {
    struct Case {
        int32_t box, partner;
        ID parameter;
    };
    const Case cases[] = {
        {TOP_ABSOLUTE, TOP_FROM_BOTTOM, ID::TOP_ABSOLUTE},
        {TOP_FROM_BOTTOM, TOP_ABSOLUTE, ID::TOP_FROM_BOTTOM},
        {BOTTOM_ABSOLUTE, BOTTOM_FROM_TOP, ID::BOTTOM_ABSOLUTE},
        {BOTTOM_FROM_TOP, BOTTOM_ABSOLUTE, ID::BOTTOM_FROM_TOP},
    };
    PageHarness h(drillingSet());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        ASSERT_TRUE(h.click(c.box));
        EXPECT_TRUE(h.flag(c.parameter));
        EXPECT_FALSE(h.enabled(c.partner));
        EXPECT_FALSE(h.click(c.partner));
        ASSERT_TRUE(h.click(c.box));
        EXPECT_FALSE(h.flag(c.parameter));
        EXPECT_TRUE(h.enabled(c.partner));
    }
}

TEST_F(DrillingPropertyPageTest, AReadOnlySheetOffersNoMeasuringModeAndNoField) {
    PageHarness h(drillingSet(true, false, false, false), PageHarness::VIEW);
    for (const int32_t box : {TOP_ABSOLUTE, TOP_FROM_BOTTOM, BOTTOM_ABSOLUTE, BOTTOM_FROM_TOP, 1235}) {
        EXPECT_FALSE(h.enabled(box)) << box;
    }
    for (const int32_t field : {1044, 1527, 1555, 1639}) {
        EXPECT_TRUE(h.readOnly(field)) << field;
    }
    EXPECT_FALSE(h.enabled(1528));
}

// With the diameter taken from the tool the window is an offset from the
// tool's diameter: its lower end may lie below it, its upper end not.
TEST_F(DrillingPropertyPageTest, TheHoleWindowMayStartBelowTheToolButNotEndBelowIt) {
    PageHarness h(drillingSet());
    h.set().set(ID::MAXIMUM_HOLE_DIAMETER, 0.5);
    h.refresh();
    ASSERT_TRUE(h.enter(1684, u"-1"));
    EXPECT_EQ(h.real(ID::MINIMUM_HOLE_DIAMETER), -1);
    h.enter(1691, u"-1");
    EXPECT_EQ(h.real(ID::MAXIMUM_HOLE_DIAMETER), 0.5);
    EXPECT_EQ(reported().size(), 0u);
}

TEST_F(DrillingPropertyPageTest, HeightsTypedAreStoredAsTheyStand) {
    struct Case {
        int32_t field;
        const char16_t* text;
        ID parameter;
        double stored;
    };
    const Case cases[] = {
        {1527, u"2.5", ID::TOP, 2.5},
        {1555, u"-5", ID::BOTTOM, -5},
        {1530, u"1", ID::BREAKTHROUGH, 1},
        {1639, u"-30", ID::MAXIMUM_ANGLE, -30},
        {1688, u"0.5", ID::MINIMUM_HOLE_DEPTH, 0.5},
    };
    PageHarness h(drillingSet());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(h.enter(c.field, c.text));
        EXPECT_EQ(h.real(c.parameter), c.stored);
    }
}

TEST_F(DrillingPropertyPageTest, TheTextsOfTheLocaleReplaceTheTemplatesButNotAll) {
    PageHarness h(Strategy::DRILLING, UNIT_MILLIMETERS);
    EXPECT_EQ(h.text(1229), u"Calculate from top");
    EXPECT_EQ(h.text(1163), u"&Hole finder");
    EXPECT_EQ(h.text(1235), u"5-axis");         // the template's own
    EXPECT_EQ(h.text(1165), u"Multi axis");     // the template's own
    EXPECT_EQ(h.text(1225), u"Confine depth");  // the depth block's, from its base
    EXPECT_EQ(h.toolTip(1228), u"Use absolute top value when drilling holes.");
    EXPECT_EQ(h.toolTip(1528), h.toolTip(1527));
    EXPECT_EQ(h.toolTip(1235).value_or(u""), u"");
}

// The sheet on the drilling page, drawn for people to look at; every shown,
// enabled control takes a click at its centre.
TEST_F(DrillingPropertyPageTest, TheSheetShowsThePageInEachModeForTheGallery) {
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    const std::pair<int32_t, const char*> modes[] = {{PageHarness::EDIT, "edit"},
                                                     {PageHarness::VIEW, "view"}};
    for (const auto& [mode, name] : modes) {
        SCOPED_TRACE(name);
        PageHarness h(drillingSet(true, false, false, true), mode);
        h.sheet().selectPage(u"strategy");
        ui::UiDriver driver(h.sheet().m_hWnd);
        driver.pump();
        std::vector<std::u16string> unreachable = driver.unreachableControls();
        std::erase_if(unreachable, [](const std::u16string& what) {
            return what.find(u"SysTabControl32 under") == 0 ||
                   what.find(u" SysTabControl32 under ") != std::u16string::npos;
        });
        EXPECT_EQ(unreachable, std::vector<std::u16string>{});
        const std::string file = (folder / (std::string("qor.sheet.drilling-") + name + ".png")).string();
        EXPECT_EQ(driver.savePicture(file), "");
    }
}

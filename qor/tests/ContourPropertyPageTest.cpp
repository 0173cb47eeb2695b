// The contour page's own rules: its pick targets and reset values per unit,
// which controls the spiral, shallow and flat-area switches enable, the
// cutting direction with its picture, and the texts it sets.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "platform/ui/core/UiDriver.h"
#include "qor/Options.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/strategy/ContourPropertyPage.h"

namespace ui = platform::ui;

namespace {

using ID = ParameterID;

class ContourPropertyPageTest : public StrategyPageTest {};

Parameters contourSet(std::initializer_list<std::pair<ID, bool>> switches = {}) {
    Parameters set(Strategy::CONTOUR, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    for (const auto& [id, on] : switches) {
        set.set(id, on);
    }
    return set;
}

}  // namespace

TEST_F(ContourPropertyPageTest, FieldsCarryTheirPickTargetsAndResetValuesOfTheUnit) {
    const FieldTargetCase cases[] = {
        {1044, 73, 0.0004, 0.01},
        {1082, 74, 0, 0},
        {1083, 75, 0, 0},
        {1097, 76, 0.04, 1.0},
        {1533, 78, 0, 0},
        {1048, 83, 90, 90},
        {1047, 82, 0, 0},
        {1258, 86, 0, 0},
        {1255, 87, 0, 0},
        {1632, 88, 0, 0},
        {1636, 89, 0, 0},
        // The others hand out no target.
        {1727, mfcutil::widgets::EntityEditWidget::NO_TARGET, 0, 0},
        {1779, mfcutil::widgets::EntityEditWidget::NO_TARGET, 0, 0},
    };
    expectFieldTargetsAndResets(Strategy::CONTOUR, cases);
}

// Which of the dependent controls each combination of switches enables
// (spins follow their fields).
TEST_F(ContourPropertyPageTest, SpiralShallowAndFlatAreaSwitchesEnableTheirControls) {
    const std::vector<int32_t> dependent = {1533, 1096, 1258, 1255, 1021, 1632, 1636, 1628, 1555,
                                            1629, 1193, 1554, 1648, 1671, 1024, 1678, 1265};
    const std::set<int32_t> flat = {1628, 1555, 1629, 1193, 1554, 1648, 1671};
    struct Case {
        const char* name;
        std::initializer_list<std::pair<ID, bool>> switches;
        std::set<int32_t> enabled;
    };
    const auto with = [](std::set<int32_t> a, const std::set<int32_t>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"nothing", {}, {1533, 1096}},
        {"flat areas", {{ID::MACHINE_FLAT_AREAS, true}}, with({1533, 1096, 1024}, flat)},
        {"flat areas in a single pass",
         {{ID::MACHINE_FLAT_AREAS, true}, {ID::SINGLE_PASS_FLAT_AREAS, true}},
         {1533, 1096, 1024}},
        {"flat areas with the next tool",
         {{ID::MACHINE_FLAT_AREAS, true}, {ID::USE_NEXT_TOOL, true}},
         with({1533, 1096, 1024, 1678, 1265}, flat)},
        {"flat areas along the spiral", {{ID::MACHINE_FLAT_AREAS, true}, {ID::SPIRAL, true}}, {1024}},
        {"shallow areas", {{ID::CONTOUR_SHALLOW_ENABLED, true}}, {1533, 1096, 1258, 1255, 1021}},
        {"shallow areas trimmed",
         {{ID::CONTOUR_SHALLOW_ENABLED, true}, {ID::SHALLOW_TRIM, true}},
         {1533, 1096, 1258, 1255, 1021, 1632, 1636}},
        {"shallow areas trimmed along the spiral",
         {{ID::CONTOUR_SHALLOW_ENABLED, true}, {ID::SHALLOW_TRIM, true}, {ID::SPIRAL, true}},
         {1258, 1255}},
    };
    const PageSpec& spec = contourPageSpec();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parameters set = contourSet({{ID::MACHINE_FLAT_AREAS, false},
                                     {ID::SINGLE_PASS_FLAT_AREAS, false},
                                     {ID::USE_NEXT_TOOL, false},
                                     {ID::SPIRAL, false},
                                     {ID::CONTOUR_SHALLOW_ENABLED, false},
                                     {ID::SHALLOW_TRIM, false}});
        for (const auto& [id, on] : c.switches) {
            set.set(id, on);
        }
        PageHarness h(set);
        for (const int32_t control : dependent) {
            const bool expected = c.enabled.contains(control);
            EXPECT_EQ(h.enabled(control), expected) << control;
            if (const FieldSpec* field = findField(spec, control); field != nullptr && field->spin != 0) {
                EXPECT_EQ(h.enabled(field->spin), expected) << field->spin;
            }
        }
    }
}

TEST_F(ContourPropertyPageTest, ClickingTheSwitchesFollowsTheSameRules) {
    PageHarness h(contourSet(
        {{ID::MACHINE_FLAT_AREAS, false}, {ID::SINGLE_PASS_FLAT_AREAS, false}, {ID::SPIRAL, false}}));
    EXPECT_FALSE(h.enabled(1555));
    ASSERT_TRUE(h.click(1023));  // machine flat areas
    EXPECT_TRUE(h.flag(ID::MACHINE_FLAT_AREAS));
    EXPECT_TRUE(h.enabled(1555));
    EXPECT_TRUE(h.enabled(1024));
    ASSERT_TRUE(h.click(1024));  // in a single pass: the stepovers go, the switch stays
    EXPECT_TRUE(h.flag(ID::SINGLE_PASS_FLAT_AREAS));
    EXPECT_FALSE(h.enabled(1555));
    EXPECT_FALSE(h.enabled(1629));
    EXPECT_TRUE(h.enabled(1024));
}

// Along the spiral the smallest cutting radius shows 0 and keeps its value;
// the spiral switch also has the geometry page show the set again.
TEST_F(ContourPropertyPageTest, TheSpiralShowsNoCuttingRadiusAndRefreshesTheGeometryPage) {
    CountingPageClass geometry(PageClass::GEOMETRY);
    Parameters set = contourSet({{ID::SPIRAL, false}});
    set.set(ID::CUTTING_RADIUS_MINIMUM, 0.5);
    PageHarness h(set);
    ASSERT_NE(geometry.page(), nullptr);
    const int refreshesBefore = geometry.page()->refreshes;
    EXPECT_EQ(h.text(1533), u"0.5");

    ASSERT_TRUE(h.click(1522));
    EXPECT_TRUE(h.flag(ID::SPIRAL));
    EXPECT_EQ(h.text(1533), u"0");
    EXPECT_FALSE(h.enabled(1533));
    EXPECT_EQ(h.real(ID::CUTTING_RADIUS_MINIMUM), 0.5);
    EXPECT_EQ(geometry.page()->refreshes, refreshesBefore + 1);

    ASSERT_TRUE(h.click(1522));
    EXPECT_EQ(h.text(1533), u"0.5");
    EXPECT_TRUE(h.enabled(1533));
}

TEST_F(ContourPropertyPageTest, TheDirectionIsStoredInBothParametersWithItsPicture) {
    Parameters set = contourSet();
    set.set(ID::DIRECTION, 1);
    set.set(ID::LINKING_DIRECTION, 0);
    PageHarness h(set);
    EXPECT_EQ(h.items(1034),
              (std::vector<std::u16string>{u"Conventional milling", u"Climb milling", u"Both ways"}));
    EXPECT_EQ(h.selection(1034), 1);
    EXPECT_EQ(h.integer(ID::LINKING_DIRECTION), 1);  // the refresh stores the shown direction in both
    EXPECT_EQ(h.bitmap(1123), 1023);

    struct Case {
        int32_t index;
        int32_t bitmap;
    };
    for (const Case c : {Case{2, 1019}, Case{0, 1022}}) {
        ASSERT_TRUE(h.choose(1034, c.index));
        EXPECT_EQ(h.integer(ID::DIRECTION), c.index);
        EXPECT_EQ(h.integer(ID::LINKING_DIRECTION), c.index);
        EXPECT_EQ(h.bitmap(1123), c.bitmap);
    }
}

// A direction no item stands for (a newer version's, a damaged record's)
// shows no selection and no picture, and stays as it was.
TEST_F(ContourPropertyPageTest, AnUnknownStoredDirectionIsShownAsNoneAndKept) {
    Parameters set = contourSet();
    set.set(ID::DIRECTION, 5);
    set.set(ID::LINKING_DIRECTION, 4);
    PageHarness h(set);
    EXPECT_EQ(h.selection(1034), -1);
    EXPECT_EQ(h.bitmap(1123), 0);
    EXPECT_EQ(h.integer(ID::DIRECTION), 5);
    EXPECT_EQ(h.integer(ID::LINKING_DIRECTION), 4);
    h.refresh();
    EXPECT_EQ(h.integer(ID::DIRECTION), 5);
}

TEST_F(ContourPropertyPageTest, FlatAreasOnCheckSurfacesAreBetaAndNeedNoTrimAgainstThem) {
    Options::options().setBetaMode(true);
    for (const bool trimmed : {false, true}) {
        SCOPED_TRACE(trimmed);
        PageHarness h(contourSet({{ID::TRIM_AGAINST_CHECK, trimmed}}));
        EXPECT_TRUE(h.visible(1649));
        EXPECT_EQ(h.enabled(1649), !trimmed);
    }
}

TEST_F(ContourPropertyPageTest, TheTextsOfTheCurrentLocaleReplaceTheTemplatesButNotAll) {
    PageHarness h(Strategy::CONTOUR, UNIT_MILLIMETERS);
    EXPECT_EQ(h.text(1161), u"&Tolerance");
    EXPECT_EQ(h.text(1522), u"Spiral");
    EXPECT_EQ(h.text(1777), u"Extend toolpath");  // the template's own
    EXPECT_EQ(h.text(1225), u"Confine depth");    // the depth block's, from its base
    EXPECT_EQ(h.toolTip(1074), u"The maximum cutting Z-level in the tool view.");
    EXPECT_EQ(h.toolTip(1068), h.toolTip(1044));
    EXPECT_EQ(h.toolTip(1628).value_or(u""), u"");  // the percent fields have none
}

// The sheet on the contour page, drawn for people to look at; every shown,
// enabled control takes a click at its centre.
TEST_F(ContourPropertyPageTest, TheSheetShowsThePageInEachModeForTheGallery) {
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    Options::options().setBetaMode(true);
    const std::pair<int32_t, const char*> modes[] = {
        {PageHarness::EDIT, "edit"}, {PageHarness::VIEW, "view"}, {PageHarness::GENERATION, "generation"}};
    for (const auto& [mode, name] : modes) {
        SCOPED_TRACE(name);
        PageHarness h(contourSet({{ID::MACHINE_FLAT_AREAS, true}, {ID::CONTOUR_SHALLOW_ENABLED, true}}),
                      mode);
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
        const std::string file = (folder / (std::string("qor.sheet.contour-") + name + ".png")).string();
        EXPECT_EQ(driver.savePicture(file), "");
    }
}

// Another locale retitles the page and refills its list in the new texts,
// the direction chosen staying chosen and stored.
TEST_F(ContourPropertyPageTest, ANewLocaleRetitlesThePageAndKeepsTheChosenDirection) {
    PageHarness h(contourSet());
    ASSERT_TRUE(h.choose(1034, 2));
    Locale* native = getCurrentLocale();
    Locale* other = copyLocale(u"Pages test", native);
    other->setMessage(findMessageId("&Tolerance"), u"&Toleranz");
    other->setMessage(findMessageId("Both ways"), u"Beide Richtungen");
    setCurrentLocale(other);
    h.sheet().applyTexts();
    EXPECT_EQ(h.text(1161), u"&Toleranz");
    EXPECT_EQ(h.items(1034)[2], u"Beide Richtungen");
    EXPECT_EQ(h.selection(1034), 2);
    EXPECT_EQ(h.integer(ID::DIRECTION), 2);
    setCurrentLocale(native);
}

// The general linking page: what it shows for each strategy and ramping
// style, the lead-out twins of the lead-in values, the contact ramp with its
// list and picture, its view mode, and the texts it draws for the gallery.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "TestPaths.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "platform/ui/core/UiDriver.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/engine/LinkingPage.h"
#include "qor/ui/pages/linking/SurfacePropertyPage.h"

namespace ui = platform::ui;

namespace {

using ID = ParameterID;

class SurfacePropertyPageTest : public StrategyPageTest {};

Parameters surfaceSet(Strategy::Type strategy, int32_t rampingStyle = 0) {
    Parameters set(strategy, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    set.set<int>(ID::LINKING_RAMPING_STYLE, rampingStyle);
    return set;
}

LinkingPage& linkingPage(PageHarness& h) { return dynamic_cast<LinkingPage&>(h.shownPage()); }

}  // namespace

// Which blocks and fields each strategy and ramping style shows, which
// transition box, which contact ramp policies are offered and which ramping
// styles can be chosen. Each row names the controls that show; the others
// of the list are hidden.
TEST_F(SurfacePropertyPageTest, TheStrategyAndTheRampingStyleDecideWhatShows) {
    // Leads, keep down, transition distance; the three boxes; contact ramp
    // and its picture; surface transitions; lift height and back feedrate;
    // a ramping radio and the picture; ramp angle, Z clearance, minimum
    // profile, helix, zig zag length and width, the minimum diameter beside them.
    const std::vector<int32_t> ruled = {1570, 1575, 1579, 1603, 1637, 1630, 1183, 1649,
                                        1650, 1085, 1247, 1606, 1607, 1038, 1040, 1235,
                                        1233, 1220, 1302, 1272, 1598, 1621, 1625, 1743};
    const std::set<int32_t> leads = {1570, 1575, 1579, 1603, 1637, 1630};
    // Label, percent and length field of each pair.
    const std::tuple<int32_t, int32_t, int32_t> pairs[] = {
        {1569, 1570, 1571}, {1574, 1575, 1576}, {1560, 1561, 1562}, {1565, 1566, 1567},
        {1587, 1588, 1589}, {1592, 1595, 1599}, {1271, 1597, 1272}, {1593, 1596, 1598},
        {1620, 1622, 1621}, {1624, 1626, 1625}, {1742, 1741, 1743}};
    struct Row {
        const char* name;
        Strategy::Type strategy;
        int32_t style;
        std::set<int32_t> shown;  // besides the leads when `withLeads`
        bool withLeads;
        size_t contactItems;
        bool allStyles;  // every ramping radio can be chosen, not only plunge and helix
    };
    const Row rows[] = {
        {"contour", Strategy::CONTOUR, 0, {1650, 1085, 1247, 1606, 1607}, true, 4, true},
        {"pocket zig zag",
         Strategy::POCKET,
         2,
         {1183, 1235, 1233, 1220, 1302, 1621, 1625, 1743},
         true,
         3,
         true},
        {"pocket helix", Strategy::POCKET, 1, {1183, 1235, 1233, 1220, 1302, 1272, 1598}, true, 3, true},
        {"pocket profile", Strategy::POCKET, 0, {1183, 1235, 1233, 1220, 1302, 1272}, true, 3, true},
        {"pocket smooth profile", Strategy::POCKET, 5, {1183, 1235, 1233, 1220, 1302, 1272}, true, 3, true},
        {"pocket plunge", Strategy::POCKET, 3, {1183, 1235, 1233}, true, 3, true},
        {"pocket predrill", Strategy::POCKET, 4, {1183, 1235, 1233}, true, 3, true},
        {"horizontal clearing zig zag",
         Strategy::HORIZONTAL_CLEARING,
         2,
         {1183, 1235, 1233, 1220, 1302, 1621, 1625},
         true,
         3,
         true},
        {"scallop", Strategy::SCALLOP, 0, {1650, 1085, 1247}, true, 4, true},
        {"hybrid", Strategy::HYBRID, 0, {1650, 1085, 1247}, true, 4, true},
        {"pencil", Strategy::PENCIL, 0, {1183}, true, 3, true},
        {"2D adaptive helix",
         Strategy::ADAPTIVE_CLEARING_2D,
         1,
         {1649, 1038, 1040, 1235, 1233, 1220, 1302, 1272, 1598},
         true,
         3,
         false},
        {"2D contour", Strategy::CONTOUR_2D, 0, {1650, 1085, 1247}, true, 3, true},
        {"2D pocket", Strategy::POCKET_2D, 0, {1650, 1085, 1247}, true, 3, true},
        {"drilling", Strategy::DRILLING, 0, {}, false, 3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PageHarness h(surfaceSet(row.strategy, row.style), PageHarness::EDIT, PageHarness::LINKING);
        for (const int32_t control : ruled) {
            const bool shown = row.shown.count(control) != 0 || (row.withLeads && leads.count(control) != 0);
            EXPECT_EQ(h.visible(control), shown) << control;
        }
        // A pair's label and percent field show and hide with its length field.
        for (const auto& [label, percent, length] : pairs) {
            EXPECT_EQ(h.visible(label), h.visible(length)) << label;
            EXPECT_EQ(h.visible(percent), h.visible(length)) << percent;
        }
        // The retraction block shows for every strategy.
        for (const int32_t control : {1025, 1028, 1023, 1027, 1033, 1062, 1061, 1031}) {
            EXPECT_TRUE(h.visible(control)) << control;
        }
        EXPECT_EQ(h.items(1085).size(), row.contactItems);
        for (const int32_t radio : {1238, 1236, 1234}) {
            EXPECT_EQ(h.enabled(radio), row.allStyles) << radio;
        }
        EXPECT_TRUE(h.enabled(1237));
        EXPECT_TRUE(h.enabled(1235));
        EXPECT_TRUE(StrategyPageTest::reported().empty());
    }
}

// A style's radio is checked and its picture shown; a click on another one
// stores it and lays the fields out at once. Smooth profile has neither a
// radio nor a picture.
TEST_F(SurfacePropertyPageTest, TheRampingRadiosStoreTheStyleAndShowItsPicture) {
    PageHarness h(surfaceSet(Strategy::POCKET, 5), PageHarness::EDIT, PageHarness::LINKING);
    for (const int32_t radio : {1238, 1237, 1236, 1234, 1235}) {
        EXPECT_FALSE(h.checked(radio)) << radio;
    }
    EXPECT_EQ(linkingPage(h).pictureBitmap(1233), 0);
    const std::pair<int32_t, int32_t> clicks[][2] = {{{1236, 2}, {283, 1621}},
                                                     {{1235, 1}, {166, 1598}},
                                                     {{1234, 0}, {165, 1272}},
                                                     {{1237, 3}, {285, 0}},
                                                     {{1238, 4}, {1024, 0}}};
    for (const auto& click : clicks) {
        const auto [radio, style] = click[0];
        const auto [bitmap, field] = click[1];
        SCOPED_TRACE(radio);
        ASSERT_TRUE(h.click(radio));
        EXPECT_EQ(h.integer(ID::LINKING_RAMPING_STYLE), style);
        EXPECT_EQ(linkingPage(h).pictureBitmap(1233), bitmap);
        EXPECT_EQ(h.visible(1220), field != 0);
        if (field != 0) {
            EXPECT_TRUE(h.visible(field));
        }
    }
}

// Tool diameter 10: a percent typed is stored and the length follows; a
// length typed gives its percent; entering a percent field shows the plain
// number of the length; another tool keeps the percents and scales the
// lengths, the ramping ones too.
TEST_F(SurfacePropertyPageTest, APercentOfTheToolIsTheMasterOfItsLength) {
    PageHarness h(surfaceSet(Strategy::POCKET, 1), PageHarness::EDIT, PageHarness::LINKING);
    ASSERT_TRUE(h.enter(1570, u"30"));
    EXPECT_EQ(h.real(ID::LINKING_VERTICAL_LEAD_RADIUS_PERCENT), 30);
    EXPECT_DOUBLE_EQ(h.real(ID::LINKING_VERTICAL_LEAD_RADIUS), 3);
    EXPECT_EQ(h.text(1570), u"30.0%");
    EXPECT_EQ(h.text(1571), u"3");
    ASSERT_TRUE(h.enter(1571, u"2.5"));
    EXPECT_DOUBLE_EQ(h.real(ID::LINKING_VERTICAL_LEAD_RADIUS_PERCENT), 25);
    EXPECT_EQ(h.text(1571), u"2.5");
    EXPECT_EQ(h.text(1570), u"25.0%");
    // Entering the percent field shows the plain number.
    ASSERT_TRUE(h.focus(1570));
    EXPECT_EQ(h.text(1570), u"25");
    ASSERT_TRUE(h.leave(1570));
    EXPECT_EQ(h.text(1570), u"25.0%");

    // The length is set behind the page while the focus is outside the pair.
    ASSERT_TRUE(h.focus(1025));
    h.setToolDiameter(6);
    h.set().set(ID::LINKING_VERTICAL_LEAD_RADIUS, 2.0);
    ASSERT_TRUE(h.focus(1570));
    EXPECT_EQ(h.text(1570), u"33.3333");
    ASSERT_TRUE(h.leave(1570));

    h.setToolDiameter(10);
    h.refreshLinkingPages();
    const std::pair<ID, ID> pairs[] = {
        {ID::LINKING_VERTICAL_LEAD_RADIUS_PERCENT, ID::LINKING_VERTICAL_LEAD_RADIUS},
        {ID::LINKING_HORIZONTAL_LEAD_RADIUS_PERCENT, ID::LINKING_HORIZONTAL_LEAD_RADIUS},
        {ID::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER_PERCENT, ID::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER},
        {ID::LINKING_RAMPING_MAXIMUM_HELIX_DIAMETER_PERCENT, ID::LINKING_RAMPING_MAXIMUM_HELIX_DIAMETER},
        {ID::LINKING_RAMPING_MAXIMUM_ZIG_ZAG_WIDTH_PERCENT, ID::LINKING_RAMPING_MAXIMUM_ZIG_ZAG_WIDTH},
    };
    std::vector<double> percents;
    std::vector<double> lengths;
    for (const auto& [percent, length] : pairs) {
        percents.push_back(h.real(percent));
        lengths.push_back(h.real(length));
        EXPECT_DOUBLE_EQ(lengths.back(), percents.back() / 10);
    }
    h.setToolDiameter(20);
    h.refreshLinkingPages();
    for (size_t i = 0; i < std::size(pairs); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(h.real(pairs[i].first), percents[i]);
        EXPECT_DOUBLE_EQ(h.real(pairs[i].second), 2 * lengths[i]);
    }
}

// The minimum diameter beside the zig zag fields is a second view of the
// profile's minimum diameter: its entries store the same pair, and each view
// shows them again once the page is refreshed.
TEST_F(SurfacePropertyPageTest, TwoViewsOfTheMinimumDiameterStoreOnePair) {
    PageHarness h(surfaceSet(Strategy::POCKET, 2), PageHarness::EDIT, PageHarness::LINKING);
    ASSERT_TRUE(h.visible(1741));
    ASSERT_TRUE(h.enter(1741, u"40"));
    EXPECT_EQ(h.real(ID::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER_PERCENT), 40);
    EXPECT_DOUBLE_EQ(h.real(ID::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER), 4);
    EXPECT_EQ(h.text(1743), u"4");
    ASSERT_TRUE(h.click(1234));
    EXPECT_FALSE(h.visible(1741));
    EXPECT_TRUE(h.visible(1597));
    h.refreshLinkingPages();
    EXPECT_EQ(h.text(1597), u"40.0%");
    EXPECT_EQ(h.text(1272), u"4");
}

// Tabbing through a percent field stores nothing new, however the percent
// compares with the number shown for editing.
TEST_F(SurfacePropertyPageTest, TabbingThroughAPercentFieldKeepsTheStoredPercent) {
    Parameters set = surfaceSet(Strategy::CONTOUR);
    set.set(ID::LINKING_HORIZONTAL_LEAD_RADIUS_PERCENT, 0.123456789);
    PageHarness h(set, PageHarness::EDIT, PageHarness::LINKING);
    ASSERT_TRUE(h.focus(1561));
    EXPECT_EQ(h.text(1561), u"0.123457");
    ASSERT_TRUE(h.leave(1561));
    EXPECT_EQ(h.real(ID::LINKING_HORIZONTAL_LEAD_RADIUS_PERCENT), 0.123456789);
    EXPECT_EQ(h.text(1561), u"0.1%");
}

// The contact ramp policies: straight and curved ramps transition on the
// surface at an angle, loops and none may lead in 3D; a policy the list
// does not offer is stored as straight, which the list then shows.
TEST_F(SurfacePropertyPageTest, TheContactRampPolicyEnablesItsControlsAndShowsItsPicture) {
    PageHarness h(surfaceSet(Strategy::CONTOUR), PageHarness::EDIT, PageHarness::LINKING);
    EXPECT_EQ(h.items(1085), (std::vector<std::u16string>{u"Straight line", u"Curve", u"Loop", u"Disabled"}));
    struct Row {
        int32_t index, value, bitmap;
        bool onSurface;
    };
    for (const Row& row :
         {Row{0, 0, 158, true}, Row{1, 1, 159, true}, Row{2, 2, 319, false}, Row{3, 3, 160, false}}) {
        SCOPED_TRACE(row.value);
        ASSERT_TRUE(h.choose(1085, row.index));
        EXPECT_EQ(h.integer(ID::LINKING_CONTACT_RAMP_POLICY), row.value);
        EXPECT_EQ(linkingPage(h).pictureBitmap(1247), row.bitmap);
        EXPECT_EQ(h.enabled(1606), row.onSurface);
        EXPECT_EQ(h.enabled(1558), row.onSurface);
        EXPECT_EQ(h.enabled(1559), row.onSurface);
        EXPECT_EQ(h.enabled(1607), !row.onSurface);
        h.refreshLinkingPages();
        EXPECT_EQ(h.enabled(1558), row.onSurface);
        EXPECT_EQ(h.enabled(1559), row.onSurface);
    }

    Parameters loop = surfaceSet(Strategy::CONTOUR_2D);
    loop.set<int>(ID::LINKING_CONTACT_RAMP_POLICY, 2);
    PageHarness twoD(loop, PageHarness::EDIT, PageHarness::LINKING);
    EXPECT_EQ(twoD.items(1085), (std::vector<std::u16string>{u"Straight line", u"Curve", u"Disabled"}));
    EXPECT_EQ(twoD.integer(ID::LINKING_CONTACT_RAMP_POLICY), 0);
    EXPECT_EQ(twoD.selection(1085), 0);
    twoD.refreshLinkingPages();
    EXPECT_EQ(twoD.integer(ID::LINKING_CONTACT_RAMP_POLICY), 0);
}

// Pick targets and reset values by unit; the maximum transition distance
// resets further for 2D adaptive clearing. Fields whose picks the sheet
// would not store offer none.
TEST_F(SurfacePropertyPageTest, FieldsCarryTheirPickTargetsAndResetValues) {
    constexpr int32_t NONE = mfcutil::widgets::EntityEditWidget::NO_TARGET;
    struct Case {
        int32_t field, target;
        double inches, millimetres;
    };
    const Case cases[] = {
        {1025, 5, 0.4, 10},    {1023, 6, 0.2, 5},    {1033, 7, 0.08, 2},     {1630, 8, 0.4, 10},
        {1570, 20, 25, 25},    {1575, 21, 25, 25},   {1561, 22, 25, 25},     {1566, 23, 25, 25},
        {1588, 24, 0, 0},      {1595, 25, 0, 0},     {1579, 26, 90, 90},     {1585, 27, 90, 90},
        {1637, 35, 0.4, 10},   {1038, 16, 0, 0},     {1040, NONE, 40, 1000}, {1220, NONE, 3, 3},
        {1302, NONE, 0.12, 3}, {1597, NONE, 50, 50}, {1596, NONE, 100, 100}, {1571, NONE, 0, 0},
        {1558, NONE, 0, 0},
    };
    for (const Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
        PageHarness h(Strategy::POCKET, unit, PageHarness::EDIT, PageHarness::LINKING);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.field << " unit " << unit);
            EXPECT_EQ(h.field(c.field).pickTarget, c.target);
            EXPECT_EQ(h.field(c.field).defaultValue, unit == UNIT_INCHES ? c.inches : c.millimetres);
        }
        PageHarness adaptive(Strategy::ADAPTIVE_CLEARING_2D, unit, PageHarness::EDIT, PageHarness::LINKING);
        EXPECT_EQ(adaptive.field(1630).defaultValue, unit == UNIT_INCHES ? 2 : 50);
    }
}

// In view mode every field is read-only (lift height, back feedrate and keep
// down disabled), the other controls are disabled whatever the policy, and
// the refresh stores nothing: not the policy the list lacks, not a twin.
TEST_F(SurfacePropertyPageTest, AReadOnlySheetShowsEverythingAndStoresNothing) {
    Parameters set = surfaceSet(Strategy::ADAPTIVE_CLEARING_2D, 1);
    set.set<int>(ID::LINKING_CONTACT_RAMP_POLICY, 2);
    set.set(ID::LINKING_VERTICAL_LEAD_RADIUS_PERCENT, 40.0);
    set.set(ID::LINKING_VERTICAL_LEAD_OUT_RADIUS_PERCENT, 10.0);
    set.set<bool>(ID::LINKING_LEAD_OUT_ENABLED, false);
    const Parameters before = set;
    PageHarness h(set, PageHarness::VIEW, PageHarness::LINKING);
    for (const int32_t field : {1025, 1023, 1033, 1570, 1571, 1630, 1220, 1302, 1597, 1272}) {
        EXPECT_TRUE(h.readOnly(field)) << field;
        EXPECT_TRUE(h.enabled(field)) << field;
    }
    for (const int32_t control : {1038, 1040, 1637, 1026, 1572, 1028, 1031, 1603, 1604, 1062, 1235, 1237}) {
        EXPECT_FALSE(h.enabled(control)) << control;
    }
    // The lead out shows what the lead in gives it, unstored.
    EXPECT_EQ(h.text(1575), u"40.0%");
    const auto entries = [](const Parameters& of) {
        return static_cast<const ParameterContainer&>(of).getEntries();
    };
    EXPECT_EQ(entries(h.set()), entries(before));
    h.refreshLinkingPages();
    EXPECT_EQ(entries(h.set()), entries(before));
}

// The sheet on the linking page of each strategy family, drawn for people to
// look at; every shown, enabled control takes a click at its centre.
TEST_F(SurfacePropertyPageTest, TheSheetShowsThePageOfEachStrategyForTheGallery) {
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    struct Shot {
        Strategy::Type strategy;
        int32_t style;
        int32_t mode;
        const char* name;
    };
    const Shot shots[] = {
        {Strategy::CONTOUR, 0, PageHarness::EDIT, "contour"},
        {Strategy::POCKET, 2, PageHarness::EDIT, "pocket"},
        {Strategy::PENCIL, 0, PageHarness::EDIT, "pencil"},
        {Strategy::ADAPTIVE_CLEARING_2D, 1, PageHarness::EDIT, "adaptive-2d"},
        {Strategy::CONTOUR_2D, 0, PageHarness::VIEW, "contour-2d-view"},
        {Strategy::DRILLING, 0, PageHarness::EDIT, "drilling"},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        PageHarness h(surfaceSet(shot.strategy, shot.style), shot.mode, PageHarness::LINKING);
        ui::UiDriver driver(h.sheet().m_hWnd);
        driver.pump();
        std::vector<std::u16string> unreachable = driver.unreachableControls();
        std::erase_if(unreachable, [](const std::u16string& what) {
            return what.find(u"SysTabControl32 under") == 0 ||
                   what.find(u" SysTabControl32 under ") != std::u16string::npos;
        });
        EXPECT_EQ(unreachable, std::vector<std::u16string>{});
        const std::string file = (folder / (std::string("qor.sheet.linking-") + shot.name + ".png")).string();
        EXPECT_EQ(driver.savePicture(file), "");
    }
}

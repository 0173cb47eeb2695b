// What the linking pages share, one row per page: the lead-out twins that
// repeat the lead-in values while the lead out is not explicit, the
// lead-out controls the switch enables, the fields a read-only sheet
// disables, the contact ramp policies offered, and the pick targets the
// sheet stores.

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "platform/ui/core/UiDriver.h"
#include "qor/Options.h"
#include "qor/document/DefaultParameters.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/engine/LinkingPage.h"
#include "qor/ui/sheet/PickTargets.h"

namespace ui = platform::ui;

namespace {

using ID = ParameterID;

class LinkingPagesTest : public StrategyPageTest {};

// A lead-in field, its twin and their parameters.
struct Twin {
    int32_t leadIn, leadOut;
    ID from, to;
};

struct FamilyRow {
    const char* name;
    Strategy::Type strategy;
    PageClass page;
    std::vector<Twin> twins;
    std::set<int32_t> leadOut;       // enabled by the switch
    std::set<int32_t> neverEnabled;  // of the lead out, whatever the switch
    std::set<int32_t> viewDisabled;  // fields a read-only sheet disables
    std::vector<std::u16string> contactRamp;
};

const Twin VERTICAL{1570, 1575, ID::LINKING_VERTICAL_LEAD_RADIUS_PERCENT,
                    ID::LINKING_VERTICAL_LEAD_OUT_RADIUS_PERCENT};
const Twin HORIZONTAL{1561, 1566, ID::LINKING_HORIZONTAL_LEAD_RADIUS_PERCENT,
                      ID::LINKING_HORIZONTAL_LEAD_OUT_RADIUS_PERCENT};
const Twin LINEAR{1588, 1595, ID::LINKING_LINEAR_LEAD_DISTANCE_PERCENT,
                  ID::LINKING_LINEAR_LEAD_OUT_DISTANCE_PERCENT};
const Twin SWEEP{1579, 1585, ID::LINKING_HORIZONTAL_LEAD_SWEEP, ID::LINKING_HORIZONTAL_LEAD_OUT_SWEEP};

const std::u16string STRAIGHT = u"Straight line";
const std::u16string CURVE = u"Curve";
const std::u16string LOOP = u"Loop";
const std::u16string DISABLED = u"Disabled";

std::vector<FamilyRow> familyRows() {
    return {
        {"general, contour",
         Strategy::CONTOUR,
         PageClass::SURFACE,
         {VERTICAL, HORIZONTAL, LINEAR, SWEEP},
         {1605, 1575, 1576, 1577, 1595, 1599, 1602},
         {1566, 1567, 1568, 1585, 1586},
         {1561, 1562, 1579, 1038, 1040, 1637, 1558},
         {STRAIGHT, CURVE, LOOP, DISABLED}},
        {"general, pocket",
         Strategy::POCKET,
         PageClass::SURFACE,
         {VERTICAL, HORIZONTAL, LINEAR, SWEEP},
         {1605, 1575, 1576, 1577, 1595, 1599, 1602, 1566, 1567, 1568, 1585, 1586},
         {},
         {1561, 1562, 1579, 1038, 1040, 1637, 1558},
         {STRAIGHT, CURVE, DISABLED}},
        {"parallel roughing",
         Strategy::PARALLEL_ROUGHING,
         PageClass::PARALLEL_ROUGHING_SURFACE,
         {},
         {},
         {},
         {},
         {STRAIGHT, CURVE, DISABLED}},
        {"facing",
         Strategy::FACING,
         PageClass::FACING_SURFACE,
         {VERTICAL, LINEAR},
         {1575, 1576, 1577, 1595, 1599, 1602},
         {},
         {1637},
         {STRAIGHT, CURVE, DISABLED}},
        {"morph",
         Strategy::MORPH,
         PageClass::FACING_SURFACE,
         {VERTICAL, LINEAR},
         {1575, 1576, 1577, 1595, 1599, 1602},
         {},
         {1637},
         {STRAIGHT, CURVE, DISABLED}},
        {"parallel",
         Strategy::PARALLEL,
         PageClass::PARALLEL_SURFACE,
         {VERTICAL, LINEAR, SWEEP},
         {1605, 1575, 1576, 1577, 1585, 1586, 1595, 1599, 1602},
         {},
         {1579, 1637},
         {STRAIGHT, CURVE, DISABLED}},
        {"project",
         Strategy::PROJECT,
         PageClass::PARALLEL_SURFACE,
         {VERTICAL, LINEAR, SWEEP},
         {1605, 1575, 1576, 1577, 1585, 1586, 1595, 1599, 1602},
         {},
         {1579, 1637},
         {STRAIGHT, CURVE, DISABLED}},
        {"swarf",
         Strategy::SWARF,
         PageClass::SWARF_SURFACE,
         {VERTICAL, HORIZONTAL, LINEAR, SWEEP},
         {1605, 1575, 1576, 1577, 1566, 1567, 1568, 1595, 1599, 1602, 1585, 1586},
         {},
         {1561, 1562, 1579, 1637},
         {STRAIGHT, LOOP, DISABLED}},
        {"adaptive clearing",
         Strategy::ADAPTIVE_CLEARING,
         PageClass::CONSTANT_CUT_SURFACE,
         {VERTICAL, HORIZONTAL, LINEAR, SWEEP},
         {1605, 1575, 1576, 1577, 1566, 1567, 1568, 1595, 1599, 1602, 1585, 1586},
         {},
         {1561, 1562, 1579, 1038, 1040, 1637},
         {}},
    };
}

Parameters familySet(const FamilyRow& row, bool explicitLeadOut) {
    Parameters set(row.strategy, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    set.set<bool>(ID::LINKING_LEAD_OUT_ENABLED, explicitLeadOut);
    return set;
}

// The percent of a twin is shown as "12.0%", a plain field as its number.
std::u16string shownAs(const Twin& twin, double value) {
    const bool plain = twin.leadIn == SWEEP.leadIn;
    return plain ? std::u16string(value == 12 ? u"12" : u"7")
                 : std::u16string(value == 12 ? u"12.0%" : u"7.0%");
}

}  // namespace

// While the lead out is not explicit, every lead-in value entered is the
// lead-out value too, shown and stored, and a refresh makes them equal;
// with it explicit the lead out keeps its own; switching it off again
// brings the lead-in values over at once.
TEST_F(LinkingPagesTest, TheLeadOutRepeatsTheLeadInWhileItIsNotExplicit) {
    for (const FamilyRow& row : familyRows()) {
        if (row.twins.empty()) {
            continue;
        }
        SCOPED_TRACE(row.name);
        PageHarness h(familySet(row, false), PageHarness::EDIT, PageHarness::LINKING);
        ASSERT_EQ(h.shownPage().getPageClass(), row.page);
        for (const Twin& twin : row.twins) {
            SCOPED_TRACE(twin.leadIn);
            EXPECT_EQ(h.real(twin.to), h.real(twin.from));
            ASSERT_TRUE(h.enter(twin.leadIn, u"12"));
            EXPECT_EQ(h.real(twin.from), 12);
            EXPECT_EQ(h.real(twin.to), 12);
            EXPECT_EQ(h.text(twin.leadOut), shownAs(twin, 12));
        }
        // A length entered for a lead in gives its percent, and the twin follows.
        ASSERT_TRUE(h.enter(1571, u"0.5"));
        EXPECT_DOUBLE_EQ(h.real(ID::LINKING_VERTICAL_LEAD_OUT_RADIUS_PERCENT), 5);
        EXPECT_DOUBLE_EQ(h.real(ID::LINKING_VERTICAL_LEAD_OUT_RADIUS), 0.5);

        ASSERT_TRUE(h.click(1603));
        EXPECT_TRUE(h.flag(ID::LINKING_LEAD_OUT_ENABLED));
        for (const Twin& twin : row.twins) {
            ASSERT_TRUE(h.enter(twin.leadIn, u"7"));
            EXPECT_EQ(h.real(twin.to), twin.leadIn == VERTICAL.leadIn ? 5 : 12);
        }
        h.refreshLinkingPages();
        for (const Twin& twin : row.twins) {
            EXPECT_EQ(h.real(twin.to), twin.leadIn == VERTICAL.leadIn ? 5 : 12) << twin.leadOut;
        }
        ASSERT_TRUE(h.click(1603));
        for (const Twin& twin : row.twins) {
            EXPECT_EQ(h.real(twin.to), 7) << twin.leadOut;
            EXPECT_EQ(h.text(twin.leadOut), shownAs(twin, 7)) << twin.leadOut;
        }
    }
}

// The switch enables the lead-out controls it governs (spins only in an
// editable sheet), leaving those the strategy never lets differ.
TEST_F(LinkingPagesTest, TheExplicitLeadOutEnablesTheLeadOutControls) {
    for (const FamilyRow& row : familyRows()) {
        if (row.twins.empty()) {
            continue;
        }
        SCOPED_TRACE(row.name);
        PageHarness h(familySet(row, false), PageHarness::EDIT, PageHarness::LINKING);
        std::set<int32_t> all = row.leadOut;
        all.insert(row.neverEnabled.begin(), row.neverEnabled.end());
        for (const int32_t control : all) {
            EXPECT_FALSE(h.enabled(control)) << control;
        }
        ASSERT_TRUE(h.click(1603));
        for (const int32_t control : all) {
            EXPECT_EQ(h.enabled(control), row.leadOut.count(control) != 0) << control;
        }
        // Read-only: the fields the switch enables are shown enabled, their spins are not.
        PageHarness view(familySet(row, true), PageHarness::VIEW, PageHarness::LINKING);
        EXPECT_TRUE(view.enabled(1575));
        EXPECT_TRUE(view.readOnly(1575));
        EXPECT_FALSE(view.enabled(1577));
        EXPECT_FALSE(view.enabled(1603));
    }
}

// A read-only sheet makes every field read-only and disables a few fields
// outright; the contact ramp offers the policies of the page and strategy.
TEST_F(LinkingPagesTest, EachPageHasItsViewModeStylesAndContactRampPolicies) {
    for (const FamilyRow& row : familyRows()) {
        SCOPED_TRACE(row.name);
        PageHarness h(familySet(row, true), PageHarness::VIEW, PageHarness::LINKING);
        const LinkingPage& page = dynamic_cast<const LinkingPage&>(h.shownPage());
        for (const FieldSpec& field : page.linkingSpec().page.fields) {
            EXPECT_TRUE(h.readOnly(field.control)) << field.control;
            const bool disabled =
                row.viewDisabled.count(field.control) != 0 || row.neverEnabled.count(field.control) != 0;
            EXPECT_EQ(h.enabled(field.control), !disabled) << field.control;
        }
        if (!row.contactRamp.empty()) {
            EXPECT_EQ(h.items(1085), row.contactRamp);
        }
        EXPECT_TRUE(StrategyPageTest::reported().empty());
    }
}

// Every pick target a linking page hands out is one the sheet stores into
// the field's own parameter.
TEST_F(LinkingPagesTest, EveryPickTargetStoresTheFieldsOwnParameter) {
    for (const FamilyRow& row : familyRows()) {
        SCOPED_TRACE(row.name);
        PageHarness h(familySet(row, false), PageHarness::EDIT, PageHarness::LINKING);
        const LinkingPage& page = dynamic_cast<const LinkingPage&>(h.shownPage());
        for (const FieldSpec& field : page.linkingSpec().page.fields) {
            if (field.pickTarget == NO_PICK_TARGET) {
                continue;
            }
            const PickTarget* target = findPickTarget(field.pickTarget);
            ASSERT_NE(target, nullptr) << field.control;
            EXPECT_EQ(target->store, PickStore::REAL) << field.control;
            EXPECT_EQ(target->parameter, field.parameter) << field.control;
            EXPECT_EQ(target->pages, PickPages::LINKING) << field.control;
        }
        EXPECT_EQ(checkLinkingSpec(page.linkingSpec()), std::vector<std::string>{});
    }
}

// Every strategy's sheet holds the linking page of its family, drawn for
// people to look at; every shown, enabled control takes a click at its centre.
TEST_F(LinkingPagesTest, EachStrategyShowsItsLinkingPageForTheGallery) {
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    const std::pair<Strategy::Type, PageClass> shown[] = {
        {Strategy::CONTOUR, PageClass::SURFACE},
        {Strategy::PARALLEL_ROUGHING, PageClass::PARALLEL_ROUGHING_SURFACE},
        {Strategy::FACING, PageClass::FACING_SURFACE},
        {Strategy::MORPH, PageClass::FACING_SURFACE},
        {Strategy::PARALLEL, PageClass::PARALLEL_SURFACE},
        {Strategy::RADIAL, PageClass::PARALLEL_SURFACE},
        {Strategy::SPIRAL, PageClass::PARALLEL_SURFACE},
        {Strategy::PROJECT, PageClass::PARALLEL_SURFACE},
        {Strategy::SWARF, PageClass::SWARF_SURFACE},
        {Strategy::ADAPTIVE_CLEARING, PageClass::CONSTANT_CUT_SURFACE},
    };
    for (const auto& [strategy, pageClass] : shown) {
        SCOPED_TRACE(static_cast<int>(strategy));
        Parameters set(strategy, UNIT_MILLIMETERS);
        set.tool.diameter = 10;
        PageHarness h(set, PageHarness::EDIT, PageHarness::LINKING);
        EXPECT_EQ(h.shownPage().getPageClass(), pageClass);
        ui::UiDriver driver(h.sheet().m_hWnd);
        driver.pump();
        std::vector<std::u16string> unreachable = driver.unreachableControls();
        std::erase_if(unreachable, [](const std::u16string& what) {
            return what.find(u"SysTabControl32 under") == 0 ||
                   what.find(u" SysTabControl32 under ") != std::u16string::npos;
        });
        EXPECT_EQ(unreachable, std::vector<std::u16string>{});
        const std::string file =
            (folder / ("qor.sheet.linking-strategy-" + std::to_string(static_cast<int>(strategy)) + ".png"))
                .string();
        EXPECT_EQ(driver.savePicture(file), "");
        EXPECT_TRUE(StrategyPageTest::reported().empty());
    }
}

namespace {

class ReducedLinkingPagesTest : public StrategyPageTest {};

Parameters linkingSet(Strategy::Type strategy, std::initializer_list<std::pair<ID, int32_t>> integers = {}) {
    Parameters set(strategy, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    for (const auto& [id, value] : integers) {
        set.set<int>(id, value);
    }
    return set;
}

int32_t pictureOf(PageHarness& h, int32_t picture) {
    return dynamic_cast<const LinkingPage&>(h.shownPage()).pictureBitmap(picture);
}

}  // namespace

// Parallel roughing ramps by plunging or zig zag: the style's radio, its
// picture, and the ramp angle row for zig zag only; any other stored style
// shows as plunging and is kept. The hidden contact ramp list is stored back.
TEST_F(ReducedLinkingPagesTest, ParallelRoughingRampsByPlungingOrZigZag) {
    struct Row {
        int32_t stored;
        bool plunging, zigZag, rampAngle;
        int32_t bitmap;
    };
    for (const Row& row : {Row{2, false, true, true, 283}, Row{3, true, false, false, 285},
                           Row{0, true, false, false, 165}, Row{4, true, false, false, 1024}}) {
        SCOPED_TRACE(row.stored);
        PageHarness h(linkingSet(Strategy::PARALLEL_ROUGHING, {{ID::LINKING_RAMPING_STYLE, row.stored}}),
                      PageHarness::EDIT, PageHarness::LINKING);
        EXPECT_EQ(h.checked(1237), row.plunging);
        EXPECT_EQ(h.checked(1236), row.zigZag);
        EXPECT_EQ(h.visible(1220), row.rampAngle);
        EXPECT_EQ(h.visible(1219), row.rampAngle);
        EXPECT_EQ(pictureOf(h, 1233), row.bitmap);
        EXPECT_EQ(h.integer(ID::LINKING_RAMPING_STYLE), row.stored);
        EXPECT_FALSE(h.visible(1085));
    }
    PageHarness h(linkingSet(Strategy::PARALLEL_ROUGHING,
                             {{ID::LINKING_RAMPING_STYLE, 3}, {ID::LINKING_CONTACT_RAMP_POLICY, 1}}),
                  PageHarness::EDIT, PageHarness::LINKING);
    ASSERT_TRUE(h.click(1236));
    EXPECT_EQ(h.integer(ID::LINKING_RAMPING_STYLE), 2);
    EXPECT_TRUE(h.visible(1220));
    EXPECT_EQ(pictureOf(h, 1233), 283);
    ASSERT_TRUE(h.click(1237));
    EXPECT_EQ(h.integer(ID::LINKING_RAMPING_STYLE), 3);
    EXPECT_FALSE(h.visible(1220));
    EXPECT_EQ(h.integer(ID::LINKING_CONTACT_RAMP_POLICY), 1);
    ASSERT_TRUE(h.choose(1062, 2));
    EXPECT_EQ(h.integer(ID::LINKING_RETRACTION_POLICY_POLICY), 2);
    EXPECT_EQ(pictureOf(h, 1061), 157);
}

// Without a diameter the lead length is the percent of nothing: a typed
// length is not stored beside a percent it does not match.
TEST_F(ReducedLinkingPagesTest, WithoutADiameterTheLeadLengthFollowsItsPercent) {
    Parameters set = linkingSet(Strategy::SWARF);
    set.tool.diameter = 0;
    set.set(ID::LINKING_HORIZONTAL_LEAD_RADIUS_PERCENT, 25.0);
    PageHarness h(set, PageHarness::EDIT, PageHarness::LINKING);
    ASSERT_TRUE(h.enter(1562, u"5"));
    EXPECT_EQ(h.real(ID::LINKING_HORIZONTAL_LEAD_RADIUS), 0);
    EXPECT_EQ(h.text(1562), u"0");
    EXPECT_EQ(h.real(ID::LINKING_HORIZONTAL_LEAD_RADIUS_PERCENT), 25);
    EXPECT_TRUE(std::isfinite(h.real(ID::LINKING_HORIZONTAL_LEAD_RADIUS)));
}

// A stored "Loop", which the hidden list lacks, is kept as it is.
TEST_F(ReducedLinkingPagesTest, ParallelRoughingKeepsAStoredLoopItCannotShow) {
    PageHarness h(linkingSet(Strategy::PARALLEL_ROUGHING, {{ID::LINKING_CONTACT_RAMP_POLICY, 2}}),
                  PageHarness::EDIT, PageHarness::LINKING);
    EXPECT_EQ(h.integer(ID::LINKING_CONTACT_RAMP_POLICY), 2);
    h.refreshLinkingPages();
    EXPECT_EQ(h.integer(ID::LINKING_CONTACT_RAMP_POLICY), 2);
}

// Swarf offers no curved contact ramp: a stored curve shows, and is stored,
// as none; the loop has its picture.
TEST_F(ReducedLinkingPagesTest, SwarfTurnsACurvedContactRampIntoNone) {
    PageHarness h(linkingSet(Strategy::SWARF, {{ID::LINKING_CONTACT_RAMP_POLICY, 1}}), PageHarness::EDIT,
                  PageHarness::LINKING);
    EXPECT_EQ(h.integer(ID::LINKING_CONTACT_RAMP_POLICY), 3);
    EXPECT_EQ(h.items(1085)[static_cast<size_t>(h.selection(1085))], u"Disabled");
    EXPECT_EQ(pictureOf(h, 1247), 160);
    ASSERT_TRUE(h.choose(1085, 1));
    EXPECT_EQ(h.integer(ID::LINKING_CONTACT_RAMP_POLICY), 2);
    EXPECT_EQ(pictureOf(h, 1247), 319);
    // A read-only sheet shows none for the curve and stores nothing.
    PageHarness view(linkingSet(Strategy::SWARF, {{ID::LINKING_CONTACT_RAMP_POLICY, 1}}), PageHarness::VIEW,
                     PageHarness::LINKING);
    EXPECT_EQ(view.integer(ID::LINKING_CONTACT_RAMP_POLICY), 1);
}

// Pick targets and reset values that differ between the pages: the length
// of the lead radius on facing and the parallel family, the sweeps of the
// parallel family, the transition distance and ramp fields of adaptive clearing.
TEST_F(ReducedLinkingPagesTest, EachPageGivesItsFieldsTheirPickTargetsAndResetValues) {
    constexpr int32_t NONE = mfcutil::widgets::EntityEditWidget::NO_TARGET;
    struct Row {
        Strategy::Type strategy;
        int32_t field, target;
        double inches, millimetres;
    };
    const Row rows[] = {
        {Strategy::FACING, 1571, 10, 0.08, 2},
        {Strategy::FACING, 1576, NONE, 0, 0},
        {Strategy::PARALLEL, 1571, 10, 0.08, 2},
        {Strategy::PARALLEL, 1579, NONE, 0, 0},
        {Strategy::PARALLEL, 1585, NONE, 0, 0},
        {Strategy::SWARF, 1571, NONE, 0, 0},
        {Strategy::SWARF, 1579, 26, 90, 90},
        {Strategy::ADAPTIVE_CLEARING, 1630, 8, 2, 50},
        {Strategy::ADAPTIVE_CLEARING, 1038, 16, 0, 0},
        {Strategy::ADAPTIVE_CLEARING, 1040, NONE, 40, 1000},
        {Strategy::ADAPTIVE_CLEARING, 1226, NONE, 0, 0},
        {Strategy::PARALLEL_ROUGHING, 1630, 8, 0.4, 10},
        {Strategy::PARALLEL_ROUGHING, 1220, NONE, 0, 0},
    };
    for (const Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.strategy << " " << row.field << " unit " << unit);
            PageHarness h(row.strategy, unit, PageHarness::EDIT, PageHarness::LINKING);
            EXPECT_EQ(h.field(row.field).pickTarget, row.target);
            EXPECT_EQ(h.field(row.field).defaultValue, unit == UNIT_INCHES ? row.inches : row.millimetres);
        }
    }
}

// Adaptive clearing shows lift height, back feedrate and its ramp fields
// whatever is stored, and its ramp diameters follow the tool.
TEST_F(ReducedLinkingPagesTest, AdaptiveClearingShowsItsTransitionAndRampFieldsAlways) {
    PageHarness h(linkingSet(Strategy::ADAPTIVE_CLEARING, {{ID::LINKING_RAMPING_STYLE, 3}}),
                  PageHarness::EDIT, PageHarness::LINKING);
    for (const int32_t control : {1038, 1040, 1220, 1302, 1226, 1304, 1597, 1272, 1596, 1598}) {
        EXPECT_TRUE(h.visible(control)) << control;
        EXPECT_TRUE(h.enabled(control)) << control;
    }
    ASSERT_TRUE(h.enter(1597, u"40"));
    EXPECT_DOUBLE_EQ(h.real(ID::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER), 4);
    ASSERT_TRUE(h.enter(1226, u"0.75"));
    EXPECT_EQ(h.real(ID::LINKING_MAXIMUM_RAMP_STEPDOWN), 0.75);
    h.setToolDiameter(20);
    h.refreshLinkingPages();
    EXPECT_DOUBLE_EQ(h.real(ID::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER), 8);
    EXPECT_EQ(h.real(ID::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER_PERCENT), 40);
}

// "Page as global default" stores the page's linking values as the default
// of every strategy, their other defaults kept; "Page to default" brings
// the stored ones back onto this page.
TEST_F(ReducedLinkingPagesTest, TheLinkingValuesBecomeTheDefaultOfEveryStrategy) {
    const int32_t unit = 1;
    Parameters stored(Strategy::CONTOUR, UNIT_MILLIMETERS);
    stored.set(ID::STEPDOWN, 0.123);
    saveDefaultParameters(stored, unit);

    PageHarness h(linkingSet(Strategy::SWARF), PageHarness::EDIT, PageHarness::LINKING);
    ASSERT_TRUE(h.enter(1025, u"17"));
    h.rightClick(u"&Defaults/Page as &global default");
    for (const Strategy::Type strategy :
         {Strategy::CONTOUR, Strategy::SWARF, Strategy::DRILLING, Strategy::MORPH}) {
        SCOPED_TRACE(static_cast<int>(strategy));
        EXPECT_EQ(loadDefaultParameters(strategy, unit).get<double>(ID::LINKING_CLEARANCE_HEIGHT), 17);
    }
    EXPECT_EQ(loadDefaultParameters(Strategy::CONTOUR, unit).get<double>(ID::STEPDOWN), 0.123);

    ASSERT_TRUE(h.enter(1025, u"3"));
    h.rightClick(u"&Reset/&Page to default");
    EXPECT_EQ(h.real(ID::LINKING_CLEARANCE_HEIGHT), 17);
    EXPECT_EQ(h.text(1025), u"17");
}

// The pages answer the general page's tooltips for the controls they have,
// some with a text of their own, and none while tooltips are switched off.
TEST_F(ReducedLinkingPagesTest, TheTooltipsAreTheGeneralPagesUnlessAPageHasItsOwn) {
    struct Row {
        Strategy::Type strategy;
        int32_t control;
        std::u16string tip;  // empty for none
    };
    const std::u16string clearance =
        u"The clearance height used at the start and end of the operation. This value is relative to the "
        u"tool view "
        u"if absolute is checked.";
    const Row rows[] = {
        {Strategy::CONTOUR, 1571, u"The vertical lead radius."},
        {Strategy::CONTOUR, 1570, u""},
        {Strategy::FACING, 1571, u"The lead radius."},
        {Strategy::PARALLEL, 1577, u"The lead out radius."},
        {Strategy::SWARF, 1026, clearance},
        {Strategy::ADAPTIVE_CLEARING, 1227, u"The maximum stepdown of the ramp."},
        {Strategy::ADAPTIVE_CLEARING, 1304, u""},
        {Strategy::PARALLEL_ROUGHING, 1236, u"Selects zig zag ramping."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.strategy << " " << row.control);
        Options::options().set(&Options::Values::showToolTips, true);
        PageHarness h(linkingSet(row.strategy), PageHarness::EDIT, PageHarness::LINKING);
        EXPECT_EQ(h.toolTip(row.control).value_or(u""), row.tip);
        Options::options().set(&Options::Values::showToolTips, false);
        EXPECT_EQ(h.toolTip(row.control).value_or(u""), u"");
    }
}

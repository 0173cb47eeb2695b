// What the linking pages share, one row per page: the lead-out twins that
// repeat the lead-in values while the lead out is not explicit, the
// lead-out controls the switch enables, the fields a read-only sheet
// disables, the contact ramp policies offered, and the pick targets the
// sheet stores.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/LinkingPage.h"
#include "qor/ui/sheet/PickTargets.h"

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
         {1038, 1040, 1637, 1558},
         {STRAIGHT, CURVE, LOOP, DISABLED}},
        {"general, pocket",
         Strategy::POCKET,
         PageClass::SURFACE,
         {VERTICAL, HORIZONTAL, LINEAR, SWEEP},
         {1605, 1575, 1576, 1577, 1595, 1599, 1602, 1566, 1567, 1568, 1585, 1586},
         {},
         {1038, 1040, 1637, 1558},
         {STRAIGHT, CURVE, DISABLED}},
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
        EXPECT_EQ(h.real(ID::LINKING_HORIZONTAL_LEAD_OUT_SWEEP), 12);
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
        EXPECT_EQ(h.items(1085), row.contactRamp);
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

// The contour clearing page's own rules: its pick targets and reset values
// per unit, which controls the finishing, shallow, trim and undercut
// switches enable, the beta-only switches, and the number of finishing steps
// stored as a whole number.

#include <gtest/gtest.h>

#include "mfcutil/widgets/EntityEditWidget.h"
#include "qor/Options.h"
#include "qor/tests/PageHarness.h"

namespace {

using ID = ParameterID;

class ContourClearingPropertyPageTest : public StrategyPageTest {};

Parameters clearingSet(std::initializer_list<std::pair<ID, bool>> switches = {}) {
    Parameters set(Strategy::POCKET, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    for (const auto& [id, on] : switches) {
        set.set(id, on);
    }
    return set;
}

}  // namespace

TEST_F(ContourClearingPropertyPageTest, FieldsCarryTheirPickTargetsAndResetValuesOfTheUnit) {
    constexpr int32_t NONE = mfcutil::widgets::EntityEditWidget::NO_TARGET;
    const FieldTargetCase cases[] = {
        {1044, 113, 0.004, 0.1}, {1082, 114, 0.02, 0.5}, {1083, 115, 0, 0},      {1097, 116, 0.04, 1.0},
        {1451, 117, 0, 0},       {1533, 118, 0, 0},      {1056, 128, 0.04, 1.0}, {1057, 129, 1, 1},
        {1258, 130, 0.008, 0.2}, {1255, 131, 0.04, 1.0}, {1628, NONE, 20, 20},   {1629, NONE, 45, 45},
        {1555, NONE, 0, 0},      {1193, NONE, 0, 0},     {1524, NONE, 0, 0},     {1727, NONE, 0, 0},
    };
    expectFieldTargetsAndResets(Strategy::POCKET, cases);
}

// Which dependent controls each combination of the finishing (18), shallow
// (2), trim (53) and undercut (55) switches enables; "Apply to walls"
// follows the trim alone.
TEST_F(ContourClearingPropertyPageTest, TheSwitchesEnableTheirControls) {
    Options::options().setBetaMode(true);
    struct Case {
        bool finishing, shallow, trim, undercut;
    };
    const Case cases[] = {
        {false, false, false, false}, {true, false, false, false}, {false, true, false, false},
        {false, false, true, false},  {false, true, true, false},  {false, false, false, true},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.finishing << c.shallow << c.trim << c.undercut);
        PageHarness h(clearingSet({{ID::ENABLE_FINISHING, c.finishing},
                                   {ID::CONTOUR_SHALLOW_ENABLED, c.shallow},
                                   {ID::SHALLOW_TRIM, c.trim},
                                   {ID::ALLOW_UNDERCUT, c.undercut}}));
        for (const int32_t id : {1056, 1075, 1057, 1552}) {
            EXPECT_EQ(h.enabled(id), c.finishing) << id;
        }
        for (const int32_t id : {1258, 1259, 1255, 1256, 1021}) {
            EXPECT_EQ(h.enabled(id), c.shallow) << id;
        }
        EXPECT_EQ(h.enabled(1630), c.trim);
        for (const int32_t id : {1672, 1013}) {
            EXPECT_EQ(h.enabled(id), c.undercut) << id;
        }
    }
    // A click follows the same rules.
    PageHarness h(clearingSet({{ID::ENABLE_FINISHING, false}, {ID::SHALLOW_TRIM, false}}));
    ASSERT_TRUE(h.click(1366));
    EXPECT_TRUE(h.flag(ID::ENABLE_FINISHING));
    EXPECT_TRUE(h.enabled(1057));
    EXPECT_FALSE(h.enabled(1630));
}

TEST_F(ContourClearingPropertyPageTest, TheNumberOfFinishingStepsIsStoredWhole) {
    PageHarness h(clearingSet({{ID::ENABLE_FINISHING, true}}));
    ASSERT_TRUE(h.enter(1057, u"2.7"));
    EXPECT_EQ(h.integer(ID::FINISHING_NUMBER_OF_STEPS), 2);
    EXPECT_EQ(h.text(1057), u"2");
}

// Without beta mode the two beta switches are hidden, but still show what
// the set holds.
TEST_F(ContourClearingPropertyPageTest, BetaSwitchesAreHiddenButStillLoaded) {
    Parameters set =
        clearingSet({{ID::STEP_UP_APPLY_TO_WALLS, true}, {ID::MACHINE_FLAT_AREAS_ON_CHECK, true}});
    PageHarness h(set);
    for (const int32_t id : {1630, 1649}) {
        EXPECT_FALSE(h.visible(id)) << id;
        EXPECT_TRUE(h.checked(id)) << id;
    }
    EXPECT_TRUE(h.visible(1096));
}

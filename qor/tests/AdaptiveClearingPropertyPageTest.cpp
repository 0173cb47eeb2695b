// The adaptive clearing page's own rules: its pick targets and reset values
// per unit, the optimal load as a length and a percent, the switches that
// enable their fields, the step-up spin's range, the field committed before
// the defaults menu, and the load labels set as their translations stand.

#include <gtest/gtest.h>

#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "qor/tests/PageHarness.h"

namespace {

using ID = ParameterID;

class AdaptiveClearingPropertyPageTest : public StrategyPageTest {};

Parameters adaptiveSet(std::initializer_list<std::pair<ID, bool>> switches = {}) {
    Parameters set(Strategy::ADAPTIVE_CLEARING, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    for (const auto& [id, on] : switches) {
        set.set(id, on);
    }
    return set;
}

}  // namespace

TEST_F(AdaptiveClearingPropertyPageTest, FieldsCarryTheirPickTargetsAndResetValuesOfTheUnit) {
    constexpr int32_t NONE = mfcutil::widgets::EntityEditWidget::NO_TARGET;
    const FieldTargetCase cases[] = {
        {1044, 135, 0.004, 0.1}, {1408, NONE, 0.1, 2.5}, {1668, 137, 0.04, 1.0}, {1533, 138, 0, 0},
        {1530, 139, 0.04, 1.0},  {1524, 140, 0, 0},      {1406, 144, 0.6, 15.0}, {1082, 142, 0.02, 0.5},
        {1083, 143, 0, 0},       {1261, 154, 0, 0},      {1538, 155, 0, 0},      {1413, NONE, 0, 0},
        {1727, NONE, 0, 0},
    };
    expectFieldTargetsAndResets(Strategy::ADAPTIVE_CLEARING, cases);
}

// With a tool of diameter 10 the optimal load is kept as a percent and a
// length; the percent is the master when the page opens.
TEST_F(AdaptiveClearingPropertyPageTest, TheOptimalLoadIsAPercentOfTheToolAndALength) {
    Parameters set = adaptiveSet();
    set.set(ID::LOAD_OPTIMAL, 30.0);
    set.set(ID::OPTIMAL_LOAD, 7.0);
    PageHarness h(set);
    EXPECT_DOUBLE_EQ(h.real(ID::OPTIMAL_LOAD), 3);
    struct Entry {
        int32_t field;
        std::u16string text;
        double percent, length;
        std::u16string percentText, lengthText;
    };
    const Entry entries[] = {
        {1413, u"25", 25, 2.5, u"25.0%", u"2.5"},
        {1408, u"1.2", 12, 1.2, u"12.0%", u"1.2"},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.field);
        ASSERT_TRUE(h.enter(e.field, e.text));
        EXPECT_DOUBLE_EQ(h.real(ID::LOAD_OPTIMAL), e.percent);
        EXPECT_DOUBLE_EQ(h.real(ID::OPTIMAL_LOAD), e.length);
        EXPECT_EQ(h.text(1413), e.percentText);
        EXPECT_EQ(h.text(1408), e.lengthText);
    }
}

// Each switch enables its fields, their spins only in an editable sheet.
TEST_F(AdaptiveClearingPropertyPageTest, TheSwitchesEnableTheirFields) {
    struct Row {
        ID on;
        std::vector<int32_t> controls;
    };
    const Row rows[] = {
        {ID::STEP_UP_ENABLED, {1530, 1531, 1630}},
        {ID::ENABLE_VOLUME_CONTROL, {1668, 1667}},
        {ID::MACHINE_CAVITIES, {1524, 1525}},
        {ID::SCALLOP_SHALLOW_ENABLED, {1261, 1263, 1538, 1539}},
    };
    for (const Row& row : rows) {
        for (const bool on : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.controls.front() << " " << on);
            PageHarness h(adaptiveSet({{row.on, on}}));
            for (const int32_t control : row.controls) {
                EXPECT_EQ(h.enabled(control), on) << control;
            }
        }
    }
    PageHarness h(adaptiveSet({{ID::STEP_UP_ENABLED, false}}));
    ASSERT_TRUE(h.click(1548));
    EXPECT_TRUE(h.flag(ID::STEP_UP_ENABLED));
    EXPECT_TRUE(h.enabled(1630));
}

// The step-up spin stops at 1000, where the optimal load's goes on.
TEST_F(AdaptiveClearingPropertyPageTest, TheStepUpSpinStopsAtAThousand) {
    Parameters set = adaptiveSet({{ID::STEP_UP_ENABLED, true}});
    set.set(ID::STEP_UP, 1000.0);
    PageHarness h(set);
    ASSERT_TRUE(h.spinUp(1531));
    EXPECT_EQ(h.text(1530), u"1000");
    EXPECT_EQ(h.real(ID::STEP_UP), 1000);
    ASSERT_TRUE(h.enter(1408, u"1000"));
    ASSERT_TRUE(h.spinUp(1409));
    EXPECT_EQ(h.real(ID::OPTIMAL_LOAD), 1001);
}

// The field being edited is committed before the defaults menu acts,
// whichever field it is, the maximum load included.
TEST_F(AdaptiveClearingPropertyPageTest, TheFocusedFieldIsCommittedBeforeTheMenu) {
    PageHarness h(adaptiveSet({{ID::ENABLE_VOLUME_CONTROL, true}}));
    ASSERT_TRUE(h.type(1668, u"4.5"));
    h.rightClick();
    EXPECT_EQ(h.real(ID::MAXIMUM_LOAD), 4.5);
}

// A translation of a load label is shown as it stands, "%s" and all.
TEST_F(AdaptiveClearingPropertyPageTest, TheLoadLabelsShowTheirTranslationsAsTheyStand) {
    PageHarness h(adaptiveSet());
    Locale* native = getCurrentLocale();
    Locale* other = copyLocale(u"Load labels test", native);
    other->setMessage(findMessageId("Optimal load"), u"Last %s %n %d");
    other->setMessage(findMessageId("Maximum load"), u"100% Last");
    setCurrentLocale(other);
    h.sheet().applyTexts();
    EXPECT_EQ(h.text(1402), u"Last %s %n %d");
    EXPECT_EQ(h.text(1669), u"100% Last");
    setCurrentLocale(native);
}

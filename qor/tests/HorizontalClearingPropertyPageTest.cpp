// The horizontal clearing page's own rules: its pick targets and reset
// values per unit, the number of stepdowns that enables the stepdown, and
// the direction list that stores the value of its item.

#include <gtest/gtest.h>

#include "mfcutil/widgets/EntityEditWidget.h"
#include "qor/tests/PageHarness.h"

namespace {

using ID = ParameterID;

class HorizontalClearingPropertyPageTest : public StrategyPageTest {};

Parameters horizontalSet(int32_t stepdowns = 0) {
    Parameters set(Strategy::HORIZONTAL_CLEARING, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    set.set(ID::NUMBER_OF_STEPDOWNS, stepdowns);
    return set;
}

}  // namespace

TEST_F(HorizontalClearingPropertyPageTest, FieldsCarryTheirPickTargetsAndResetValuesOfTheUnit) {
    constexpr int32_t NONE = mfcutil::widgets::EntityEditWidget::NO_TARGET;
    const FieldTargetCase cases[] = {
        {1044, 195, 0.0004, 0.01}, {1082, 196, 0, 0},       {1083, 197, 0, 0},        {1451, 199, 0, 0},
        {1097, 198, 0.04, 1.0},    {1555, NONE, 0.04, 1.0}, {1193, NONE, 0.072, 1.8}, {1533, NONE, 0, 0},
        {1628, NONE, 0, 0},        {1727, NONE, 0, 0},
    };
    expectFieldTargetsAndResets(Strategy::HORIZONTAL_CLEARING, cases);
}

// Without stepdowns only the level of the flat areas is cut: the stepdown
// field and its spin are disabled; the spin needs an editable sheet too.
TEST_F(HorizontalClearingPropertyPageTest, TheNumberOfStepdownsEnablesTheStepdown) {
    struct Case {
        int32_t stepdowns;
        int32_t mode;
        bool field, spin;
    };
    const Case cases[] = {
        {0, PageHarness::EDIT, false, false},
        {3, PageHarness::EDIT, true, true},
        {0, PageHarness::VIEW, false, false},
        {3, PageHarness::VIEW, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stepdowns << " mode " << c.mode);
        PageHarness h(horizontalSet(c.stepdowns), c.mode);
        EXPECT_EQ(h.enabled(1097), c.field);
        EXPECT_EQ(h.enabled(1093), c.spin);
    }
    PageHarness h(horizontalSet(0));
    struct Entry {
        std::u16string text;
        int32_t stored;
        bool enabled;
    };
    const Entry entries[] = {{u"3", 3, true}, {u"0", 0, false}, {u"2.9", 2, true}};
    for (const Entry& e : entries) {
        SCOPED_TRACE(std::string(e.text.begin(), e.text.end()));
        ASSERT_TRUE(h.enter(1229, e.text));
        EXPECT_EQ(h.integer(ID::NUMBER_OF_STEPDOWNS), e.stored);
        EXPECT_EQ(h.enabled(1097), e.enabled);
        EXPECT_EQ(h.enabled(1093), e.enabled);
    }
}

// The directions keep their given order; the item chosen stores its value
// in both direction parameters with its picture, and a stored direction no
// item stands for selects none and stays (also on the first refresh).
TEST_F(HorizontalClearingPropertyPageTest, TheDirectionStoresItsValueAndKeepsOneItLacks) {
    PageHarness h(horizontalSet());
    EXPECT_EQ(h.items(1034),
              (std::vector<std::u16string>{u"Conventional milling", u"Climb milling", u"Both ways"}));
    const int32_t bitmaps[] = {1022, 1023, 1019};
    for (const int32_t value : {1, 2, 0}) {
        ASSERT_TRUE(h.choose(1034, value));
        EXPECT_EQ(h.integer(ID::DIRECTION), value);
        EXPECT_EQ(h.integer(ID::LINKING_DIRECTION), value);
        EXPECT_EQ(h.bitmap(1123), bitmaps[value]);
    }
    Parameters set = horizontalSet();
    set.set(ID::DIRECTION, 5);
    set.set(ID::LINKING_DIRECTION, 1);
    PageHarness unknown(set);
    EXPECT_EQ(unknown.selection(1034), -1);
    EXPECT_EQ(unknown.bitmap(1123), 0);
    unknown.refresh();
    EXPECT_EQ(unknown.integer(ID::DIRECTION), 5);
    EXPECT_EQ(unknown.integer(ID::LINKING_DIRECTION), 1);
}

// The morph page's own rules: its pick targets and reset values per unit,
// its two whole numbers, the direction with its picture, a page without
// rules of its own, and the two labels of the stepover.

#include <gtest/gtest.h>

#include "mfcutil/widgets/EntityEditWidget.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/engine/StrategyPage.h"

namespace {

using ID = ParameterID;

class MorphPropertyPageTest : public StrategyPageTest {};

Parameters morphSet() {
    Parameters set(Strategy::MORPH, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    return set;
}

}  // namespace

TEST_F(MorphPropertyPageTest, FieldsCarryTheirPickTargetsAndResetValuesOfTheUnit) {
    constexpr int32_t NONE = mfcutil::widgets::EntityEditWidget::NO_TARGET;
    const FieldTargetCase cases[] = {
        {1044, 57, 0.0004, 0.01}, {1097, 59, 0.04, 1.0}, {1083, 58, 0, 0},   {1056, 61, 0.04, 1.0},
        {1527, 60, 0, 0},         {1193, NONE, 0, 0},    {1629, NONE, 0, 0}, {1451, NONE, 0, 0},
    };
    expectFieldTargetsAndResets(Strategy::MORPH, cases);
}

TEST_F(MorphPropertyPageTest, TheNumbersOfLevelsAndStepsAreStoredWhole) {
    PageHarness h(morphSet());
    const std::pair<int32_t, ID> fields[] = {{1527, ID::FACING_FINISHING_NUMBER_OF_LEVELS},
                                             {1057, ID::FINISHING_NUMBER_OF_STEPS}};
    for (const auto& [field, id] : fields) {
        SCOPED_TRACE(field);
        ASSERT_TRUE(h.enter(field, u"2.9"));
        EXPECT_EQ(h.integer(id), 2);
        EXPECT_EQ(h.text(field), u"2");
    }
}

TEST_F(MorphPropertyPageTest, TheDirectionShowsItsPicture) {
    PageHarness h(morphSet());
    EXPECT_EQ(h.items(1034), (std::vector<std::u16string>{u"One way", u"Other way", u"Both ways"}));
    const int32_t bitmaps[] = {1017, 1018, 1019};
    for (const int32_t value : {1, 2, 0}) {
        ASSERT_TRUE(h.choose(1034, value));
        EXPECT_EQ(h.integer(ID::DIRECTION), value);
        EXPECT_EQ(h.bitmap(1123), bitmaps[value]);
    }
    ASSERT_TRUE(h.choose(1757, 3));
    EXPECT_EQ(h.integer(ID::PARALLEL_ROUGHING_CUTTING_MODE), 3);
}

// The page has no rules of its own: whatever the switches and lists hold,
// every control of an editable page is enabled.
TEST_F(MorphPropertyPageTest, EveryControlIsEnabledWhateverTheValues) {
    struct Case {
        bool even, spiral;
        int32_t cuttingMode;
    };
    const Case cases[] = {{false, false, 0}, {true, true, 3}, {false, true, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.even << c.spiral << c.cuttingMode);
        Parameters set = morphSet();
        set.set(ID::EVEN_STEPS, c.even);
        set.set(ID::SPIRAL, c.spiral);
        set.set(ID::PARALLEL_ROUGHING_CUTTING_MODE, c.cuttingMode);
        PageHarness h(set);
        for (const int32_t control : boundControls(h.page().engine().spec())) {
            EXPECT_TRUE(h.enabled(control)) << control;
        }
    }
}

TEST_F(MorphPropertyPageTest, BothStepoverLabelsReadMaximumStepover) {
    PageHarness h(morphSet());
    EXPECT_EQ(h.text(1172), u"Maximum stepover");
    EXPECT_EQ(h.text(1176), u"Maximum stepover");
}

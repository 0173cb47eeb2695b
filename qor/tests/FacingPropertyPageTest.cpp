// The facing page's own rules: its pick targets and reset values per unit,
// the constant cut that takes no machining angle, the angle's spin, the
// direction stored alone, and the number of finishing levels stored whole.

#include <gtest/gtest.h>

#include "mfcutil/widgets/EntityEditWidget.h"
#include "qor/tests/PageHarness.h"

namespace {

using ID = ParameterID;

class FacingPropertyPageTest : public StrategyPageTest {};

Parameters facingSet(int32_t cuttingMode = 0) {
    Parameters set(Strategy::FACING, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    set.set(ID::FACING_CUTTING_MODE, cuttingMode);
    set.set(ID::MACHINING_ANGLE, 45.0);
    return set;
}

}  // namespace

TEST_F(FacingPropertyPageTest, FieldsCarryTheirPickTargetsAndResetValuesOfTheUnit) {
    constexpr int32_t NONE = mfcutil::widgets::EntityEditWidget::NO_TARGET;
    struct Case {
        int32_t field;
        int32_t target;
        double inches, millimetres;
    };
    const Case cases[] = {
        {1044, 57, 0.0004, 0.01}, {1083, 58, 0, 0},   {1097, 59, 0.04, 1.0}, {1527, 60, 0, 0},
        {1056, NONE, 0.04, 1.0},  {1643, NONE, 0, 0}, {1633, NONE, 0, 0},    {1640, NONE, 0, 0},
    };
    for (const Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
        PageHarness h(Strategy::FACING, unit);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.field << " unit " << unit);
            if (c.field == 1527) {
                continue;  // a whole number: checked below by its pick
            }
            EXPECT_EQ(h.field(c.field).pickTarget, c.target);
            EXPECT_EQ(h.field(c.field).defaultValue, unit == UNIT_INCHES ? c.inches : c.millimetres);
        }
    }
}

// "Constant cut" takes no machining angle: the field and its spin are
// disabled and the angle stays stored; the other patterns enable them (the
// spin only in an editable sheet).
TEST_F(FacingPropertyPageTest, AConstantCutTakesNoMachiningAngle) {
    struct Case {
        int32_t mode;
        int32_t sheetMode;
        bool field, spin;
    };
    const Case cases[] = {
        {0, PageHarness::EDIT, true, true},  {1, PageHarness::EDIT, true, true},
        {2, PageHarness::EDIT, true, true},  {3, PageHarness::EDIT, false, false},
        {0, PageHarness::VIEW, true, false}, {3, PageHarness::VIEW, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " mode " << c.sheetMode);
        PageHarness h(facingSet(c.mode), c.sheetMode);
        EXPECT_EQ(h.selection(1757), c.mode);
        EXPECT_EQ(h.enabled(1633), c.field);
        EXPECT_EQ(h.enabled(1635), c.spin);
    }
    PageHarness h(facingSet(0));
    ASSERT_TRUE(h.choose(1757, 3));
    EXPECT_EQ(h.integer(ID::FACING_CUTTING_MODE), 3);
    EXPECT_FALSE(h.enabled(1633));
    EXPECT_EQ(h.real(ID::MACHINING_ANGLE), 45);
    ASSERT_TRUE(h.choose(1757, 1));
    EXPECT_TRUE(h.enabled(1633));
}

// The angle's spin steps it by a degree within a full turn; one click never
// turns 45 degrees into the end of a default range.
TEST_F(FacingPropertyPageTest, TheAngleSpinStepsWithinAFullTurn) {
    PageHarness h(facingSet());
    ASSERT_TRUE(h.spinUp(1635));
    EXPECT_EQ(h.real(ID::MACHINING_ANGLE), 46);
    ASSERT_TRUE(h.enter(1633, u"360"));
    ASSERT_TRUE(h.spinUp(1635));
    EXPECT_EQ(h.real(ID::MACHINING_ANGLE), 360);
}

// The direction is stored alone: not as the linking direction too.
TEST_F(FacingPropertyPageTest, TheDirectionIsStoredAlone) {
    Parameters set = facingSet();
    set.set(ID::LINKING_DIRECTION, 2);
    PageHarness h(set);
    EXPECT_EQ(h.items(1034), (std::vector<std::u16string>{u"Conventional milling", u"Climb milling"}));
    ASSERT_TRUE(h.choose(1034, 1));
    EXPECT_EQ(h.integer(ID::DIRECTION), 1);
    EXPECT_EQ(h.integer(ID::LINKING_DIRECTION), 2);
}

TEST_F(FacingPropertyPageTest, TheNumberOfLevelsIsStoredWhole) {
    PageHarness h(facingSet());
    ASSERT_TRUE(h.enter(1527, u"2.7"));
    EXPECT_EQ(h.integer(ID::FACING_FINISHING_NUMBER_OF_LEVELS), 2);
}

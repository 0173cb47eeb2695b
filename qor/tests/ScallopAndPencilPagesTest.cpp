// The scallop and pencil pages' own rules: scallop's switches and
// directions, pencil's reference tool, stepover and number of stepovers kept
// consistent, its offset and steep-area modes with the label they word, and
// what both hand out for picking and resetting.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/TextConversion.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/engine/StrategyPage.h"

namespace {

using ID = ParameterID;

class ScallopAndPencilPagesTest : public StrategyPageTest {};

Parameters pageSet(Strategy::Type strategy) {
    Parameters set(strategy, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    return set;
}

// Which of the controls is enabled, spins following their fields.
void expectEnabled(PageHarness& h, const std::vector<int32_t>& controls, const std::set<int32_t>& enabled) {
    for (const int32_t control : controls) {
        EXPECT_EQ(h.enabled(control), enabled.contains(control)) << control;
        if (const FieldSpec* field = findField(h.page().engine().spec(), control)) {
            EXPECT_EQ(h.enabled(field->spin), enabled.contains(control)) << field->spin;
        }
    }
}

}  // namespace

TEST_F(ScallopAndPencilPagesTest, FieldsCarryTheirPickTargetsAndResetValuesOfTheUnit) {
    struct Case {
        Strategy::Type strategy;
        int32_t field;
        int32_t target;
        double inches, millimetres;
    };
    const Case cases[] = {
        {Strategy::SCALLOP, 1044, 210, 0.0004, 0.01},
        {Strategy::SCALLOP, 1046, 213, 0.04, 1.0},
        {Strategy::SCALLOP, 1085, 220, 0.04, 1.0},
        {Strategy::SCALLOP, 1673, mfcutil::widgets::EntityEditWidget::NO_TARGET, 0, 0},
        {Strategy::PENCIL, 1044, 222, 0.0004, 0.01},
        {Strategy::PENCIL, 1091, 225, 165, 165},
        {Strategy::PENCIL, 1086, 227, 0, 0},
        {Strategy::PENCIL, 1048, 231, 90, 90},
        {Strategy::PENCIL, 1654, 236, 60, 60},
        {Strategy::PENCIL, 1097, 237, 0.5, 0.5},
        {Strategy::PENCIL, 1261, 239, 0, 0},
        {Strategy::PENCIL, 1662, 240, 0, 0},
        {Strategy::PENCIL, 1098, 242, 0.04, 1.0},
        {Strategy::PENCIL, 1742, 243, 0.48, 12.0},
    };
    for (const Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
        for (const Strategy::Type strategy : {Strategy::SCALLOP, Strategy::PENCIL}) {
            PageHarness h(strategy, unit);
            for (const Case& c : cases) {
                if (c.strategy == strategy) {
                    SCOPED_TRACE(testing::Message() << c.field << " unit " << unit);
                    EXPECT_EQ(h.field(c.field).pickTarget, c.target);
                    EXPECT_EQ(h.field(c.field).defaultValue, unit == UNIT_INCHES ? c.inches : c.millimetres);
                }
            }
        }
    }
}

// Automatic smoothing, boundaries, the number of stepovers and the spiral
// each hold their own controls.
TEST_F(ScallopAndPencilPagesTest, ScallopSwitchesEnableTheirControls) {
    const std::vector<int32_t> dependent = {1673, 1085, 1099, 1523};
    struct Case {
        bool automaticSmoothing, boundaries, stepovers, spiral;
        std::set<int32_t> enabled;
    };
    const Case cases[] = {
        {false, false, false, false, {1673, 1523}},
        {true, false, false, false, {1523}},
        {false, true, false, false, {1673, 1085, 1523}},
        {false, false, true, false, {1673, 1099, 1523}},
        {false, false, false, true, {1673}},
        {true, true, true, true, {1085, 1099}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.automaticSmoothing << c.boundaries << c.stepovers << c.spiral);
        Parameters set = pageSet(Strategy::SCALLOP);
        set.set(ID::AUTOMATIC_SMOOTHING, c.automaticSmoothing);
        set.set(ID::SHALLOW, c.boundaries);
        set.set(ID::NUMBER_OF_STEPOVERS_ENABLED, c.stepovers);
        set.set(ID::SPIRAL, c.spiral);
        set.set(ID::SMOOTHING_VALUE, 0.3);
        PageHarness h(set);
        expectEnabled(h, dependent, c.enabled);
        EXPECT_EQ(h.text(1673), u"0.3");  // disabled, it keeps its value
    }
    PageHarness h(pageSet(Strategy::SCALLOP));
    EXPECT_EQ(h.items(1034), (std::vector<std::u16string>{u"Clockwise", u"Counter-clockwise", u"Both ways",
                                                          u"Down milling", u"Up milling"}));
    for (const int32_t direction : {4, 2, 3, 0}) {
        ASSERT_TRUE(h.choose(1034, direction));
        EXPECT_EQ(h.integer(ID::DIRECTION), direction);
        expectEnabled(h, {1662, 1261}, direction >= 3 ? std::set<int32_t>{1662, 1261} : std::set<int32_t>{});
    }
    ASSERT_TRUE(h.click(1773));
    ASSERT_TRUE(h.enter(1099, u"2.7"));
    EXPECT_EQ(h.integer(ID::FINISHING_NUMBER_OF_STEPS), 2);
}

// With a tool of diameter D = 10 the reference diameter R, the stepover s
// and the number of stepovers n keep R = D + 2 n s (n truncated); a change
// of R or s of no more than 1e-8 is none.
TEST_F(ScallopAndPencilPagesTest, PencilKeepsReferenceStepoverAndStepoversConsistent) {
    struct Case {
        const char* name;
        double stepover, reference;
        int32_t stepovers;
        int32_t field;
        std::u16string entry;
        double expectedStepover, expectedReference;
        int32_t expectedStepovers;
    };
    const Case cases[] = {
        {"two stepovers", 1, 0, 0, 1086, u"2", 1, 14, 2},
        {"a reference a little smaller", 1, 14, 2, 1742, u"13.9", 1, 13.9, 1},
        {"no stepovers", 1, 14, 2, 1086, u"0", 1, 0, 0},
        {"a reference smaller than the tool", 1, 14, 2, 1742, u"8", 1, 8, 0},
        {"a finer stepover", 1, 14, 2, 1046, u"0.5", 0.5, 14, 4},
        {"no stepover", 1, 14, 2, 1046, u"0", 0, 14, 0},
        {"the same stepovers again", 1, 20, 2, 1086, u"2", 1, 20, 2},
        {"a reference changed by 1e-9", 1, 20, 2, 1742, u"20.000000001", 1, 20.000000001, 2},
        {"a stepover changed by 1e-9", 1, 20, 2, 1046, u"1.000000001", 1.000000001, 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parameters set = pageSet(Strategy::PENCIL);
        set.set(ID::STEPOVER_FULL_PART, false);
        set.set(ID::STEPOVER_CORNER_CUTTING_MODE, 0);
        set.set(ID::STEPOVER, c.stepover);
        set.set(ID::STEPOVER_REFERENCE_TOOL, c.reference);
        set.set(ID::STEPOVER_NUMBER_OF_STEPOVERS, c.stepovers);
        PageHarness h(set);
        ASSERT_TRUE(h.enter(c.field, c.entry));
        EXPECT_NEAR(h.real(ID::STEPOVER), c.expectedStepover, 1e-8);
        EXPECT_NEAR(h.real(ID::STEPOVER_REFERENCE_TOOL), c.expectedReference, 1e-8);
        EXPECT_EQ(h.integer(ID::STEPOVER_NUMBER_OF_STEPOVERS), c.expectedStepovers);
        EXPECT_EQ(h.text(1742), toText(h.real(ID::STEPOVER_REFERENCE_TOOL)));
        EXPECT_EQ(h.text(1086), toText(static_cast<double>(c.expectedStepovers)));
    }
}

// Full part (f), the corner mode (c) and the steep cutting mode (m): which
// offset and steep-area controls each combination leaves enabled.
TEST_F(ScallopAndPencilPagesTest, PencilModesEnableTheirControls) {
    const std::vector<int32_t> dependent = {1086, 1522, 1748, 1659, 1630, 1628, 1629,
                                            1742, 1085, 1226, 1098, 1654, 1097, 1035};
    const std::set<int32_t> offsets = {1086, 1522, 1659, 1630, 1628, 1629, 1742, 1085, 1226};
    const std::set<int32_t> steep = {1098, 1654, 1097, 1035};
    const auto with = [](std::set<int32_t> a, const std::set<int32_t>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    struct Case {
        bool fullPart;
        int32_t corner, steepMode;
        std::set<int32_t> enabled;
    };
    const Case cases[] = {
        {false, 0, 0, offsets},
        {false, 1, 1, with(offsets, steep)},
        {false, 2, 0, {1748, 1659, 1630, 1628, 1629, 1742}},
        {false, 2, 3, with({1748, 1659, 1630, 1628, 1629, 1742}, steep)},
        {true, 0, 2, {1085, 1226}},
        // A stored full part with blend: neither the switch nor the corner modes can be changed.
        {true, 2, 1, {1748}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fullPart << " " << c.corner << " " << c.steepMode);
        Parameters set = pageSet(Strategy::PENCIL);
        set.set(ID::STEPOVER_FULL_PART, c.fullPart);
        set.set(ID::STEPOVER_CORNER_CUTTING_MODE, c.corner);
        set.set(ID::STEEP_AREAS_SLOPE_CUTTING_MODE, c.steepMode);
        PageHarness h(set);
        expectEnabled(h, dependent, c.enabled);
    }
}

// The steep passes are spaced by a stepover, or by the load on the tool in
// the constant-cut modes; the radio buttons store the corner mode, and
// every refresh leaves the offsets unlimited.
TEST_F(ScallopAndPencilPagesTest, PencilWordsItsSteepSpacingAndStoresItsModes) {
    Parameters set = pageSet(Strategy::PENCIL);
    set.set(ID::STEPOVER_FULL_PART, false);
    set.set(ID::LIMIT_STEPOVERS, true);
    PageHarness h(set);
    EXPECT_FALSE(h.flag(ID::LIMIT_STEPOVERS));
    const std::u16string spacing[] = {u"Stepover", u"Stepover", u"Optimal load", u"Stepover",
                                      u"Optimal load"};
    for (const int32_t mode : {2, 0, 4, 1, 3}) {
        ASSERT_TRUE(h.choose(1659, mode));
        EXPECT_EQ(h.integer(ID::STEEP_AREAS_SLOPE_CUTTING_MODE), mode);
        EXPECT_EQ(h.text(1164), spacing[mode]) << mode;
    }
    struct Radio {
        int32_t button, mode;
    };
    for (const Radio r : {Radio{1628, 1}, Radio{1629, 2}, Radio{1630, 0}}) {
        ASSERT_TRUE(h.click(r.button));
        EXPECT_EQ(h.integer(ID::STEPOVER_CORNER_CUTTING_MODE), r.mode);
    }
    h.set().set(ID::LIMIT_STEPOVERS, true);
    h.refresh();
    EXPECT_FALSE(h.flag(ID::LIMIT_STEPOVERS));
}

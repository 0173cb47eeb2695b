// What every strategy page shares, one test per behaviour over a table of
// the pages that take part (a row per page and pair of controls): the axial
// stock that follows the radial one, percent pairs, ordered pairs, the
// tolerance notice, controls shown only in beta mode, spins that commit, the
// read-only sheet that neither lets the user change nor changes anything
// itself, tooltips, the texts each page registers, a damaged set, and the
// pick targets the pages hand out.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/locale/Message.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/TemplateCheck.h"
#include "qor/Options.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/engine/StrategyPage.h"
#include "qor/ui/pages/engine/StrategyPages.h"
#include "qor/ui/sheet/PickTargets.h"
#include "standins/mastercam/SessionControl.h"

namespace ui = platform::ui;

namespace {

using ID = ParameterID;

class StrategyPageBehavioursTest : public StrategyPageTest {};

// The built-in defaults of the strategy in millimetres, a 10 mm tool and
// the switches given.
Parameters behaviourSet(Strategy::Type strategy, std::initializer_list<std::pair<ID, bool>> switches = {}) {
    Parameters set(strategy, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    for (const auto& [id, on] : switches) {
        set.set(id, on);
    }
    return set;
}

int32_t spinOf(const PageSpec& spec, int32_t field) { return findField(spec, field)->spin; }

}  // namespace

TEST_F(StrategyPageBehavioursTest, AnAxialStockFollowsTheRadialOneWhileItsSwitchIsOff) {
    struct Row {
        Strategy::Type strategy;
        int32_t check, radial, axial;
        ID on, radialStock, axialStock;
    };
    const Row rows[] = {
        {Strategy::CONTOUR, 1088, 1082, 1083, ID::VERTICAL_STOCK_TO_LEAVE_ENABLED,
         ID::HORIZONTAL_STOCK_TO_LEAVE, ID::VERTICAL_STOCK_TO_LEAVE},
        {Strategy::CONTOUR, 1731, 1727, 1729, ID::VERTICAL_STOCK_TO_LEAVE_CHECK_ENABLED,
         ID::HORIZONTAL_STOCK_TO_LEAVE_CHECK, ID::VERTICAL_STOCK_TO_LEAVE_CHECK},
        {Strategy::PARALLEL, 1088, 1082, 1083, ID::VERTICAL_STOCK_TO_LEAVE_ENABLED,
         ID::HORIZONTAL_STOCK_TO_LEAVE, ID::VERTICAL_STOCK_TO_LEAVE},
        {Strategy::PARALLEL_ROUGHING, 1731, 1727, 1729, ID::VERTICAL_STOCK_TO_LEAVE_CHECK_ENABLED,
         ID::HORIZONTAL_STOCK_TO_LEAVE_CHECK, ID::VERTICAL_STOCK_TO_LEAVE_CHECK},
        {Strategy::RADIAL, 1088, 1082, 1083, ID::VERTICAL_STOCK_TO_LEAVE_ENABLED,
         ID::HORIZONTAL_STOCK_TO_LEAVE, ID::VERTICAL_STOCK_TO_LEAVE},
        {Strategy::SPIRAL, 1731, 1727, 1729, ID::VERTICAL_STOCK_TO_LEAVE_CHECK_ENABLED,
         ID::HORIZONTAL_STOCK_TO_LEAVE_CHECK, ID::VERTICAL_STOCK_TO_LEAVE_CHECK},
        {Strategy::PROJECT, 1088, 1082, 1083, ID::VERTICAL_STOCK_TO_LEAVE_ENABLED,
         ID::HORIZONTAL_STOCK_TO_LEAVE, ID::VERTICAL_STOCK_TO_LEAVE},
        {Strategy::POCKET, 1088, 1082, 1083, ID::VERTICAL_STOCK_TO_LEAVE_ENABLED,
         ID::HORIZONTAL_STOCK_TO_LEAVE, ID::VERTICAL_STOCK_TO_LEAVE},
        {Strategy::POCKET, 1731, 1727, 1729, ID::VERTICAL_STOCK_TO_LEAVE_CHECK_ENABLED,
         ID::HORIZONTAL_STOCK_TO_LEAVE_CHECK, ID::VERTICAL_STOCK_TO_LEAVE_CHECK},
        {Strategy::HORIZONTAL_CLEARING, 1088, 1082, 1083, ID::VERTICAL_STOCK_TO_LEAVE_ENABLED,
         ID::HORIZONTAL_STOCK_TO_LEAVE, ID::VERTICAL_STOCK_TO_LEAVE},
        {Strategy::ADAPTIVE_CLEARING, 1731, 1727, 1729, ID::VERTICAL_STOCK_TO_LEAVE_CHECK_ENABLED,
         ID::HORIZONTAL_STOCK_TO_LEAVE_CHECK, ID::VERTICAL_STOCK_TO_LEAVE_CHECK},
        {Strategy::SWARF, 1088, 1082, 1083, ID::VERTICAL_STOCK_TO_LEAVE_ENABLED,
         ID::HORIZONTAL_STOCK_TO_LEAVE, ID::VERTICAL_STOCK_TO_LEAVE},
        {Strategy::SWARF, 1731, 1727, 1729, ID::VERTICAL_STOCK_TO_LEAVE_CHECK_ENABLED,
         ID::HORIZONTAL_STOCK_TO_LEAVE_CHECK, ID::VERTICAL_STOCK_TO_LEAVE_CHECK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.check);
        PageHarness h(behaviourSet(row.strategy, {{row.on, false}}));
        const int32_t spin = spinOf(h.page().engine().spec(), row.axial);
        ASSERT_TRUE(h.enter(row.radial, u"0.1*2"));
        EXPECT_DOUBLE_EQ(h.real(row.radialStock), 0.2);
        EXPECT_DOUBLE_EQ(h.real(row.axialStock), 0.2);
        EXPECT_EQ(h.text(row.axial), u"0.2");
        EXPECT_FALSE(h.enabled(row.axial));
        EXPECT_FALSE(h.enabled(spin));

        ASSERT_TRUE(h.click(row.check));
        EXPECT_TRUE(h.flag(row.on));
        EXPECT_TRUE(h.enabled(row.axial));
        EXPECT_TRUE(h.enabled(spin));
        ASSERT_TRUE(h.enter(row.axial, u"0.3"));
        EXPECT_DOUBLE_EQ(h.real(row.axialStock), 0.3);
        EXPECT_DOUBLE_EQ(h.real(row.radialStock), 0.2);

        // Off again: the axial stock is the radial one once more, in the set too.
        ASSERT_TRUE(h.click(row.check));
        EXPECT_EQ(h.text(row.axial), u"0.2");
        EXPECT_DOUBLE_EQ(h.real(row.axialStock), 0.2);
    }
}

TEST_F(StrategyPageBehavioursTest, APercentPairKeepsThePercentAndFollowsTheTool) {
    struct Row {
        Strategy::Type strategy;
        int32_t percent, absolute;
        ID percentOf, length;
        std::initializer_list<std::pair<ID, bool>> shown;  // what enables the pair
    };
    const Row rows[] = {
        {Strategy::CONTOUR,
         1628,
         1555,
         ID::STEPOVER_MINIMUM_PERCENT,
         ID::MINIMUM_STEPOVER,
         {{ID::MACHINE_FLAT_AREAS, true}, {ID::SINGLE_PASS_FLAT_AREAS, false}, {ID::SPIRAL, false}}},
        {Strategy::CONTOUR,
         1629,
         1193,
         ID::STEPOVER_MAXIMUM_PERCENT,
         ID::MAXIMUM_STEPOVER,
         {{ID::MACHINE_FLAT_AREAS, true}, {ID::SINGLE_PASS_FLAT_AREAS, false}, {ID::SPIRAL, false}}},
        {Strategy::POCKET, 1628, 1555, ID::STEPOVER_MINIMUM_PERCENT, ID::MINIMUM_STEPOVER, {}},
        {Strategy::HORIZONTAL_CLEARING, 1629, 1193, ID::STEPOVER_MAXIMUM_PERCENT, ID::MAXIMUM_STEPOVER, {}},
        {Strategy::ADAPTIVE_CLEARING, 1413, 1408, ID::LOAD_OPTIMAL, ID::OPTIMAL_LOAD, {}},
        {Strategy::FACING, 1643, 1056, ID::FACING_MAXIMUM_STEPOVER_PERCENT, ID::FINISHING_STEPOVER, {}},
        {Strategy::MORPH, 1629, 1193, ID::STEPOVER_MAXIMUM_PERCENT, ID::MAXIMUM_STEPOVER, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.percent);
        Parameters set = behaviourSet(row.strategy, row.shown);
        set.set(row.percentOf, 20.0);
        PageHarness h(set);
        EXPECT_EQ(h.text(row.absolute), u"2");
        EXPECT_EQ(h.text(row.percent), u"20.0%");

        ASSERT_TRUE(h.enter(row.absolute, u"3"));
        EXPECT_DOUBLE_EQ(h.real(row.percentOf), 30);
        EXPECT_DOUBLE_EQ(h.real(row.length), 3);
        // The focus went on into the percent field, which shows the plain number to edit.
        ASSERT_TRUE(h.focus(row.percent));
        EXPECT_EQ(h.text(row.percent), u"30");
        ASSERT_TRUE(h.leave(row.percent));
        EXPECT_EQ(h.text(row.percent), u"30.0%");
        EXPECT_DOUBLE_EQ(h.real(row.percentOf), 30);
        ASSERT_TRUE(h.enter(row.percent, u"12.345"));
        EXPECT_EQ(h.text(row.percent), u"12.3%");
        ASSERT_TRUE(h.focus(row.percent));
        EXPECT_EQ(h.text(row.percent), u"12.345");
        ASSERT_TRUE(h.leave(row.percent));
        EXPECT_EQ(h.real(row.percentOf), 12.345);  // left untouched: exactly as stored

        // Committed while still focused (before the defaults menu acts), the
        // field keeps a number it can check when it is left.
        ASSERT_TRUE(h.type(row.percent, u"25"));
        ui::clearMessageBoxLog();
        h.rightClick();
        EXPECT_EQ(h.real(row.percentOf), 25);
        EXPECT_EQ(h.text(row.percent), u"25");
        ASSERT_TRUE(h.leave(row.percent));
        EXPECT_EQ(h.text(row.percent), u"25.0%");
        EXPECT_TRUE(ui::messageBoxLog().empty());
        ASSERT_TRUE(h.enter(row.percent, u"12.345"));

        // Another tool: the same percent, a new length.
        h.setToolDiameter(20);
        h.refresh();
        EXPECT_EQ(h.real(row.percentOf), 12.345);
        EXPECT_DOUBLE_EQ(h.real(row.length), 2.469);
        EXPECT_EQ(h.text(row.percent), u"12.3%");
    }
}

// Tabbing through a percent pair is no entry: a percent the plain number
// shown for editing would round stays as stored.
TEST_F(StrategyPageBehavioursTest, TabbingThroughAPercentPairKeepsItsPercent) {
    Parameters set = behaviourSet(Strategy::CONTOUR, {{ID::MACHINE_FLAT_AREAS, true}});
    set.set(ID::STEPOVER_MINIMUM_PERCENT, 0.123456789);
    PageHarness h(set);
    ASSERT_TRUE(h.focus(1628));
    EXPECT_EQ(h.text(1628), u"0.123457");
    ASSERT_TRUE(h.leave(1628));
    EXPECT_EQ(h.real(ID::STEPOVER_MINIMUM_PERCENT), 0.123456789);
    // The very text shown typed again is no entry either; another number is.
    ASSERT_TRUE(h.enter(1628, u"0.123457"));
    EXPECT_EQ(h.real(ID::STEPOVER_MINIMUM_PERCENT), 0.123456789);
    ASSERT_TRUE(h.enter(1628, u"0.5"));
    EXPECT_EQ(h.real(ID::STEPOVER_MINIMUM_PERCENT), 0.5);
    // Nor does passing through its length, which would divide it again.
    set.set(ID::STEPOVER_MINIMUM_PERCENT, 7.0);
    PageHarness length(set);
    ASSERT_TRUE(length.focus(1555));
    ASSERT_TRUE(length.leave(1555));
    EXPECT_EQ(length.real(ID::STEPOVER_MINIMUM_PERCENT), 7.0);
}

// Without a diameter to take a percent of, each half keeps its own value and
// nothing that is no number reaches the set.
TEST_F(StrategyPageBehavioursTest, APercentPairOfAToolWithoutDiameterStoresNoNonFiniteValue) {
    struct Row {
        Strategy::Type strategy;
        int32_t percent, absolute;
        ID percentOf, length;
    };
    const Row rows[] = {
        {Strategy::CONTOUR, 1628, 1555, ID::STEPOVER_MINIMUM_PERCENT, ID::MINIMUM_STEPOVER},
        {Strategy::CONTOUR, 1629, 1193, ID::STEPOVER_MAXIMUM_PERCENT, ID::MAXIMUM_STEPOVER},
        {Strategy::ADAPTIVE_CLEARING, 1413, 1408, ID::LOAD_OPTIMAL, ID::OPTIMAL_LOAD},
        {Strategy::FACING, 1643, 1056, ID::FACING_MAXIMUM_STEPOVER_PERCENT, ID::FINISHING_STEPOVER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.percent);
        Parameters set = behaviourSet(row.strategy, {{ID::MACHINE_FLAT_AREAS, true}});
        set.set(row.percentOf, 20.0);
        set.set(row.length, 1.5);
        set.tool.diameter = 0;
        PageHarness h(set);
        EXPECT_EQ(h.text(row.absolute), u"1.5");
        ASSERT_TRUE(h.enter(row.absolute, u"3"));
        EXPECT_EQ(h.real(row.length), 3);
        EXPECT_EQ(h.real(row.percentOf), 20);
        ASSERT_TRUE(h.focus(row.percent));
        EXPECT_EQ(h.text(row.percent), u"20");
        ASSERT_TRUE(h.enter(row.percent, u"40"));
        EXPECT_EQ(h.real(row.percentOf), 40);
        EXPECT_EQ(h.real(row.length), 3);
        h.refresh();
        EXPECT_TRUE(std::isfinite(h.real(row.length)));
        EXPECT_EQ(h.text(row.absolute), u"3");
        EXPECT_TRUE(StrategyPageTest::reported().empty());
    }
}

// A bound entered past the other one brings the other one along, shown and
// stored, so that the set never holds a crossed range.
TEST_F(StrategyPageBehavioursTest, AnOrderedPairNeverStoresACrossedRange) {
    struct Row {
        Strategy::Type strategy;
        int32_t lower, upper;
        ID from, to;
        std::initializer_list<std::pair<ID, bool>> switches = {};  // what enables the pair
    };
    const Row rows[] = {
        {Strategy::CONTOUR, 1047, 1048, ID::TOOL_CONTACT_CONDITIONS_SLOPE_FROM,
         ID::TOOL_CONTACT_CONDITIONS_SLOPE_TO},
        {Strategy::PARALLEL, 1047, 1048, ID::TOOL_CONTACT_CONDITIONS_SLOPE_FROM,
         ID::TOOL_CONTACT_CONDITIONS_SLOPE_TO},
        {Strategy::PROJECT, 1047, 1048, ID::TOOL_CONTACT_CONDITIONS_SLOPE_FROM,
         ID::TOOL_CONTACT_CONDITIONS_SLOPE_TO},
        {Strategy::SPIRAL,
         1052,
         1053,
         ID::RADIUS_RANGE_INNER,
         ID::RADIUS_RANGE_OUTER,
         {{ID::USE_OUTER_RADIUS, true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lower);
        Parameters set = behaviourSet(row.strategy, row.switches);
        set.set(row.from, 0.0);
        set.set(row.to, 45.0);
        PageHarness h(set);
        ASSERT_TRUE(h.enter(row.lower, u"60"));
        EXPECT_EQ(h.real(row.from), 60);
        EXPECT_EQ(h.text(row.upper), u"60");
        EXPECT_EQ(h.real(row.to), 60);

        ASSERT_TRUE(h.enter(row.upper, u"30"));
        EXPECT_EQ(h.real(row.to), 30);
        EXPECT_EQ(h.text(row.lower), u"30");
        EXPECT_EQ(h.real(row.from), 30);

        // Inside the range nothing else moves.
        ASSERT_TRUE(h.enter(row.lower, u"10"));
        EXPECT_EQ(h.real(row.to), 30);
        EXPECT_EQ(h.text(row.upper), u"30");
    }
}

TEST_F(StrategyPageBehavioursTest, ATolerancePassedOnTellsTheSheetAndARefusedOneDoesNot) {
    struct Row {
        Strategy::Type strategy;
        int32_t tolerance;
    };
    const Row rows[] = {{Strategy::CONTOUR, 1044},
                        {Strategy::PARALLEL, 1044},
                        {Strategy::PARALLEL_ROUGHING, 1044},
                        {Strategy::RADIAL, 1044},
                        {Strategy::SPIRAL, 1044},
                        {Strategy::PROJECT, 1044},
                        {Strategy::POCKET, 1044},
                        {Strategy::HORIZONTAL_CLEARING, 1044},
                        {Strategy::ADAPTIVE_CLEARING, 1044},
                        {Strategy::FACING, 1044},
                        {Strategy::MORPH, 1044},
                        {Strategy::SWARF, 1044}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tolerance);
        CountingPageClass toolpath(PageClass::TOOLPATH);
        PageHarness h(behaviourSet(row.strategy));
        ASSERT_NE(toolpath.page(), nullptr);
        ASSERT_TRUE(h.enter(row.tolerance, u"0.02"));
        EXPECT_EQ(h.real(ID::TOLERANCE), 0.02);
        EXPECT_EQ(toolpath.page()->toleranceNotices, 1);

        ui::clearMessageBoxLog();
        ASSERT_TRUE(h.enter(row.tolerance, u"0"));
        ASSERT_EQ(ui::messageBoxLog().size(), 1u);
        EXPECT_EQ(ui::messageBoxLog()[0].text, u"The value must be positive.");
        EXPECT_EQ(ui::getDlgCtrlId(ui::getFocus()), row.tolerance);  // back in the field
        EXPECT_EQ(h.real(ID::TOLERANCE), 0.02);
        EXPECT_EQ(toolpath.page()->toleranceNotices, 1);
    }
}

TEST_F(StrategyPageBehavioursTest, BetaControlsShowOnlyInBetaMode) {
    struct Row {
        Strategy::Type strategy;
        int32_t control;
    };
    const Row rows[] = {{Strategy::CONTOUR, 1649},
                        {Strategy::POCKET, 1630},
                        {Strategy::POCKET, 1649},
                        {Strategy::HORIZONTAL_CLEARING, 1649},
                        {Strategy::ADAPTIVE_CLEARING, 1649}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        PageHarness h(behaviourSet(row.strategy));
        EXPECT_FALSE(h.visible(row.control));
        Options::options().setBetaMode(true);
        h.refresh();
        EXPECT_TRUE(h.visible(row.control));
        Options::options().setBetaMode(false);
        h.refresh();
        EXPECT_FALSE(h.visible(row.control));
    }
}

// A step of a spin is a value like a typed one: stored at once when the
// field would take it, left for the field's own check when not.
TEST_F(StrategyPageBehavioursTest, ASpinStepIsStoredWhenTheFieldWouldTakeIt) {
    struct Row {
        Strategy::Type strategy;
        int32_t field;
        ID parameter;
        double start, up;
        std::u16string downText;  // three steps down from `up`
        double down;              // what is stored then
    };
    const Row rows[] = {
        // 0 is no tolerance: the last step is shown, not stored.
        {Strategy::CONTOUR, 1044, ID::TOLERANCE, 0.01, 0.02, u"0.00", 0.01},
        {Strategy::CONTOUR, 1082, ID::HORIZONTAL_STOCK_TO_LEAVE, 0.5, 0.6, u"0.3", 0.3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        Parameters set = behaviourSet(row.strategy);
        set.set(row.parameter, row.start);
        PageHarness h(set);
        const int32_t spin = spinOf(h.page().engine().spec(), row.field);
        ASSERT_TRUE(h.spinUp(spin));
        EXPECT_EQ(h.real(row.parameter), row.up);
        for (int n = 0; n < 3; ++n) {
            ASSERT_TRUE(h.spinDown(spin));
        }
        EXPECT_EQ(h.text(row.field), row.downText);
        EXPECT_EQ(h.real(row.parameter), row.down);
    }
}

// Every page opens in both units and all three modes; whatever its rules
// say, a read-only sheet disables every check box, combo and spin and makes
// every field read-only, but still enabled so that its text can be copied.
TEST_F(StrategyPageBehavioursTest, EveryPageOpensInEachUnitAndModeAndAReadOnlySheetTakesNoInput) {
    for (const PageSpec* spec : registeredPageSpecs()) {
        const Strategy::Type strategy = strategyShowing(spec->pageClass);
        for (const Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
            for (const int32_t mode : {PageHarness::EDIT, PageHarness::VIEW, PageHarness::GENERATION}) {
                SCOPED_TRACE(testing::Message() << "strategy " << static_cast<int>(strategy) << " unit "
                                                << unit << " mode " << mode);
                PageHarness h(strategy, unit, mode, spec->pageClass);
                ASSERT_NE(h.page().m_hWnd, nullptr);
                const bool locked = mode != PageHarness::EDIT;
                for (const FieldSpec& field : spec->fields) {
                    EXPECT_EQ(h.readOnly(field.control), locked) << field.control;
                    if (locked && field.spin != 0) {
                        EXPECT_FALSE(h.enabled(field.spin)) << field.spin;
                    }
                }
                if (locked) {
                    for (const CheckSpec& check : spec->checks) {
                        EXPECT_FALSE(h.enabled(check.control)) << check.control;
                    }
                    for (const ComboSpec& combo : spec->combos) {
                        EXPECT_FALSE(h.enabled(combo.control)) << combo.control;
                    }
                    if (spec->toleranceField != 0) {
                        EXPECT_TRUE(h.enabled(spec->toleranceField));
                    }
                }
                EXPECT_EQ(StrategyPageTest::reported(), std::vector<std::u16string>{});
            }
        }
    }
}

// Showing a set in a read-only sheet computes what an editable page would
// store (the axial stock from the radial one, the direction's second
// parameter) and shows it, but stores nothing.
TEST_F(StrategyPageBehavioursTest, ARefreshInAReadOnlySheetStoresNothing) {
    struct Row {
        Strategy::Type strategy;
        void (*prepare)(Parameters& set);
        int32_t shown;
        std::u16string text;
    };
    const Row rows[] = {
        {Strategy::CONTOUR,
         [](Parameters& set) {
             set.set(ID::VERTICAL_STOCK_TO_LEAVE_ENABLED, false);
             set.set(ID::HORIZONTAL_STOCK_TO_LEAVE, 0.25);
             set.set(ID::VERTICAL_STOCK_TO_LEAVE, 0.7);
             set.set(ID::DIRECTION, 2);
             set.set(ID::LINKING_DIRECTION, 0);
         },
         1083, u"0.25"},
        // The offsets' limit that every editable refresh switches off.
        {Strategy::PENCIL,
         [](Parameters& set) {
             set.set(ID::LIMIT_STEPOVERS, true);
             set.set(ID::VERTICAL_STOCK_TO_LEAVE_CHECK_ENABLED, false);
             set.set(ID::HORIZONTAL_STOCK_TO_LEAVE_CHECK, 0.5);
             set.set(ID::VERTICAL_STOCK_TO_LEAVE_CHECK, 0.1);
         },
         1729, u"0.5"},
        // The spiral and the order by depth, which exclude each other.
        {Strategy::HYBRID,
         [](Parameters& set) {
             set.set(ID::SPIRAL, true);
             set.set(ID::ORDER_BY_DEPTH, true);
             set.set(ID::SHALLOW_STRATEGY, 3);
             set.set(ID::SHALLOW_DIRECTION, 3);
         },
         1037, u"Automatic"},
        {Strategy::ADAPTIVE_CLEARING,
         [](Parameters& set) {
             set.set(ID::VERTICAL_STOCK_TO_LEAVE_ENABLED, false);
             set.set(ID::HORIZONTAL_STOCK_TO_LEAVE, 0.25);
             set.set(ID::VERTICAL_STOCK_TO_LEAVE, 0.7);
             set.set(ID::LOAD_OPTIMAL, 30.0);
             set.set(ID::OPTIMAL_LOAD, 7.0);
         },
         1408, u"3"},
        {Strategy::SWARF,
         [](Parameters& set) {
             set.set(ID::VERTICAL_STOCK_TO_LEAVE_CHECK_ENABLED, false);
             set.set(ID::HORIZONTAL_STOCK_TO_LEAVE_CHECK, 0.25);
             set.set(ID::VERTICAL_STOCK_TO_LEAVE_CHECK, 0.7);
         },
         1729, u"0.25"},
    };
    for (const Row& row : rows) {
        Parameters set = behaviourSet(row.strategy);
        row.prepare(set);
        for (const int32_t mode : {PageHarness::VIEW, PageHarness::GENERATION}) {
            SCOPED_TRACE(mode);
            PageHarness h(set, mode);
            EXPECT_EQ(h.text(row.shown), row.text);
            h.refresh();
            EXPECT_EQ(static_cast<const ParameterContainer&>(h.set()).getEntries(),
                      static_cast<const ParameterContainer&>(set).getEntries());
        }
        // An editable page stores it.
        PageHarness editable(set);
        EXPECT_NE(static_cast<const ParameterContainer&>(editable.set()).getEntries(),
                  static_cast<const ParameterContainer&>(set).getEntries());
    }
}

TEST_F(StrategyPageBehavioursTest, TooltipsAnswerForAFieldAndItsSpinUnlessSwitchedOff) {
    struct Row {
        Strategy::Type strategy;
        int32_t field, spin;
        const char* text;
    };
    const Row rows[] = {
        {Strategy::CONTOUR, 1097, 1093,
         "The stepdown is the maximum vertical distance between two cutting levels."},
        {Strategy::SWARF, 1406, 1407,
         "The specifies the maximum stepdown for spiral cutting mode or between passes."},
    };
    for (const Row& row : rows) {
        PageHarness h(behaviourSet(row.strategy));
        const std::u16string expected(row.text, row.text + std::char_traits<char>::length(row.text));
        EXPECT_EQ(h.toolTip(row.field), expected);
        EXPECT_EQ(h.toolTip(row.spin), expected);
        Options::options().set(&Options::Values::showToolTips, false);
        EXPECT_EQ(h.toolTip(row.field).value_or(u""), u"");
        EXPECT_EQ(h.toolTip(row.spin).value_or(u""), u"");
        Options::options().set(&Options::Values::showToolTips, true);
    }
}

// Every text of a page is registered once the page opened (a tooltip's once
// it was asked for), also those of controls its template lacks; the
// template holds every control the table binds (and keeps the rules of
// templates for them) or gives a tooltip, and every text's control too
// unless the table says the text is only registered.
TEST_F(StrategyPageBehavioursTest, EveryTextIsRegisteredAndEveryControlIsInTheTemplate) {
    for (const PageSpec* spec : registeredPageSpecs()) {
        SCOPED_TRACE(static_cast<int>(spec->pageClass));
        EXPECT_EQ(checkPageSpec(*spec), std::vector<std::string>{});
        PageHarness h(strategyShowing(spec->pageClass), UNIT_MILLIMETERS, PageHarness::EDIT, spec->pageClass);
        std::vector<std::span<const ToolTipSpec>> tips = {spec->toolTips};
        tips.insert(tips.end(), spec->sharedToolTips.begin(), spec->sharedToolTips.end());
        for (const std::span<const ToolTipSpec> group : tips) {
            for (const ToolTipSpec& tip : group) {
                for (const int32_t control : tip.controls) {
                    EXPECT_NE(h.page().GetDlgItem(control), nullptr) << control;
                    EXPECT_NE(h.page().getToolTipText(control), std::nullopt) << control;
                }
            }
        }
        for (const Message* message : pageMessages(*spec)) {
            EXPECT_NE(message->getStoredId(), 0u) << message->getText();
        }
        ui::DialogTemplate dialogTemplate;
        ASSERT_TRUE(ui::findDialogTemplate(ui::ResourceName(spec->templateName), dialogTemplate));
        EXPECT_EQ(ui::checkDialogTemplate(dialogTemplate, h.page().CollectBindings()),
                  std::vector<std::string>{});
        for (const int32_t control : boundControls(*spec)) {
            EXPECT_NE(dialogTemplate.findControl(control), nullptr) << control;
        }
        for (const TextSpec& text : spec->texts) {
            EXPECT_EQ(h.page().GetDlgItem(text.control) != nullptr, !text.registeredOnly) << text.control;
        }
    }
}

// A set that lacks a parameter the page shows (a damaged record) is
// reported where the page meets it; the page goes on with the rest.
TEST_F(StrategyPageBehavioursTest, AMissingParameterIsReportedAndThePageGoesOn) {
    struct Row {
        Strategy::Type strategy;
        ID missing;
        int32_t missingField;
        int32_t otherField;
        ID other;
    };
    const Row rows[] = {{Strategy::CONTOUR, ID::TOLERANCE, 1044, 1097, ID::STEPDOWN}};
    for (const Row& row : rows) {
        Parameters set = behaviourSet(row.strategy);
        set.erase(row.missing);
        PageHarness h(set);
        ASSERT_FALSE(StrategyPageTest::reported().empty());
        EXPECT_EQ(StrategyPageTest::reported()[0], u"invalid map<K, T> key");
        const size_t reports = StrategyPageTest::reported().size();
        // The field shows nothing: it takes an entry, which goes nowhere.
        ASSERT_TRUE(h.enter(row.missingField, u"0.5"));
        EXPECT_EQ(StrategyPageTest::reported().size(), reports + 1);
        EXPECT_FALSE(h.set().contains(row.missing));
        ASSERT_TRUE(h.enter(row.otherField, u"2.5"));
        EXPECT_EQ(h.real(row.other), 2.5);
    }
}

// Every pick target a page's field hands out stores into that field's own
// parameter and refreshes that page, by the sheet's table of targets; and a
// letter typed into such a field brings the value picked in the graphics
// into it.
TEST_F(StrategyPageBehavioursTest, EveryPickTargetAPageHandsOutStoresItsFieldAndRefreshesItsPage) {
    for (const PagePickTarget& target : pagePickTargets()) {
        SCOPED_TRACE(target.target);
        const PickTarget* row = findPickTarget(target.target);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->store, target.integer ? PickStore::INTEGER : PickStore::REAL);
        EXPECT_EQ(row->parameter, target.parameter);
        EXPECT_TRUE(isRefreshedBy(row->pages, target.page));
    }
    mastercam::control::setMainFrame(true);
    for (const PageSpec* spec : registeredPageSpecs()) {
        for (const FieldSpec& field : spec->fields) {
            if (field.pickTarget == NO_PICK_TARGET) {
                continue;
            }
            SCOPED_TRACE(field.control);
            PageHarness h(strategyShowing(spec->pageClass), UNIT_MILLIMETERS);
            if (!h.enabled(field.control)) {
                continue;  // a field its rules disable takes no entry
            }
            mastercam::control::queuePick(std::array<double, 3>{2.25, 7, 9});
            ASSERT_TRUE(h.enter(field.control, u"x"));
            if (field.kind == FieldKind::INTEGER || field.kind == FieldKind::ORDINAL) {
                EXPECT_EQ(h.integer(field.parameter), 2);  // truncated toward zero
                EXPECT_EQ(h.text(field.control), u"2");
            } else {
                EXPECT_EQ(h.real(field.parameter), 2.25);
                EXPECT_EQ(h.text(field.control), u"2.25");
            }
        }
    }
}

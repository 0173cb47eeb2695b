// The hybrid page's own rules: the shallow strategy's change with its
// methods and directions, the spiral and the order by depth that exclude
// each other, what the shallow strategy and method show, the pencil passes'
// controls, and the lists of values in the locale's order.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "qor/Options.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/engine/StrategyPage.h"

namespace {

using ID = ParameterID;

class HybridPropertyPageTest : public StrategyPageTest {};

Parameters hybridSet(int32_t strategy, int32_t method) {
    Parameters set(Strategy::HYBRID, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    set.set(ID::SHALLOW_STRATEGY, strategy);
    set.set(ID::SHALLOW_METHOD, method);
    return set;
}

}  // namespace

// From scallop with "Automatic" to parallel: the direction parallel lacks
// becomes "Both ways" and is stored; the method keeps its value and changes
// its words; and back.
TEST_F(HybridPropertyPageTest, ChangingTheShallowStrategyRefillsItsMethodsAndDirections) {
    Parameters set = hybridSet(Strategy::SCALLOP, 1);
    set.set(ID::SHALLOW_DIRECTION, 3);
    PageHarness h(set);
    EXPECT_EQ(h.items(1037),
              (std::vector<std::u16string>{u"One Way", u"Other Way", u"Both ways", u"Automatic"}));
    EXPECT_EQ(h.selection(1037), 3);
    EXPECT_EQ(h.items(1036), (std::vector<std::u16string>{u"Closed", u"Trim"}));
    EXPECT_FALSE(h.enabled(1750));  // "Automatic" orders the passes itself

    ASSERT_TRUE(h.choose(1035, 1));
    EXPECT_EQ(h.integer(ID::SHALLOW_STRATEGY), Strategy::PARALLEL);
    EXPECT_EQ(h.items(1037), (std::vector<std::u16string>{u"One Way", u"Other Way", u"Both ways"}));
    EXPECT_EQ(h.selection(1037), 2);
    EXPECT_EQ(h.integer(ID::SHALLOW_DIRECTION), 2);
    EXPECT_EQ(h.items(1036), (std::vector<std::u16string>{u"Automatic Direction", u"Fixed Direction"}));
    EXPECT_EQ(h.text(1036), u"Fixed Direction");
    EXPECT_EQ(h.integer(ID::SHALLOW_METHOD), 1);

    ASSERT_TRUE(h.choose(1035, 0));
    EXPECT_EQ(h.integer(ID::SHALLOW_STRATEGY), Strategy::SCALLOP);
    EXPECT_EQ(h.text(1036), u"Trim");
    EXPECT_EQ(h.selection(1037), 2);
    EXPECT_EQ(h.items(1037).size(), 4u);

    // A strategy the list does not know is shown as none and kept.
    PageHarness unknown(hybridSet(7, 0));
    EXPECT_EQ(unknown.selection(1035), -1);
    EXPECT_EQ(unknown.integer(ID::SHALLOW_STRATEGY), 7);
}

// A refresh that moves the shallow strategy behind the page (a reset, a
// pick) fills the directions for it before showing the stored one.
TEST_F(HybridPropertyPageTest, ARefreshFillsTheDirectionsBeforeShowingTheStoredOne) {
    PageHarness h(hybridSet(Strategy::PARALLEL, 0));
    EXPECT_EQ(h.items(1037).size(), 3u);
    h.set().set(ID::SHALLOW_STRATEGY, static_cast<int32_t>(Strategy::SCALLOP));
    h.set().set(ID::SHALLOW_DIRECTION, 3);
    h.refresh();
    EXPECT_EQ(h.items(1037).size(), 4u);
    EXPECT_EQ(h.selection(1037), 3);
    EXPECT_EQ(h.integer(ID::SHALLOW_DIRECTION), 3);
}

// A set with both opens with the spiral kept and the order by depth off;
// ticking either one unticks, stores off and disables the other.
TEST_F(HybridPropertyPageTest, TheSpiralAndTheOrderByDepthExcludeEachOther) {
    Parameters set = hybridSet(Strategy::SCALLOP, 0);
    set.set(ID::SPIRAL, true);
    set.set(ID::ORDER_BY_DEPTH, true);
    PageHarness h(set);
    EXPECT_TRUE(h.flag(ID::SPIRAL));
    EXPECT_FALSE(h.flag(ID::ORDER_BY_DEPTH));
    EXPECT_FALSE(h.checked(1523));
    EXPECT_FALSE(h.enabled(1523));
    EXPECT_TRUE(h.enabled(1522));

    ASSERT_TRUE(h.click(1522));  // the spiral off: the order by depth may be chosen
    EXPECT_FALSE(h.flag(ID::SPIRAL));
    EXPECT_TRUE(h.enabled(1523));
    ASSERT_TRUE(h.click(1523));
    EXPECT_TRUE(h.flag(ID::ORDER_BY_DEPTH));
    EXPECT_FALSE(h.enabled(1522));
    EXPECT_FALSE(h.checked(1522));

    // Shown in a read-only sheet, the set is not changed.
    PageHarness view(set, PageHarness::VIEW);
    EXPECT_TRUE(view.flag(ID::ORDER_BY_DEPTH));
    EXPECT_FALSE(view.checked(1523));
    EXPECT_TRUE(view.checked(1522));
}

// Scallop shows its smoothing and switches, parallel its angles and the
// perpendicular fill; scallop with "Trim" also the shallow angle; scallop's
// closed offsets leave no overlap and no steep-first order.
TEST_F(HybridPropertyPageTest, TheShallowStrategyAndMethodShowTheirControls) {
    const std::vector<int32_t> shownOnly = {1673, 1662, 1633, 1736, 1735, 1739, 1775, 1748, 1750, 1749};
    const std::set<int32_t> scallopOnes = {1673, 1775, 1748, 1750, 1749};
    const std::set<int32_t> parallelOnes = {1662, 1633, 1736, 1735, 1739};
    struct Case {
        int32_t strategy, method;
        std::set<int32_t> shown;
        bool overlap;
    };
    std::set<int32_t> trimmed = scallopOnes;
    trimmed.insert(1662);
    const Case cases[] = {
        {Strategy::SCALLOP, 0, scallopOnes, false},
        {Strategy::SCALLOP, 1, trimmed, true},
        {Strategy::PARALLEL, 0, parallelOnes, true},
        {Strategy::PARALLEL, 1, parallelOnes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strategy << " " << c.method);
        PageHarness h(hybridSet(c.strategy, c.method));
        for (const int32_t control : shownOnly) {
            EXPECT_EQ(h.visible(control), c.shown.contains(control)) << control;
        }
        for (const int32_t control : {1261, 1263, 1012}) {
            EXPECT_EQ(h.enabled(control), c.overlap) << control;
        }
    }
}

// Pencil passes (p), steep areas with pencil (t), the shallow strategy and
// method, and the pencil direction: which pencil controls are enabled.
TEST_F(HybridPropertyPageTest, ThePencilPassesEnableTheirControls) {
    const std::vector<int32_t> controls = {1091, 1085, 1086, 1654, 1038, 1094, 1768};
    struct Case {
        bool pencil, steep;
        int32_t strategy, method, direction;
        std::set<int32_t> enabled;
    };
    const Case cases[] = {
        {false, true, Strategy::SCALLOP, 0, 3, {}},
        {true, false, Strategy::SCALLOP, 0, 3, {1091, 1085, 1086, 1654, 1768}},
        {true, false, Strategy::SCALLOP, 1, 3, {1091, 1085, 1086, 1768}},
        {true, false, Strategy::PARALLEL, 0, 3, {1091, 1085, 1086, 1768}},
        {true, true, Strategy::SCALLOP, 0, 2, {1091, 1038, 1768}},
        {true, true, Strategy::PARALLEL, 1, 3, {1091, 1038, 1094, 1768}},
        {true, true, Strategy::SCALLOP, 0, 4, {1091, 1038, 1094, 1768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.pencil << c.steep << " " << c.strategy << " " << c.method << " " << c.direction);
        Parameters set = hybridSet(c.strategy, c.method);
        set.set(ID::PENCIL_ENABLED, c.pencil);
        set.set(ID::MACHINE_STEEP_WITH_PENCIL, c.steep);
        set.set(ID::PENCIL_DIRECTION, c.direction);
        PageHarness h(set);
        for (const int32_t control : controls) {
            EXPECT_EQ(h.enabled(control), c.enabled.contains(control)) << control;
        }
    }
}

// The pencil direction lists its items in the language's order and stores
// the value of the item chosen, not its position.
TEST_F(HybridPropertyPageTest, ThePencilDirectionStoresTheValueOfTheItemChosen) {
    Parameters set = hybridSet(Strategy::SCALLOP, 0);
    set.set(ID::PENCIL_ENABLED, true);
    set.set(ID::MACHINE_STEEP_WITH_PENCIL, true);
    set.set(ID::PENCIL_DIRECTION, 0);
    PageHarness h(set);
    EXPECT_EQ(h.items(1038),
              (std::vector<std::u16string>{u"Both ways", u"Climb milling", u"Conventional milling",
                                           u"Down milling", u"Up milling"}));
    EXPECT_EQ(h.text(1038), u"Conventional milling");
    ASSERT_TRUE(h.choose(1038, 1));
    EXPECT_EQ(h.integer(ID::PENCIL_DIRECTION), 1);
    ASSERT_TRUE(h.choose(1038, 0));
    EXPECT_EQ(h.integer(ID::PENCIL_DIRECTION), 2);
    // The steep direction stores its position in both direction parameters.
    ASSERT_TRUE(h.choose(1034, 1));
    EXPECT_EQ(h.integer(ID::DIRECTION), 1);
    EXPECT_EQ(h.integer(ID::LINKING_DIRECTION), 1);
}

TEST_F(HybridPropertyPageTest, UndercutsAreOfferedOnlyInBetaMode) {
    for (const bool beta : {false, true}) {
        Options::options().setBetaMode(beta);
        PageHarness h(hybridSet(Strategy::SCALLOP, 0));
        EXPECT_EQ(h.visible(1755), beta);
    }
    Options::options().setBetaMode(false);
}

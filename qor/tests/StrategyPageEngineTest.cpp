// The kinds of control of the page engine that the contour page lacks, on a
// page of their own: a whole number shown in an expression field, a
// whole-number field, radio buttons, a control no rule ever shows, the
// fields of down and up milling, a list of values in the locale's order, a
// list that stands for a switch, a label a rule words; and the direction
// list the pages share.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "base/Diagnostics.h"
#include "base/TextConversion.h"
#include "base/locale/Message.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/tables/DirectionItems.h"
#include "qor/ui/pages/engine/StrategyPage.h"

namespace ui = platform::ui;

namespace {

using ID = ParameterID;

const FieldSpec ENGINE_TEST_FIELDS[] = {
    {.control = 1057,
     .spin = 1058,
     .parameter = ID::FINISHING_NUMBER_OF_STEPS,
     .kind = FieldKind::INTEGER,
     .constraint = u"(value >= 0)",
     .range = {0, 1000}},
    {.control = 1229,
     .spin = 1230,
     .parameter = ID::NUMBER_OF_STEPDOWNS,
     .kind = FieldKind::ORDINAL,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = {0, 1000}},
    {.control = 1078, .spin = 1079, .parameter = ID::SHALLOW_OVERLAP, .range = LENGTHS},
    {.control = 1662, .spin = 1663, .parameter = ID::SHALLOW_ANGLE, .range = LENGTHS},
};
const Message ENGINE_TEST_DIRECTIONS[] = {"Climb", "Conventional", "Both", "Down", "Up"};
const Message ENGINE_TEST_AXES[] = {"Z", "X", "Y"};
constexpr int32_t ENGINE_TEST_AXIS_VALUES[] = {2, 0, 1};
const Message ENGINE_TEST_FRUITS[] = {"Pear", "apple", "Mango"};
constexpr int32_t ENGINE_TEST_FRUIT_VALUES[] = {7, 1, 4};
const Message ENGINE_TEST_CONNECTIONS[] = {"Straight", "Curved"};
const ComboSpec ENGINE_TEST_COMBOS[] = {
    {.control = 1034, .items = ENGINE_TEST_DIRECTIONS, .parameters = {ID::DIRECTION, ID::DIRECTION}},
    {.control = 1763,
     .items = ENGINE_TEST_AXES,
     .parameters = {ID::ROTARY_AXIS, ID::ROTARY_AXIS},
     .values = ENGINE_TEST_AXIS_VALUES},
    {.control = 1036,
     .items = ENGINE_TEST_FRUITS,
     .parameters = {ID::SHALLOW_METHOD, ID::SHALLOW_METHOD},
     .values = ENGINE_TEST_FRUIT_VALUES,
     .sorted = true},
    {.control = 1352,
     .items = ENGINE_TEST_CONNECTIONS,
     .parameters = {ID::LINKING_CONNECT_USING_CURVE, ID::LINKING_CONNECT_USING_CURVE},
     .flag = true},
};
const CheckSpec ENGINE_TEST_CHECKS[] = {
    {.control = 1226, .parameter = ID::LIMIT_STEPOVERS},
    {.control = 1517, .parameter = ID::TOOLPATH_TYPE, .integer = true, .on = 2, .off = 0},
};
const LabelSpec ENGINE_TEST_LABELS[] = {
    {1164, [](const PageEngine& page) { return page.integer(ID::DIRECTION) == 2; }, "Both", "One"},
};
const RadioGroupSpec ENGINE_TEST_RADIOS[] = {
    {{1630, 1628, 1629}, {0, 1, 2}, ID::STEPOVER_CORNER_CUTTING_MODE}};
const RuleSpec ENGINE_TEST_RULES[] = {
    {RuleSpec::ENABLE, {1229}, [](const PageEngine& page) { return page.flag(ID::LIMIT_STEPOVERS); }},
    {RuleSpec::ENABLE,
     {1628},
     [](const PageEngine& page) { return page.integer(ID::NUMBER_OF_STEPDOWNS) > 0; }},
    {RuleSpec::SHOW, {1078}, [](const PageEngine&) { return false; }},
    {RuleSpec::ENABLE, {1662}, upDownMilling<ID::DIRECTION>},
    {RuleSpec::ENABLE, {1057}, [](const PageEngine&) { return true; }, true},
};
const PageSpec ENGINE_TEST_PAGE{
    .pageClass = PageClass::MORPH,
    .templateName = u"qor.test.engine-page",
    .fields = ENGINE_TEST_FIELDS,
    .checks = ENGINE_TEST_CHECKS,
    .radioGroups = ENGINE_TEST_RADIOS,
    .combos = ENGINE_TEST_COMBOS,
    .rules = ENGINE_TEST_RULES,
    .labels = ENGINE_TEST_LABELS,
};

class EngineTestPage final : public StrategyPage {
public:
    EngineTestPage() : StrategyPage(ENGINE_TEST_PAGE) {}
};

class StrategyPageEngineTest : public StrategyPageTest {
protected:
    void SetUp() override {
        StrategyPageTest::SetUp();
        previous_ = registerPageFactory(
            PageClass::MORPH, [](ParametersPropertySheet&) { return std::make_shared<EngineTestPage>(); });
    }
    void TearDown() override {
        StrategyPageTest::TearDown();
        registerPageFactory(PageClass::MORPH, previous_);
    }

    static Parameters engineSet() {
        Parameters set(Strategy::MORPH, UNIT_MILLIMETERS);
        set.set(ID::FINISHING_NUMBER_OF_STEPS, 3);
        set.set(ID::NUMBER_OF_STEPDOWNS, 2);
        set.set(ID::LIMIT_STEPOVERS, true);
        set.set(ID::STEPOVER_CORNER_CUTTING_MODE, 1);
        set.set(ID::SHALLOW_OVERLAP, 0.5);
        set.set(ID::SHALLOW_ANGLE, 10.0);
        set.set(ID::DIRECTION, 0);
        set.set(ID::ROTARY_AXIS, 1);
        set.set(ID::TOOLPATH_TYPE, 1);
        set.set(ID::SHALLOW_METHOD, 4);
        set.set(ID::LINKING_CONNECT_USING_CURVE, true);
        return set;
    }

private:
    PageFactory previous_;
};

}  // namespace

// A whole number typed as any expression is stored truncated toward zero
// and shown as stored; one beyond the parameter's range is held at its end,
// never wrapped.
TEST_F(StrategyPageEngineTest, AWholeNumberInAnExpressionFieldIsTruncatedAndHeldInRange) {
    PageHarness h(engineSet());
    EXPECT_EQ(h.text(1057), u"3");
    struct Case {
        std::u16string entry;
        int32_t stored;
    };
    const Case cases[] = {
        {u"2.7", 2},
        {u"9/2", 4},
        {u"1e10", std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry.begin(), c.entry.end()));
        ASSERT_TRUE(h.enter(1057, c.entry));
        EXPECT_EQ(h.integer(ID::FINISHING_NUMBER_OF_STEPS), c.stored);
        EXPECT_EQ(h.text(1057), toText(static_cast<double>(c.stored)));
    }
}

// The whole-number field refuses what it cannot hold and stores the rest
// truncated.
TEST_F(StrategyPageEngineTest, AWholeNumberFieldStoresWhatItTakes) {
    PageHarness h(engineSet());
    EXPECT_EQ(h.text(1229), u"2");
    ASSERT_TRUE(h.enter(1229, u"5.9"));
    EXPECT_EQ(h.integer(ID::NUMBER_OF_STEPDOWNS), 5);
    EXPECT_EQ(h.text(1229), u"5");
    ui::clearMessageBoxLog();
    ASSERT_TRUE(h.enter(1229, u"1e12"));
    EXPECT_EQ(ui::messageBoxLog().size(), 1u);
    EXPECT_EQ(h.integer(ID::NUMBER_OF_STEPDOWNS), 5);
    h.type(1229, u"5");  // leaves the sheet quietly
}

TEST_F(StrategyPageEngineTest, RadioButtonsStoreTheirValueAndFollowTheRules) {
    Parameters set = engineSet();
    set.set(ID::STEPOVER_CORNER_CUTTING_MODE, 2);
    PageHarness h(set);
    EXPECT_TRUE(h.checked(1629));
    EXPECT_FALSE(h.checked(1630));
    ASSERT_TRUE(h.click(1630));
    EXPECT_EQ(h.integer(ID::STEPOVER_CORNER_CUTTING_MODE), 0);
    EXPECT_FALSE(h.checked(1629));
    // A rule over another field's value: no stepdowns, no sharp corners.
    EXPECT_TRUE(h.enabled(1628));
    ASSERT_TRUE(h.enter(1229, u"0"));
    EXPECT_FALSE(h.enabled(1628));
    // A check box's rule: the stepdowns only while limited.
    ASSERT_TRUE(h.click(1226));
    EXPECT_FALSE(h.flag(ID::LIMIT_STEPOVERS));
    EXPECT_FALSE(h.enabled(1229));
    EXPECT_FALSE(h.enabled(1230));
}

// A value no button stands for checks none and is kept.
TEST_F(StrategyPageEngineTest, AnUnknownRadioValueChecksNoneAndIsKept) {
    Parameters set = engineSet();
    set.set(ID::STEPOVER_CORNER_CUTTING_MODE, 7);
    PageHarness h(set);
    for (const int32_t button : {1630, 1628, 1629}) {
        EXPECT_FALSE(h.checked(button)) << button;
    }
    h.refresh();
    EXPECT_EQ(h.integer(ID::STEPOVER_CORNER_CUTTING_MODE), 7);
}

// A hidden control takes its spin and label along; what it shows is still
// loaded from the set.
TEST_F(StrategyPageEngineTest, AControlNoRuleShowsStaysHiddenWithItsRow) {
    PageHarness h(engineSet());
    for (const int32_t id : {1077, 1078, 1079}) {
        EXPECT_FALSE(h.visible(id)) << id;
    }
    EXPECT_EQ(h.text(1078), u"0.5");
    EXPECT_TRUE(h.visible(1057));
}

// Down and up milling (3 and 4 of a five-way direction list) enable the
// fields that serve them, their spins with them.
TEST_F(StrategyPageEngineTest, UpAndDownMillingEnableTheirFields) {
    PageHarness h(engineSet());
    for (const int32_t direction : {3, 0, 4, 2, 1}) {
        SCOPED_TRACE(direction);
        ASSERT_TRUE(h.choose(1034, direction));
        EXPECT_EQ(h.integer(ID::DIRECTION), direction);
        const bool upOrDown = direction == 3 || direction == 4;
        EXPECT_EQ(h.enabled(1662), upOrDown);
        EXPECT_EQ(h.enabled(1663), upOrDown);
    }
}

// A combo of values shows the item of the stored value in the given order
// and stores the value of the item chosen; a value no item stands for
// selects none and stays.
TEST_F(StrategyPageEngineTest, AComboOfValuesStoresTheValueAndKeepsOneItLacks) {
    Parameters set = engineSet();
    PageHarness h(set);
    EXPECT_EQ(h.items(1763), (std::vector<std::u16string>{u"Z", u"X", u"Y"}));
    EXPECT_EQ(h.selection(1763), 2);
    ASSERT_TRUE(h.choose(1763, 0));
    EXPECT_EQ(h.integer(ID::ROTARY_AXIS), 2);
    set.set(ID::ROTARY_AXIS, 5);
    PageHarness unknown(set);
    EXPECT_EQ(unknown.selection(1763), -1);
    unknown.refresh();
    EXPECT_EQ(unknown.integer(ID::ROTARY_AXIS), 5);
}

// A check box over an integer is on for its one value alone and stores its
// on and off values, never another.
TEST_F(StrategyPageEngineTest, ACheckBoxOverAnIntegerStoresItsOnAndOffValues) {
    struct Case {
        int32_t stored;
        bool checked;
        int32_t afterClick;
    };
    const Case cases[] = {{2, true, 0}, {1, false, 2}, {0, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Parameters set = engineSet();
        set.set(ID::TOOLPATH_TYPE, c.stored);
        PageHarness h(set);
        EXPECT_EQ(h.checked(1517), c.checked);
        ASSERT_TRUE(h.click(1517));
        EXPECT_EQ(h.integer(ID::TOOLPATH_TYPE), c.afterClick);
        ASSERT_TRUE(h.click(1517));
        EXPECT_EQ(h.integer(ID::TOOLPATH_TYPE), c.checked ? 2 : 0);
    }
}

// A rule may disable its fields in a read-only sheet, where the others stay
// enabled and only read-only.
TEST_F(StrategyPageEngineTest, ARuleMayDisableItsFieldsInAReadOnlySheet) {
    for (const int32_t mode : {PageHarness::EDIT, PageHarness::VIEW}) {
        SCOPED_TRACE(mode);
        PageHarness h(engineSet(), mode);
        const bool locked = mode == PageHarness::VIEW;
        EXPECT_EQ(h.enabled(1057), !locked);
        EXPECT_TRUE(h.enabled(1229));
        EXPECT_EQ(h.readOnly(1229), locked);
    }
}

// The check of a table names each control that does not hold together.
TEST_F(StrategyPageEngineTest, ASpecThatDoesNotHoldTogetherIsNamed) {
    EXPECT_EQ(checkPageSpec(ENGINE_TEST_PAGE), std::vector<std::string>{});
    static const FieldSpec fields[] = {
        {.control = 10, .spin = 11, .parameter = ID::TOLERANCE},
        {.control = 11, .parameter = ID::STEPDOWN},
        {.control = 12, .parameter = ID::STEPOVER_MINIMUM_PERCENT, .kind = FieldKind::PERCENT},
        {.control = 13, .parameter = ID::STEPOVER_MAXIMUM_PERCENT, .kind = FieldKind::PERCENT},
    };
    static const CheckSpec checks[] = {{.control = 20, .parameter = ID::SPIRAL}};
    static const Message items[] = {"A", "B"};
    static constexpr int32_t values[] = {4};
    static const ComboSpec combos[] = {{.control = 50, .items = items, .values = values}};
    static const RadioGroupSpec radios[] = {{{30, 31}, {0}, ID::DIRECTION}};
    static constexpr AxialStockPair axial[] = {{10, 20, 11}};
    static constexpr PercentPair percents[] = {{12, 14}};
    static const RuleSpec rules[] = {
        {RuleSpec::ENABLE, {40}, [](const PageEngine&) { return true; }},
        {RuleSpec::SHOW, {41}, [](const PageEngine&) { return true; }},
        {RuleSpec::SHOW, {10}, nullptr},
    };
    const PageSpec planted{.fields = fields,
                           .checks = checks,
                           .radioGroups = radios,
                           .combos = combos,
                           .axialStock = axial,
                           .percentPairs = percents,
                           .toleranceField = 15,
                           .rules = rules};
    EXPECT_EQ(checkPageSpec(planted), (std::vector<std::string>{
                                          "11 is bound twice",
                                          "20 a radial stock is no field of the table",
                                          "10 an axial stock's switch is no check box of the table",
                                          "14 a length is no real field of the table",
                                          "13 is a percent field without its length",
                                          "15 the tolerance is no field of the table",
                                          "30 starts radio buttons without a value each",
                                          "50 is a combo without a value for each item",
                                          "40 is enabled by a rule but not bound by the table",
                                          "10 is ruled without a condition",
                                      }));
}

namespace {

// A page on the plain base whose own controls take the depth block's ids.
const FieldSpec PLAIN_TEST_FIELDS[] = {
    {.control = 1054, .spin = 1074, .parameter = ID::FINISHING_STEPDOWN, .range = LENGTHS},
};
const CheckSpec PLAIN_TEST_CHECKS[] = {{.control = 1225, .parameter = ID::OTHER_SIDE}};
const TextSpec PLAIN_TEST_TEXTS[] = {{1173, "Passes"}, {1170, "Finish stepdown"}};
const ToolTipSpec PLAIN_TEST_TOOL_TIPS[] = {{{1225}, "Flips the side."}};
const PageSpec PLAIN_TEST_PAGE{
    .pageClass = PageClass::SWARF,
    .base = PageBase::PLAIN,
    .templateName = u"qor.test.plain-page",
    .fields = PLAIN_TEST_FIELDS,
    .checks = PLAIN_TEST_CHECKS,
    .texts = PLAIN_TEST_TEXTS,
    .toolTips = PLAIN_TEST_TOOL_TIPS,
};

class PlainTestPage final : public StrategyPage {
public:
    PlainTestPage() : StrategyPage(PLAIN_TEST_PAGE) {}
};

}  // namespace

// Without the depth block the page's own controls answer to the block's ids:
// their texts, tooltips, clicks and commits are the page's, and the depth
// limits stay as stored.
TEST_F(StrategyPageEngineTest, APageOnThePlainBaseHasNoDepthBlock) {
    const PageFactory previous = registerPageFactory(
        PageClass::SWARF, [](ParametersPropertySheet&) { return std::make_shared<PlainTestPage>(); });
    {
        Parameters set(Strategy::SWARF, UNIT_MILLIMETERS);
        set.set(ID::OTHER_SIDE, false);
        set.set(ID::FINISHING_STEPDOWN, 0.5);
        set.set(ID::DEPTH_LIMIT_MODE, 1);
        set.set(ID::DEPTH_LIMIT_MINIMUM, 3.0);
        PageHarness h(set);
        EXPECT_EQ(h.text(1173), u"Passes");
        EXPECT_EQ(h.text(1170), u"Finish stepdown");
        EXPECT_FALSE(h.checked(1225));
        EXPECT_EQ(h.text(1054), u"0.5");
        EXPECT_EQ(h.toolTip(1225), u"Flips the side.");
        ASSERT_TRUE(h.click(1225));
        EXPECT_TRUE(h.flag(ID::OTHER_SIDE));
        ASSERT_TRUE(h.enter(1054, u"2"));
        EXPECT_EQ(h.real(ID::FINISHING_STEPDOWN), 2.0);
        EXPECT_EQ(h.integer(ID::DEPTH_LIMIT_MODE), 1);
        EXPECT_EQ(h.real(ID::DEPTH_LIMIT_MINIMUM), 3.0);
        EXPECT_EQ(reported(), std::vector<std::u16string>{});
    }
    registerPageFactory(PageClass::SWARF, previous);
}

// A list of values shows its items in the locale's order, case ignored, and
// stores the value of the item chosen; a value no item stands for shows none
// and is kept.
TEST_F(StrategyPageEngineTest, AListOfValuesIsSortedAndStoresTheValueChosen) {
    PageHarness h(engineSet());
    EXPECT_EQ(h.items(1036), (std::vector<std::u16string>{u"apple", u"Mango", u"Pear"}));
    EXPECT_EQ(h.selection(1036), 1);
    struct Case {
        int32_t position;
        int32_t stored;
    };
    for (const Case c : {Case{0, 1}, Case{2, 7}, Case{1, 4}}) {
        ASSERT_TRUE(h.choose(1036, c.position));
        EXPECT_EQ(h.integer(ID::SHALLOW_METHOD), c.stored);
    }
    Parameters unknown = engineSet();
    unknown.set(ID::SHALLOW_METHOD, 3);
    PageHarness other(unknown);
    EXPECT_EQ(other.selection(1036), -1);
    EXPECT_EQ(other.integer(ID::SHALLOW_METHOD), 3);
}

// A list of two that stands for a switch: its second item for on.
TEST_F(StrategyPageEngineTest, AListOfTwoStoresASwitch) {
    PageHarness h(engineSet());
    EXPECT_EQ(h.selection(1352), 1);
    ASSERT_TRUE(h.choose(1352, 0));
    EXPECT_FALSE(h.flag(ID::LINKING_CONNECT_USING_CURVE));
    h.refresh();
    EXPECT_EQ(h.selection(1352), 0);
    ASSERT_TRUE(h.choose(1352, 1));
    EXPECT_TRUE(h.flag(ID::LINKING_CONNECT_USING_CURVE));
}

TEST_F(StrategyPageEngineTest, ALabelIsWordedByItsRule) {
    PageHarness h(engineSet());
    EXPECT_EQ(h.text(1164), u"One");
    ASSERT_TRUE(h.choose(1034, 2));
    EXPECT_EQ(h.text(1164), u"Both");
    ASSERT_TRUE(h.choose(1034, 4));
    EXPECT_EQ(h.text(1164), u"One");
}

namespace {

class RecordingAssertions final : public AssertionHandler {
public:
    int report(const char16_t* text, const SourceLocation&) override {
        texts.emplace_back(text);
        return 0;
    }
    std::vector<std::u16string> texts;
};

std::vector<std::u16string> textsOf(std::span<const Message> items) {
    std::vector<std::u16string> texts;
    for (const Message& item : items) {
        const std::string text(item.getText());
        texts.emplace_back(text.begin(), text.end());
    }
    return texts;
}

}  // namespace

// Which ways each strategy may cut; a strategy the list does not know gets
// no items and is reported once.
TEST(DirectionItemsTest, EachStrategyListsTheWaysItMayCut) {
    using Items = std::vector<std::u16string>;
    const Items five = {u"One way", u"Other way", u"Both ways", u"Down milling", u"Up milling"};
    const Items millingBothWays = {u"Conventional milling", u"Climb milling", u"Both ways"};
    struct Case {
        Strategy::Type strategy;
        bool seedOnly;
        Items items;
    };
    const Case cases[] = {
        {Strategy::CONTOUR, false, millingBothWays},
        {Strategy::POCKET, false, millingBothWays},
        {Strategy::HORIZONTAL_CLEARING, false, {u"Conventional milling", u"Climb milling"}},
        {Strategy::SCALLOP, false, {u"One way"}},
        {Strategy::PENCIL, false, five},
        {Strategy::PENCIL, true, {u"One way", u"Down milling", u"Up milling"}},
        {Strategy::PARALLEL, false, five},
        {Strategy::RADIAL, false, five},
        {Strategy::SPIRAL, true, five},
        {Strategy::ADAPTIVE_CLEARING, false, millingBothWays},
        {Strategy::ADAPTIVE_CLEARING_2D, false, millingBothWays},
        {Strategy::CONTOUR_2D, false, {u"Climb milling"}},
        {Strategy::POCKET_2D, false, {u"Conventional milling", u"Climb milling"}},
    };
    RecordingAssertions assertions;
    AssertionHandler* previous = setAssertionHandler(&assertions);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.strategy));
        EXPECT_EQ(textsOf(directionItems(c.strategy, c.seedOnly)), c.items);
    }
    EXPECT_TRUE(assertions.texts.empty());
    EXPECT_TRUE(directionItems(Strategy::SWARF, false).empty());
    EXPECT_TRUE(directionItems(Strategy::HYBRID, false).empty());
    setAssertionHandler(previous);
    EXPECT_EQ(assertions.texts, std::vector<std::u16string>{u"Unhandled strategy."});
}

// The expression fields on a page of a sheet that picks from graphics: entries
// evaluated as scripts and tested against constraints, the messages of bad
// entries, picking letters, the value menu and the whole-number field.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleTable.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "mfcutil/widgets/ExpressionEvaluation.h"
#include "mfcutil/widgets/GraphicsPicker.h"
#include "mfcutil/widgets/OrdinalEditWidget.h"
#include "mfcutil/widgets/PropertyPage.h"
#include "mfcutil/widgets/PropertySheetX.h"
#include "platform/ui/core/Clipboard.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace {

namespace ui = platform::ui;
using namespace mfcutil::widgets;

constexpr int32_t kExprLength = 1401;
constexpr int32_t kExprCount = 1402;
constexpr int32_t kExprShown = 1403;
constexpr int32_t kExprRatio = 1404;
constexpr int32_t kExprNotes = 1405;
constexpr int32_t kLengthTarget = 289;

// A page as the parameter pages use the fields: its own kill-focus handlers
// read them against the stored value.
class ExpressionFieldsPage : public PropertyPage {
public:
    ExpressionFieldsPage() : PropertyPage(u"qor.dialog.expression-fields-test-page") {}

    EntityEditWidget length{kLengthTarget};
    OrdinalEditWidget count;
    EntityEditWidget shown{290, 4.5};
    EntityEditWidget ratio;  // no pick target
    std::vector<int32_t> heard;
    double storedLength = 1.0;
    int32_t storedCount = 0;

protected:
    void DoDataExchange(ui::CDataExchange* exchange) override {
        ui::DDX_Control(exchange, kExprLength, length);
        ui::DDX_Control(exchange, kExprCount, count);
        ui::DDX_Control(exchange, kExprShown, shown);
        ui::DDX_Control(exchange, kExprRatio, ratio);
    }
    void onLengthLeft() {
        heard.push_back(kExprLength);
        storedLength = length.getValue(storedLength).value_or(storedLength);
    }
    void onCountLeft() {
        heard.push_back(kExprCount);
        storedCount = count.evaluateExpression().value_or(storedCount);
    }
    void onShownLeft() { heard.push_back(kExprShown); }
    void onRatioLeft() { heard.push_back(kExprRatio); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ExpressionFieldsPage, PropertyPage)
ON_EN_KILLFOCUS(kExprLength, &ExpressionFieldsPage::onLengthLeft)
ON_EN_KILLFOCUS(kExprCount, &ExpressionFieldsPage::onCountLeft)
ON_EN_KILLFOCUS(kExprShown, &ExpressionFieldsPage::onShownLeft)
ON_EN_KILLFOCUS(kExprRatio, &ExpressionFieldsPage::onRatioLeft)
END_MESSAGE_MAP()

class PickingSheet : public PropertySheetX, public GraphicsPicker {
public:
    std::vector<std::pair<uint32_t, int32_t>> picks;
    void selectFromGraphics(uint32_t command, int32_t target) override {
        picks.emplace_back(command, target);
    }
};

class ExpressionFieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        sheet.AddPage(&page);
        ASSERT_TRUE(sheet.Create());
        driver.attach(page.m_hWnd);
        ui::clearMessageBoxLog();
    }
    // A field left with a bad entry would report it again as the sheet goes.
    void TearDown() override {
        if (const ui::WindowHandle focused = ui::getFocus()) {
            ui::setWindowText(focused, u"1");
        }
    }

    // Types the entry into the field and leaves it; the boxes it raised.
    std::vector<ui::MessageBoxRecord> enter(int32_t id, const std::u16string& entry) {
        // The field the focus is in now gets a good entry first, so leaving it is quiet.
        const ui::WindowHandle field = driver.control(id);
        if (const ui::WindowHandle focused = ui::getFocus(); focused != nullptr && focused != field) {
            ui::setWindowText(focused, u"1");
        }
        ui::setFocus(field);
        driver.pump();
        ui::clearMessageBoxLog();
        page.heard.clear();
        ui::setWindowText(field, entry);
        driver.leave(id);
        return ui::messageBoxLog();
    }

    // Right-clicks the field; its menu answers the command (0 for none) or
    // the item on the path of texts. The menu as shown. (The press goes to the
    // field itself: the sheet's tab control lies over its page for the mouse.)
    std::vector<ui::MenuItemView> menuOf(int32_t id, intptr_t command) {
        ui::InteractionScript script;
        script.answer(command);
        return rightClick(id);
    }
    std::vector<ui::MenuItemView> menuOf(int32_t id, const std::u16string& path) {
        ui::InteractionScript script;
        script.chooseMenu(path);
        return rightClick(id);
    }
    std::vector<ui::MenuItemView> rightClick(int32_t id) {
        ui::sendMessage(driver.control(id), ui::WM_RBUTTONDOWN, 0, ui::makeLParam(4, 4));
        driver.pump();
        return ui::lastTrackedMenu();
    }

    ExpressionFieldsPage page;
    PickingSheet sheet;
    ui::UiDriver driver;
};

TEST_F(ExpressionFieldsTest, EntriesAreShownCanonicallyOrReportedWithTheFocusKeptInTheField) {
    struct Case {
        const char16_t* entry;
        const char16_t* constraint;
        const char16_t* shows;    // after a good entry
        const char16_t* message;  // after a bad one
    };
    const Case cases[] = {
        {u"1/3", u"", u"0.3333333", nullptr},
        {u"100/3", u"", u"33.3333", nullptr},
        {u"25.4*2", u"", u"50.8", nullptr},
        {u"Math.sqrt(2)/2", u"", u"0.7071068", nullptr},
        {u"-1e-12", u"", u"0", nullptr},
        {u"2*", u"", nullptr, u"The expression '2*' is not valid."},
        {u"", u"", nullptr, u"The expression '' does not evaluate to a number."},
        {u"true", u"", nullptr, u"The expression 'true' does not evaluate to a number."},
        {u"'5'", u"", nullptr, u"The expression ''5'' does not evaluate to a number."},
        {u"0/0", u"", nullptr, u"The expression '0/0' does not evaluate to a number."},
        {u"1/0", u"", nullptr, u"The expression '1/0' does not evaluate to a number."},
        // The variable does not exist yet while the entry itself is evaluated.
        {u"value", u"", nullptr, u"The expression 'value' is not valid."},
        {u"var n = 2; n * 3", u"", u"6", nullptr},
        // The four sign constraints written exactly so get short texts.
        {u"0", u"value > 0", nullptr, u"The value must be positive."},
        {u"-1", u"value >= 0", nullptr, u"The value must be positive or 0."},
        {u"1", u"value <= 0", nullptr, u"The value must be negative or 0."},
        {u"0", u"value < 0", nullptr, u"The value must be negative."},
        {u"0", u"(value > 0)", nullptr, u"The expression '0' violates the constraint '(value > 0)'."},
        {u"-1", u"value>=0", nullptr, u"The expression '-1' violates the constraint 'value>=0'."},
        {u"91", u"(value >= 0) && (value <= 90)", nullptr,
         u"The expression '91' violates the constraint '(value >= 0) && (value <= 90)'."},
        {u"45", u"(value >= 0) && (value <= 90)", u"45", nullptr},
        {u"0.5", u"value > 0", u"0.5", nullptr},
        // Only a boolean false rejects; a constraint that fails rejects everything.
        {u"3", u"value * 2", u"3", nullptr},
        {u"5", u"value >", nullptr, u"The expression '5' is not valid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUTF8(std::u16string(c.entry) + u" with " + c.constraint));
        page.length.constraint = c.constraint;
        page.storedLength = 1.0;
        const auto boxes = enter(kExprLength, c.entry);
        if (c.shows != nullptr) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(driver.text(kExprLength), c.shows);
            EXPECT_EQ(page.heard, std::vector<int32_t>{kExprLength});
            // The page reads the number of the text shown.
            EXPECT_EQ(page.storedLength, parseDouble(std::u16string(c.shows)).getValue());
            EXPECT_NE(ui::getFocus(), page.length.m_hWnd);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, u"Expression");
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(boxes[0].owner, page.m_hWnd);
            EXPECT_EQ(ui::getFocus(), page.length.m_hWnd);
            EXPECT_EQ(driver.text(kExprLength), c.entry);  // kept as typed
            EXPECT_TRUE(page.heard.empty());
            EXPECT_EQ(page.storedLength, 1.0);
        }
    }
}

TEST_F(ExpressionFieldsTest, AnEndlessLoopEndsWithinTheTimeBudgetAsNotValid) {
    // The next field holds a bad entry too: taking the focus back from it
    // must not make it report and take the focus in turn.
    ASSERT_EQ(driver.text(kExprCount), u"");
    const auto boxes = enter(kExprLength, u"for (;;) {}");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"The expression 'for (;;) {}' is not valid.");
    EXPECT_EQ(ui::getFocus(), page.length.m_hWnd);
    EXPECT_TRUE(page.heard.empty());
}

TEST_F(ExpressionFieldsTest, ALoneLetterPicksForAFieldWithATarget) {
    struct Case {
        int32_t id;
        const char16_t* entry;
        std::optional<uint32_t> command;
    };
    const Case cases[] = {
        {kExprLength, u"x", EntityEditWidget::PICK_X},
        {kExprLength, u"Y", EntityEditWidget::PICK_Y},
        {kExprLength, u"z", EntityEditWidget::PICK_Z},
        {kExprLength, u" x", std::nullopt},  // evaluated: an unknown variable
        {kExprLength, u"xy", std::nullopt},
        {kExprRatio, u"x", std::nullopt},  // no target: no picking
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUTF8(c.entry));
        sheet.picks.clear();
        const auto boxes = enter(c.id, c.entry);
        EXPECT_EQ(ui::getFocus(), driver.control(c.id));
        EXPECT_TRUE(page.heard.empty());
        EXPECT_EQ(driver.text(c.id), c.entry);  // until the page shows the picked value
        if (c.command) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(sheet.picks, (std::vector<std::pair<uint32_t, int32_t>>{{*c.command, kLengthTarget}}));
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, u"The expression '" + std::u16string(c.entry) + u"' is not valid.");
            EXPECT_TRUE(sheet.picks.empty());
        }
    }
}

TEST_F(ExpressionFieldsTest, AnUntouchedFieldGivesBackTheExactStoredNumber) {
    EntityEditWidget& field = page.length;
    const double third = 1.0 / 3.0;
    field.setValue(third);
    EXPECT_EQ(field.getText(), u"0.3333333");
    EXPECT_EQ(field.valueText(), u"0.3333333");
    EXPECT_EQ(field.getValue(third), third);  // not the shorter number of the text
    field.setText(u"2*3");
    EXPECT_EQ(field.getValue(third), 6.0);
    field.setText(u"2*");
    EXPECT_EQ(field.getValue(third), third);
    EXPECT_EQ(field.evaluateExpression(), std::nullopt);
    field.setText(u"true");  // evaluates, but to no number
    EXPECT_EQ(field.evaluateExpression(), 0.0);
    field.setText(u"value");
    EXPECT_EQ(field.evaluateExpression(), std::nullopt);

    for (const auto& [value, text] : {std::pair{123456789.0, u"1.23457e+08"}, std::pair{-2.5, u"-2.5"},
                                      std::pair{5e-10, u"0"}, std::pair{0.125, u"0.125"}}) {
        field.setValue(value);
        EXPECT_EQ(field.getText(), text);
        EXPECT_EQ(field.getValue(value), value);
    }
    field.setValue(std::optional<double>());
    EXPECT_EQ(field.getText(), u"");
    EXPECT_EQ(field.valueText(), u"");
}

TEST_F(ExpressionFieldsTest, TheValueMenuPicksResetsAndEdits) {
    ui::setWindowText(driver.control(kExprLength), u"12.5");
    const auto menu = menuOf(kExprLength, std::u16string(u"&Bounding box/&3 Minimum Y coordinate"));
    EXPECT_EQ(sheet.picks,
              (std::vector<std::pair<uint32_t, int32_t>>{{EntityEditWidget::PICK_MINIMUM_Y, 289}}));
    EXPECT_EQ(ui::getFocus(), page.length.m_hWnd);

    std::vector<std::u16string> texts;
    std::vector<std::u16string> grayed;
    for (const ui::MenuItemView& item : menu) {
        texts.push_back(item.separator ? u"-" : item.text);
        if (item.grayed) {
            grayed.push_back(item.text);
        }
    }
    EXPECT_EQ(texts, (std::vector<std::u16string>{
                         u"&X coordinate of point", u"&Y coordinate of point", u"&Z coordinate of point",
                         u"&Radius of arc", u"&Diameter of arc", u"&Length of entity",
                         u"&Distance between points", u"&Bounding box", u"&Reset to default", u"-", u"&Undo",
                         u"-", u"Cu&t", u"&Copy", u"&Paste", u"&Delete", u"-", u"Select &all"}));
    ASSERT_EQ(menu[7].children.size(), 6u);
    EXPECT_EQ(menu[7].children[0].text, u"&1 Minimum X coordinate");
    EXPECT_EQ(menu[7].children[5].id, EntityEditWidget::PICK_MAXIMUM_Z);
    // The picking commands in order, then the edit commands.
    const std::vector<uint32_t> ids{16995, 16996, 16997, 16998, 16999, 17000, 17001};
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(menu[i].id, ids[i]);
    }
    EXPECT_EQ(menu[8].id, EntityEditWidget::RESET_TO_DEFAULT);
    EXPECT_EQ(menu[12].id, EntityEditWidget::EDIT_CUT);
    EXPECT_EQ(menu[17].id, EntityEditWidget::EDIT_SELECT_ALL);
    // Nothing selected: what needs a selection is grayed.
    EXPECT_NE(std::find(grayed.begin(), grayed.end(), u"Cu&t"), grayed.end());
    EXPECT_NE(std::find(grayed.begin(), grayed.end(), u"&Copy"), grayed.end());
    EXPECT_NE(std::find(grayed.begin(), grayed.end(), u"&Delete"), grayed.end());

    // Select all, then copy; paste over the selection.
    menuOf(kExprLength, EntityEditWidget::EDIT_SELECT_ALL);
    const auto selected = menuOf(kExprLength, EntityEditWidget::EDIT_COPY);
    EXPECT_FALSE(selected[12].grayed);  // cut
    EXPECT_TRUE(selected[17].grayed);   // everything is selected already
    EXPECT_EQ(ui::getClipboardText(), std::u16string(u"12.5"));
    ui::setWindowText(driver.control(kExprLength), u"3");
    menuOf(kExprLength, EntityEditWidget::EDIT_SELECT_ALL);
    menuOf(kExprLength, EntityEditWidget::EDIT_PASTE);
    EXPECT_EQ(driver.text(kExprLength), u"12.5");

    // Reset to the default the page gave, or none.
    for (const auto& [value, text] :
         {std::pair{std::optional<double>(0.0), u"0"}, std::pair{std::optional<double>(2.5), u"2.5"},
          std::pair{std::optional<double>(), u""}}) {
        page.length.defaultValue = value;
        menuOf(kExprLength, std::u16string(u"&Reset to default"));
        EXPECT_EQ(driver.text(kExprLength), text);
    }
    EXPECT_EQ(sheet.picks.size(), 1u);

    // A field without a pick target offers no picking.
    ui::setWindowText(driver.control(kExprLength), u"1");
    const auto plain = menuOf(kExprRatio, 0);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain[0].text, u"&Reset to default");
    EXPECT_EQ(plain.size(), 10u);
}

TEST_F(ExpressionFieldsTest, AReadOnlyFieldEvaluatesNothingAndOffersOnlyEditCommands) {
    const auto boxes = enter(kExprShown, u"2*");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(page.heard, std::vector<int32_t>{kExprShown});  // the page hears it
    EXPECT_EQ(driver.text(kExprShown), u"2*");

    {
        ui::openClipboard(page.m_hWnd);
        ui::emptyClipboard();
        ui::setClipboardText(u"7");
        ui::closeClipboard();
    }
    const auto menu = menuOf(kExprShown, 0);
    std::vector<std::pair<std::u16string, bool>> items;
    for (const ui::MenuItemView& item : menu) {
        items.emplace_back(item.separator ? u"-" : item.text, item.grayed);
    }
    EXPECT_EQ(items, (std::vector<std::pair<std::u16string, bool>>{{u"&Undo", true},
                                                                   {u"-", false},
                                                                   {u"Cu&t", true},
                                                                   {u"&Copy", true},
                                                                   {u"&Paste", true},
                                                                   {u"&Delete", true},
                                                                   {u"-", false},
                                                                   {u"Select &all", false}}));
    // With a selection only Copy comes alive.
    menuOf(kExprShown, EntityEditWidget::EDIT_SELECT_ALL);
    const auto selected = menuOf(kExprShown, 0);
    EXPECT_FALSE(selected[3].grayed);
    EXPECT_TRUE(selected[2].grayed);
    EXPECT_TRUE(selected[5].grayed);
    EXPECT_TRUE(selected[7].grayed);
}

TEST_F(ExpressionFieldsTest, WholeNumbersAreTruncatedTowardZero) {
    struct Case {
        const char16_t* entry;
        const char16_t* constraint;
        const char16_t* shows;
        const char16_t* message;
    };
    const Case cases[] = {
        {u"2.9", u"", u"2", nullptr},
        {u"-2.9", u"", u"-2", nullptr},
        {u"7/2", u"", u"3", nullptr},
        {u"2147483647", u"", u"2147483647", nullptr},
        {u"2*", u"", nullptr, u"The expression '2*' is not valid."},
        {u"", u"", nullptr, u"The expression '' does not evaluate to an integer."},
        {u"'5'", u"", nullptr, u"The expression ''5'' does not evaluate to an integer."},
        {u"2147483648", u"", nullptr, u"The expression '2147483648' does not evaluate to an integer."},
        // Every false constraint gets the general text here.
        {u"-1", u"value >= 0", nullptr, u"The expression '-1' violates the constraint 'value >= 0'."},
        {u"4", u"value >= 0", u"4", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUTF8(std::u16string(c.entry) + u" with " + c.constraint));
        page.count.constraint = c.constraint;
        page.storedCount = -7;
        const auto boxes = enter(kExprCount, c.entry);
        if (c.shows != nullptr) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(driver.text(kExprCount), c.shows);
            EXPECT_EQ(page.heard, std::vector<int32_t>{kExprCount});
            EXPECT_EQ(toText(page.storedCount), c.shows);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(ui::getFocus(), page.count.m_hWnd);
            EXPECT_TRUE(page.heard.empty());
            EXPECT_EQ(page.storedCount, -7);
        }
    }
    page.count.setValue(std::optional<int32_t>());
    EXPECT_EQ(driver.text(kExprCount), u"");
    page.count.setValue(-12);
    EXPECT_EQ(page.count.valueText(), u"-12");
    EXPECT_EQ(page.count.evaluateExpression(), -12);
}

TEST(ExpressionEvaluationTest, NumbersGoIntoScriptTextInTheCLocaleAtFullPrecision) {
    for (const auto& [value, text] :
         {std::pair{0.1, u"0.1"}, std::pair{-2.5, u"-2.5"}, std::pair{1.0 / 3.0, u"0.3333333333333333"},
          std::pair{20.0, u"20"}, std::pair{1e21, u"1e+21"}, std::pair{1e-7, u"1e-07"}}) {
        EXPECT_EQ(scriptNumberText(value), text);
        // The engine reads back the very same number.
        const std::optional<double> back = evaluateEntryNumber(scriptNumberText(value));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, value);
    }
    const std::u16string bounds = rangeConstraint(20.25, 60.0);
    EXPECT_EQ(bounds, u"value >= 20.25 && value <= 60");
    EXPECT_EQ(evaluateFieldEntry(u"40", bounds).kind, ExpressionOutcome::ACCEPTED);
    EXPECT_EQ(evaluateFieldEntry(u"20.2", bounds).kind, ExpressionOutcome::VIOLATED);
    EXPECT_EQ(evaluateFieldEntry(u"61", bounds).kind, ExpressionOutcome::VIOLATED);
}

// The budget runs on the clock it is given: a clock that gains half a second
// each time it is read ends an endless loop after the same number of looks,
// however fast the machine is.
TEST(ExpressionEvaluationTest, TheTimeBudgetRunsOutOnTheClockItIsGiven) {
    static uint64_t now = 0;
    static int reads = 0;
    reads = 0;
    const ExpressionClock previous = setExpressionClock([] {
        ++reads;
        return now += 500;
    });
    EXPECT_EQ(evaluateFieldEntry(u"for (;;) {}", u"").kind, ExpressionOutcome::NOT_VALID);
    EXPECT_EQ(reads, 1 + 4);  // the start, then the looks until 2 s have passed
    EXPECT_EQ(evaluateFieldEntry(u"6 * 7", u"").value, 42.0);
    setExpressionClock(previous);
}

// One entry may take only so much memory, on the engine's heap or outside it
// (array elements, buffers): more is not valid, and the next entry still
// evaluates.
TEST(ExpressionEvaluationTest, AnEntryThatTakesTooMuchMemoryIsNotValid) {
    // A young array counts as much as an old one: its elements are held
    // outside the engine's own heap from the start.
    for (const char16_t* entry : {u"new Array(1e8).fill(1).length", u"Array(2**27).fill(0).length",
                                  u"new Float64Array(1e7).fill(2)[0]"}) {
        EXPECT_EQ(evaluateFieldEntry(entry, u"").kind, ExpressionOutcome::NOT_VALID)
            << std::string(entry, entry + std::char_traits<char16_t>::length(entry));
        EXPECT_EQ(evaluateEntryNumber(entry), std::nullopt);
    }
    EXPECT_EQ(evaluateFieldEntry(u"new Array(1000).fill(1).length", u"").value, 1000.0);
}

}  // namespace

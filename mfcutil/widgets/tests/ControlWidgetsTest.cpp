// The edit fields and control widgets bound to a dialog's controls: spins,
// sorted combos, range-checked numbers, links, browse buttons, progress.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/locale/LocaleTable.h"
#include "base/system/Process.h"
#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/ComboWidget.h"
#include "mfcutil/widgets/Dialog.h"
#include "mfcutil/widgets/EditWidget.h"
#include "mfcutil/widgets/FloatEditWidget.h"
#include "mfcutil/widgets/FormatEditWidget.h"
#include "mfcutil/widgets/ProgressWidget.h"
#include "mfcutil/widgets/SpinWidget.h"
#include "mfcutil/widgets/StaticWidgets.h"
#include "mfcutil/widgets/UnsignedIntEditWidget.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WinThread.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

namespace {

namespace ui = platform::ui;
using namespace mfcutil::widgets;

// These ids must match the controls in the template that WidgetsDialog names, because both the
// data exchange and the driver find controls by id. The depth label has no bound member, which
// leaves it free for another test to subclass.
constexpr int32_t kDepthLabel = 1301;
constexpr int32_t kDepth = 1302;
constexpr int32_t kSpin = 1303;
constexpr int32_t kRatio = 1304;
constexpr int32_t kCount = 1305;
constexpr int32_t kCombo = 1306;
constexpr int32_t kLink = 1307;
constexpr int32_t kBrowse = 1308;
constexpr int32_t kNotes = 1309;

// Modeless dialog shared by most tests here. Its widgets are public members, so a test can set
// their fields directly and then act on the same controls through a driver. The three counters
// rise when a notification gets past the control's own class and reaches the dialog.
class WidgetsDialog : public Dialog {
public:
    WidgetsDialog() : Dialog(u"qor.dialog.widgets-test") {}

    EditWidget depth;
    SpinWidget spin;
    FloatEditWidget ratio;
    UnsignedIntEditWidget count;
    SortedIntComboWidget combo;
    StaticLink link;
    EllipsisButtonWidget browse;
    ContextMenuEditWidget notes;
    int ratioLeft = 0;
    int linkClicks = 0;
    int rightClicks = 0;

    // Returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper only, so
    // the calling test would carry on with widgets that have no window.
    void open() {
        ASSERT_TRUE(createModeless());
        ShowWindow(ui::SW_SHOW);
    }

protected:
    // Ties each member to the window with the given id. Tests may touch the members' windows only
    // after open(), since creating the dialog is what runs this exchange.
    void DoDataExchange(ui::CDataExchange* exchange) override {
        ui::DDX_Control(exchange, kDepth, depth);
        ui::DDX_Control(exchange, kSpin, spin);
        ui::DDX_Control(exchange, kRatio, ratio);
        ui::DDX_Control(exchange, kCount, count);
        ui::DDX_Control(exchange, kCombo, combo);
        ui::DDX_Control(exchange, kLink, link);
        ui::DDX_Control(exchange, kBrowse, browse);
        ui::DDX_Control(exchange, kNotes, notes);
    }
    void onRatioLeft() { ++ratioLeft; }
    void onLinkClicked() { ++linkClicks; }
    void onNotesRightClick(ui::NotifyHeader*, ui::LResult*) { ++rightClicks; }
    DECLARE_MESSAGE_MAP()
};

// A notification the widget keeps for itself does not get here, so an unchanged counter proves
// that the widget took the event and a raised one that it passed it on.
BEGIN_MESSAGE_MAP(WidgetsDialog, Dialog)
ON_EN_KILLFOCUS(kRatio, &WidgetsDialog::onRatioLeft)
ON_STN_CLICKED(kLink, &WidgetsDialog::onLinkClicked)
ON_NOTIFY(platform::ui::NM_RCLICK, kNotes, &WidgetsDialog::onNotesRightClick)
END_MESSAGE_MAP()

TEST(SpinWidgetTest, StepsByTheLastDecimalWithinItsBounds) {
    struct Case {
        const char16_t* text;
        int32_t delta;  // the up arrow's is -1
        const char16_t* stepped;
    };
    // No window is created: steppedText works from the text, the delta and the bounds alone.
    SpinWidget spin;
    // The default maximum of 1 would clamp the "3" to "4" row, so it is raised out of the way. The
    // minimum stays at 0.
    spin.maximum = 1000000.0;
    // The step is one unit of the last decimal: "0.25" has two decimals, so one step is 0.01. With
    // a delta of 0 nothing is added, but the bounds still apply: "-0.5" rises to the minimum and
    // keeps its one decimal as "0.0". "1e-3" counts one decimal, so 0.001 + 0.1 = 0.101 is shown
    // as "0.1".
    const Case cases[] = {
        {u"0.25", -1, u"0.26"},
        {u"0.25", 1, u"0.24"},
        {u"0", 1, u"0"},  // clamped at the minimum
        {u"3", -1, u"4"},
        {u"-0.5", 0, u"0.0"},
        {u"0.1234567890123", -1, u"1.1234567890123"},  // 13 decimals step by 1
        {u"1e-3", -1, u"0.1"},                         // the digit after the exponent sign counts
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spin.steppedText(c.text, c.delta), std::optional<std::u16string>(c.stepped))
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
    // An expression or an empty field gives no value at all rather than a stepped zero, so a
    // caller can tell that the text should be left as it is.
    EXPECT_EQ(spin.steppedText(u"2*3", -1), std::nullopt);
    EXPECT_EQ(spin.steppedText(u"", -1), std::nullopt);
    for (const auto& [text, decimals] : {std::pair{u"12.345", 3}, std::pair{u"5", 0}, std::pair{u".25", 2},
                                         std::pair{u" -0.5", 1}, std::pair{u"1e-3", 1}}) {
        EXPECT_EQ(SpinWidget::countDecimals(text), decimals);
    }
    // A step up from 5 would give 6, and the default maximum brings that down to 1. A spin for
    // larger values therefore needs its maximum set first.
    SpinWidget untouched;  // bounds left at 0 and 1
    EXPECT_EQ(untouched.steppedText(u"5", -1), std::optional<std::u16string>(u"1"));
}

TEST(SpinWidgetTest, ArrowsStepTheBuddyAndHidingTheSpinHidesItsRow) {
    WidgetsDialog dialog;
    dialog.open();
    dialog.spin.maximum = 1000000.0;
    ui::UiDriver driver(dialog.m_hWnd);
    dialog.depth.setText(u"0.25");
    ASSERT_TRUE(driver.spinUp(kSpin));
    EXPECT_EQ(driver.text(kDepth), u"0.26");
    ASSERT_TRUE(driver.spinDown(kSpin));
    // Two steps down from 0.26 pass through 0.25 and end at 0.24, so the text has to keep its two
    // decimals after each step for the next one to be 0.01 again.
    ASSERT_TRUE(driver.spinDown(kSpin));
    EXPECT_EQ(driver.text(kDepth), u"0.24");
    dialog.depth.setText(u"2*x");
    ASSERT_TRUE(driver.spinUp(kSpin));
    EXPECT_EQ(driver.text(kDepth), u"2*x");  // not a plain number: left alone

    // The call names the spin alone, yet the edit and its label must follow it, and showing the
    // spin must bring both back.
    dialog.spin.ShowWindow(ui::SW_HIDE);
    EXPECT_FALSE(driver.visible(kDepth));
    EXPECT_FALSE(driver.visible(kDepthLabel));
    dialog.spin.ShowWindow(ui::SW_SHOW);
    EXPECT_TRUE(driver.visible(kDepth));
    EXPECT_TRUE(driver.visible(kDepthLabel));
    dialog.spin.enableWithBuddy(false);
    EXPECT_FALSE(driver.enabled(kDepth));
    EXPECT_FALSE(driver.enabled(kSpin));
}

TEST(SortedIntComboWidgetTest, ListsTextsInLocaleOrderAndRestoresThePosition) {
    WidgetsDialog dialog;
    dialog.open();
    ui::UiDriver driver(dialog.m_hWnd);
    SortedIntComboWidget& combo = dialog.combo;
    // Without a selection the value reads as 0, so an item whose value is 0 could not be told
    // apart from no selection.
    EXPECT_EQ(combo.getSelectedValue(), 0);  // empty

    // Each value travels with its text through the sort: "beta" is given first with value 1 and
    // ends at index 2, which is what indexOfValue must report.
    combo.setItems(std::vector<SortedIntComboWidget::Item>{{1, u"beta"}, {2, u"Alpha"}, {3, u"alpha"}});
    EXPECT_EQ(driver.items(kCombo), (std::vector<std::u16string>{u"Alpha", u"alpha", u"beta"}));
    EXPECT_EQ(combo.indexOfValue(1), 2);
    EXPECT_EQ(combo.indexOfValue(3), 1);
    EXPECT_EQ(combo.indexOfValue(9), -1);
    combo.selectValue(1);
    EXPECT_EQ(combo.getSelectedValue(), 1);
    combo.selectValue(9);  // absent: the selection stays
    EXPECT_EQ(driver.selection(kCombo), 2);

    // The position comes back, not the value.
    combo.setItems(std::map<int32_t, std::u16string>{{7, u"c"}, {8, u"b"}, {9, u"a"}});
    // Index 2 was selected before the refill, when it held "beta". The new texts sort to a, b, c,
    // so index 2 now holds "c" and the selected value becomes 7.
    EXPECT_EQ(driver.selection(kCombo), 2);
    EXPECT_EQ(combo.getSelectedValue(), 7);
    // With keepOrder the items stay as given, so "beta" comes before "Alpha" although sorting
    // would swap them.
    combo.keepOrder = true;
    combo.setItems(std::vector<SortedIntComboWidget::Item>{{1, u"beta"}, {2, u"Alpha"}});
    EXPECT_EQ(driver.items(kCombo), (std::vector<std::u16string>{u"beta", u"Alpha"}));
    EXPECT_EQ(driver.selection(kCombo), -1);  // fewer than three entries now
    EXPECT_EQ(combo.getSelectedValue(), 0);

    // An empty list has no text to measure, so this covers the fallback width.
    combo.setItems(std::vector<SortedIntComboWidget::Item>{});
    combo.fitDroppedWidth();
    EXPECT_EQ(combo.GetDroppedWidth(), 6);  // the width of "0" alone
}

TEST(FloatEditWidgetTest, LeavingChecksTheRangeOrPutsBackTheFocusText) {
    getNativeLocale(u"Built-in");
    WidgetsDialog dialog;
    dialog.open();
    ui::UiDriver driver(dialog.m_hWnd);
    FloatEditWidget& ratio = dialog.ratio;
    ratio.minimum = 0.25;
    ratio.maximum = 2.75;
    ratio.setValue(1.0);

    // Focus must come before the new text: on gaining focus the field remembers what it shows,
    // here "1", and that is what a refused entry goes back to.
    ratio.SetFocus();
    ratio.setText(u"1.5x");
    driver.leave(kRatio);
    EXPECT_EQ(driver.text(kRatio), u"1");
    EXPECT_FALSE(ratio.accepted);

    ratio.SetFocus();
    // Surrounding blanks do not make the entry invalid. They are dropped when the field is left,
    // and the number is shown again in its plain form.
    ratio.setText(u"  1.5 ");
    driver.leave(kRatio);
    EXPECT_EQ(driver.text(kRatio), u"1.5");
    EXPECT_TRUE(ratio.accepted);
    EXPECT_EQ(ratio.currentValue(), 1.5);
    EXPECT_EQ(dialog.ratioLeft, 2);  // the dialog hears every leaving

    // The log outlives single actions, so it is emptied first to make the count of one below stand
    // for this leaving alone.
    ui::clearMessageBoxLog();
    ratio.SetFocus();
    // A readable number outside the range is handled unlike unreadable text: 3 is above 2.75, so a
    // message appears, the focus returns and the entry stays for correction, while the current
    // value remains 1.5.
    ratio.setText(u"3");
    driver.leave(kRatio);
    ASSERT_EQ(ui::messageBoxLog().size(), 1u);
    EXPECT_EQ(ui::messageBoxLog()[0].caption, u"Out of range");
    // The message shows the bounds as whole numbers, 0.25 as 0 and 2.75 as 3, but the check uses
    // the exact ones. That is why 3 is refused under a text that seems to allow it.
    EXPECT_EQ(ui::messageBoxLog()[0].text,
              u"The value must be greater than or equal to 0 and less than or equal to 3.");
    EXPECT_EQ(ui::messageBoxLog()[0].owner, ratio.m_hWnd);
    EXPECT_EQ(ui::getFocus(), ratio.m_hWnd);
    EXPECT_EQ(driver.text(kRatio), u"3");
    EXPECT_EQ(ratio.currentValue(), 1.5);
    // Back in the field after the refusal, the text to put back is still the
    // one it had before the refused entry, not the refused one.
    EXPECT_EQ(ratio.focusText(), u"1.5");
    // Unreadable text puts the old text back and lets the focus go, with no return to the field.
    ratio.setText(u"abc");
    driver.leave(kRatio);
    EXPECT_EQ(driver.text(kRatio), u"1.5");
    EXPECT_FALSE(ratio.accepted);
    EXPECT_NE(ui::getFocus(), ratio.m_hWnd);

    struct Case {
        bool minimumInclusive;
        bool maximumInclusive;
        const char16_t* text;
    };
    ratio.minimum = 1;
    ratio.maximum = 2;
    for (const Case& c : {Case{true, false, u"The value must be greater than or equal to 1 and less than 2."},
                          Case{false, true, u"The value must be greater than 1 and less than or equal to 2."},
                          Case{false, false, u"The value must be greater than 1 and less than 2."}}) {
        ratio.minimumInclusive = c.minimumInclusive;
        ratio.maximumInclusive = c.maximumInclusive;
        ui::clearMessageBoxLog();
        ratio.SetFocus();
        // Types a number exactly on an excluded bound, so the inclusive flags alone decide the
        // refusal: 1 when only the minimum is excluded, otherwise 2.
        ratio.setText(c.maximumInclusive ? u"1" : u"2");
        driver.leave(kRatio);
        ASSERT_EQ(ui::messageBoxLog().size(), 1u);
        EXPECT_EQ(ui::messageBoxLog()[0].text, c.text);
    }
}

TEST(FloatEditWidgetTest, ValuesAreClampedShownCanonicallyAndReadTrimmed) {
    WidgetsDialog dialog;
    dialog.open();
    FloatEditWidget& ratio = dialog.ratio;
    ratio.setValue(7.0);  // no range set: only 0
    EXPECT_EQ(ratio.getText(), u"0");
    ratio.maximum = 5;
    ratio.setValue(7.0);
    EXPECT_EQ(ratio.getText(), u"5");
    EXPECT_EQ(ratio.currentValue(), 5.0);
    ratio.setValue(0.125);
    EXPECT_EQ(ratio.getText(), u"0.125");
    // An absent value empties the field and reads back as absent, which keeps "nothing entered"
    // distinct from 0.
    ratio.setValue(std::optional<double>());
    EXPECT_EQ(ratio.getText(), u"");
    EXPECT_EQ(ratio.getValue(), std::nullopt);
    // A number this close to zero reads as exactly 0, and the blanks around it are ignored.
    ratio.setText(u" 1e-10 ");
    EXPECT_EQ(ratio.getValue(), 0.0);
    ratio.setText(u"2.5");
    EXPECT_TRUE(ratio.showsValue(2.5));
    // The argument is the old value: the result is empty when the field still shows it, otherwise
    // it is the number shown, here 2.5 against an old 2.0.
    EXPECT_EQ(ratio.getChangedValue(2.5), std::nullopt);
    EXPECT_EQ(ratio.getChangedValue(2.0), 2.5);
}

TEST(EditWidgetTest, WholeNumbersAndTextOperations) {
    WidgetsDialog dialog;
    dialog.open();
    UnsignedIntEditWidget& count = dialog.count;
    // Reading is strict: even a leading blank is refused, unlike in the float field. 4294967295 is
    // the largest 32-bit value, and one more gives no value instead of wrapping to 0.
    const std::pair<const char16_t*, std::optional<uint32_t>> cases[] = {
        {u" 7", std::nullopt},
        {u"-1", std::nullopt},
        {u"", std::nullopt},
        {u"4294967296", std::nullopt},
        {u"7x", std::nullopt},
        {u"4294967295", 4294967295u},
        {u"0", 0u},
    };
    for (const auto& [text, value] : cases) {
        count.setText(text);
        EXPECT_EQ(count.getValue(), value);
        // The fallback replaces unreadable text only; a typed "0" must come back as 0 and not as
        // 42.
        EXPECT_EQ(count.getValue(42u), value.value_or(42u));
    }
    count.setValue(std::optional<uint32_t>(12u));
    EXPECT_EQ(count.getText(), u"12");
    count.setValue(std::optional<uint32_t>());
    EXPECT_EQ(count.getText(), u"");

    EditWidget& notes = dialog.notes;
    notes.setMultilineText(u"one\ntwo");
    EXPECT_EQ(notes.getText(), u"one\r\ntwo");
    // Pass bare line feeds to get plain \r\n line ends, as above. Input that already holds \r\n is
    // expected to match \r\r\n here.
    notes.setMultilineText(u"one\r\ntwo");
    EXPECT_TRUE(notes.textEquals(u"one\r\r\ntwo"));
    notes.clear();
    EXPECT_TRUE(notes.textEquals(u""));

    // A right click reaches the dialog, not the edit.
    ui::UiDriver driver(dialog.m_hWnd);
    driver.rightClick(kNotes);
    EXPECT_EQ(dialog.rightClicks, 1);
}

TEST(StaticLinkTest, ClickOpensTheAddressOrOnlyMarksTheLinkVisited) {
    WidgetsDialog dialog;
    dialog.open();
    ui::UiDriver driver(dialog.m_hWnd);
    StaticLink& link = dialog.link;
    // A static control reports clicks to its parent only with this style, so the link must have it
    // for STN_CLICKED to occur at all.
    EXPECT_NE(link.GetStyle() & ui::SS_NOTIFY, 0u);
    EXPECT_EQ(link.textColour(), ui::rgb(0, 0, 255));
    EXPECT_TRUE(link.underlined());
    {
        // Keeps the requested targets for the checks below; every click in this test falls within
        // its lifetime.
        ShellOpenRecording opens;
        driver.click(kLink);
        ASSERT_EQ(opens.opens().size(), 1u);
        EXPECT_EQ(opens.opens()[0].target, u"https://www.varno.example/docs/");
        EXPECT_TRUE(link.visited);
        EXPECT_EQ(dialog.linkClicks, 0);  // taken by the link

        link.url = u"https://www.varno.example/help/";
        // With clickOnly set, the click goes on to the dialog although a url is present, and the
        // number of opens stays at one.
        link.clickOnly = true;
        driver.click(kLink);
        EXPECT_EQ(opens.opens().size(), 1u);
        EXPECT_EQ(dialog.linkClicks, 1);

        link.clickOnly = false;
        // The failed attempt is still recorded, so the test can check both the target that was
        // tried and the click that then reached the dialog.
        opens.setSucceed(false);
        driver.click(kLink);  // a failed open lets the dialog see the click
        EXPECT_EQ(opens.opens().back().target, u"https://www.varno.example/help/");
        EXPECT_EQ(dialog.linkClicks, 2);
    }
    // The link is already visited from the first click, so this also shows that the hover colour
    // wins over the visited one.
    link.hovered = true;
    EXPECT_EQ(link.textColour(), ui::rgb(192, 64, 192));
    EXPECT_FALSE(link.underlined());
}

TEST(ButtonWidgetsTest, BrowseButtonShowsAnEllipsisOnceDrawn) {
    WidgetsDialog dialog;
    dialog.open();
    EXPECT_EQ(dialog.browse.getText(), u"Browse");
    // The text changes during drawing, so the pending paint is forced here; before it the button
    // still reads "Browse".
    ui::updateWindow(dialog.m_hWnd);
    EXPECT_TRUE(dialog.browse.textSet());
    EXPECT_EQ(dialog.browse.getText(), u"\u2026");
}

TEST(ProgressWidgetTest, PositionIsThePercentageClampedToTheRange) {
    ui::CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, u"Static", u"owner", ui::WS_POPUP, {0, 0, 200, 50}, nullptr, 0));
    ProgressWidget progress;
    ASSERT_TRUE(progress.CreateEx(0, ui::PROGRESS_CLASS, u"", ui::WS_CHILD, {0, 0, 100, 10}, &owner, 1));
    struct Case {
        uint32_t done;
        uint32_t total;
        int32_t position;
    };
    // 3 of 4 gives 75, 5 of 4 would be 125 and stops at 100, and 1 of 3 drops its fraction to 33.
    // A total of 0 counts as complete, which avoids a division by zero.
    for (const Case& c : {Case{3, 4, 75}, Case{5, 4, 100}, Case{0, 0, 100}, Case{1, 3, 33}}) {
        progress.setProgress(c.done, c.total);
        EXPECT_EQ(progress.GetPos(), c.position) << c.done << "/" << c.total;
    }
    progress.setFraction(-0.1);
    EXPECT_EQ(progress.GetPos(), 0);
    progress.setFraction(1.7);
    EXPECT_EQ(progress.GetPos(), 100);

    // Pumping until a condition: at once when it holds, else until it does.
    int seen = 0;
    const PumpCondition done = [&] { return seen >= 2; };
    // Without a condition the call must return at once: neither the message nor the timer below
    // exists yet to end a wait.
    pumpMessagesUntil(nullptr);
    ui::CWinThread thread;
    ui::postMessage(owner.m_hWnd, ui::WM_NULL);
    ui::setTimer(owner.m_hWnd, 1, 50);  // the wait for the next message ends with it
    // Counts its own evaluations: the first makes seen 1 and fails, the second makes it 2 and
    // holds. The exact 2 checked below shows that the pump does not ask again after success.
    const PumpCondition counted = [&] { return ++seen >= 2; };
    pumpMessagesUntil(&counted);
    ui::killTimer(owner.m_hWnd, 1);
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(done());
}

}  // namespace

namespace {

// The pixels, row by row, of what `draw` paints into a picture of the size
// over a colour no widget uses.
std::vector<uint32_t> drawnPixels(int32_t width, int32_t height,
                                  const std::function<void(ui::DeviceContextHandle)>& draw) {
    const ui::DeviceContextHandle dc = ui::createCompatibleDC(nullptr);
    ui::BitmapInfoHeader header;
    header.width = width;
    // A negative height makes the bitmap top-down, with row 0 at the top.
    header.height = -height;
    header.bitCount = 32;
    void* bits = nullptr;
    const ui::GdiObjectHandle bitmap = ui::createDIBSection(dc, header, 0, &bits);
    // The previous bitmap is kept because ours has to be selected out of the context before it can
    // be deleted.
    const ui::GdiObjectHandle previous = ui::selectObject(dc, bitmap);
    // Any spot that `draw` leaves unpainted keeps this colour, so a gap shows up in a comparison.
    ui::fillSolidRect(dc, {0, 0, width, height}, ui::rgb(1, 2, 3));
    draw(dc);
    std::vector<uint32_t> pixels;
    // The pixel at (x, y) ends at index y * width + x, and callers recover the column with a
    // remainder by the width.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            pixels.push_back(ui::getPixel(dc, x, y));
        }
    }
    ui::selectObject(dc, previous);
    ui::deleteObject(bitmap);
    ui::deleteDC(dc);
    return pixels;
}

// The pixels of one painting of a format sample the size of its field.
std::vector<uint32_t> paintSample(FormatEditWidget& sample, int32_t width, int32_t height) {
    return drawnPixels(width, height, [&](ui::DeviceContextHandle dc) { sample.paint(dc); });
}

// A picture of a window, as the gallery takes it (WM_PRINT).
std::vector<uint32_t> printedPixels(ui::WindowHandle window) {
    // Takes the whole window rather than its client area, because the print flags ask for the
    // frame as well.
    ui::Rect r;
    ui::getWindowRect(window, r);
    return drawnPixels(r.width(), r.height(), [&](ui::DeviceContextHandle dc) {
        ui::sendMessage(window, ui::WM_PRINT, reinterpret_cast<ui::WParam>(dc),
                        ui::PRF_NONCLIENT | ui::PRF_CLIENT | ui::PRF_ERASEBKGND | ui::PRF_CHILDREN);
    });
}

TEST(FormatEditWidgetTest, PaintsTheBackgroundAndOneLineOfTextInItsColours) {
    WidgetsDialog dialog;
    dialog.open();
    FormatEditWidget sample;
    ASSERT_TRUE(sample.SubclassDlgItem(kDepthLabel, &dialog));
    ui::Rect client;
    ui::getClientRect(sample.m_hWnd, client);
    const int32_t width = client.right;
    const int32_t height = client.bottom;

    // Nothing set: a white field without text.
    for (const uint32_t pixel : paintSample(sample, width, height)) {
        // An assertion rather than an expectation, so a wrong background stops at the first bad
        // pixel instead of reporting each one.
        ASSERT_EQ(pixel, ui::rgb(255, 255, 255));
    }
    sample.backgroundColour = ui::rgb(0, 0, 128);
    sample.textColour = ui::rgb(255, 255, 0);
    sample.text = std::u16string(200, u'W');  // far wider than the field
    const std::vector<uint32_t> pixels = paintSample(sample, width, height);
    EXPECT_EQ(pixels[0], ui::rgb(0, 0, 128));
    // Glyphs may be smoothed: the text shows as pixels other than the background.
    const bool textShown =
        std::any_of(pixels.begin(), pixels.end(), [](uint32_t pixel) { return pixel != ui::rgb(0, 0, 128); });
    EXPECT_TRUE(textShown) << width << "x" << height;

    // A picture of the window shows what the screen does: the sample in its colours.
    sample.text = u"Warning";
    // Compares the message route with a direct paint() call. The two pictures have equal length
    // only if the label has no frame, since one covers the window and the other its client area.
    EXPECT_EQ(printedPixels(sample.m_hWnd), paintSample(sample, width, height));
    // The sample is declared after the dialog and so is destroyed first, while the label's window
    // still exists. Detaching here keeps that window from using a destroyed object.
    sample.UnsubclassWindow();
}

TEST(ComboWidgetTest, HoverGivesTheComboASunkenEdgeUntilTheMouseLeaves) {
    WidgetsDialog dialog;
    dialog.open();
    ComboWidget& combo = dialog.combo;
    // The hover handlers are called directly, so the test does not depend on a real mouse
    // position. drawBorder() is run in both states just to exercise it.
    combo.hoverMove();
    EXPECT_TRUE(combo.hover);
    EXPECT_NE(combo.GetExStyle() & ui::WS_EX_CLIENTEDGE, 0u);
    combo.drawBorder();
    combo.hoverLeave();
    EXPECT_FALSE(combo.hover);
    EXPECT_EQ(combo.GetExStyle() & ui::WS_EX_CLIENTEDGE, 0u);
    combo.drawBorder();
}

}  // namespace

namespace {

TEST(StaticLinkTest, ColourMessageSetsTheStateColourOnlyForTextLabels) {
    WidgetsDialog dialog;
    dialog.open();
    StaticLink& link = dialog.link;
    const ui::DeviceContextHandle dc = ui::createCompatibleDC(nullptr);
    // Sends the dialog the message a static control sends before it draws. The link's answer is
    // the returned brush plus the text colour left in the context.
    const auto colour = [&] {
        return dialog.SendMessage(ui::WM_CTLCOLORSTATIC, reinterpret_cast<ui::WParam>(dc),
                                  reinterpret_cast<ui::LParam>(link.m_hWnd));
    };
    EXPECT_EQ(colour(), reinterpret_cast<ui::LResult>(ui::getStockObject(ui::NULL_BRUSH)));
    EXPECT_EQ(ui::getTextColor(dc), ui::rgb(0, 0, 255));
    link.visited = true;
    colour();
    EXPECT_EQ(ui::getTextColor(dc), ui::rgb(128, 0, 128));
    link.hovered = true;
    colour();
    EXPECT_EQ(ui::getTextColor(dc), ui::rgb(192, 64, 192));

    // A picture of the link shows its text in the state's colour, aligned as its style says.
    link.visited = false;
    link.hovered = false;
    ui::Rect client;
    ui::getClientRect(link.m_hWnd, client);
    // Gives the first and last columns holding link-coloured pixels. With none found it returns
    // the client width and -1, which the caller checks for.
    const auto inkColumns = [&](uint32_t style) {
        // Clears the low eight style bits, where the alignment and label kind are held, and leaves
        // SS_NOTIFY above them untouched.
        link.ModifyStyle(0xFF, style);
        const std::vector<uint32_t> pixels = printedPixels(link.m_hWnd);
        int32_t first = client.right;
        int32_t last = -1;
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t p = pixels[i];
            const int r = static_cast<int>(p & 0xFF);
            const int g = static_cast<int>((p >> 8) & 0xFF);
            const int b = static_cast<int>((p >> 16) & 0xFF);
            // Blue must lead both other channels by more than 60. A glyph edge half blended with
            // white, about (128, 128, 255), passes; white, greys and the (1, 2, 3) filler do not.
            if (b > r + 60 && b > g + 60) {  // blue, smoothed or not
                const auto x = static_cast<int32_t>(i % static_cast<size_t>(client.right));
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
        return std::pair{first, last};
    };
    const auto left = inkColumns(ui::SS_LEFT);
    // Must come first: without any ink the column checks would fail with numbers that do not tell
    // the reason.
    ASSERT_GE(left.second, 0) << "no link colour in the picture";
    EXPECT_LE(left.first, 2);
    const auto right = inkColumns(ui::SS_RIGHT);
    // The last column is client.right - 1, so up to two blank columns are allowed at the right
    // edge, much as on the left.
    EXPECT_GE(right.second, client.right - 3);

    // Black is none of the link's state colours, so if the link still handled the message, the
    // change would show in the check below.
    ui::setTextColor(dc, 0);
    link.ModifyStyle(0xFF, 0x3);  // an icon label: left to the dialog
    EXPECT_NE(colour(), reinterpret_cast<ui::LResult>(ui::getStockObject(ui::NULL_BRUSH)));
    EXPECT_EQ(ui::getTextColor(dc), 0u);
    ui::deleteDC(dc);
}

}  // namespace

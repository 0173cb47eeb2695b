// The dialog base and the add-in's dialog base: mnemonics, announced texts,
// calls from other threads, locale changes, timers, placement, popup menus.

#include "mfcutil/widgets/Dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/NamedProperties.h"
#include "base/Variant.h"
#include "base/locale/LocaleListener.h"
#include "mfcutil/widgets/ApplicationDialog.h"
#include "mfcutil/widgets/ChildWindows.h"
#include "mfcutil/widgets/DialogGuards.h"
#include "mfcutil/widgets/MenuLook.h"
#include "mfcutil/widgets/StyleSubclassDialog.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/MenuObject.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WinThread.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Icon.h"
#include "testsupport/PngBytes.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace ui = platform::ui;

// The width of a text in the GUI font (bold on request), as the menu look measures it.
int32_t guiWidth(std::u16string_view text, bool bold = false) {
    // Just the weight is set; the other fields keep the defaults of LogFont.
    ui::LogFont font;
    font.weight = bold ? ui::FW_BOLD : ui::FW_NORMAL;
    const ui::GdiObject made = ui::createFontIndirect(font);
    const int32_t width = ui::detail::textWidth(made, text);
    ui::deleteObject(made);
    return width;
}
using mfcutil::widgets::ApplicationDialog;
using mfcutil::widgets::Dialog;

constexpr int32_t kApply = 1001;
constexpr int32_t kAgain = 1002;
// Disabled from the start, which the mnemonic and guard tests rely on.
constexpr int32_t kName = 1003;
constexpr int32_t kOther = 1004;
constexpr int32_t kChips = 1005;
constexpr int32_t kFrame = 1007;

// A dialog that counts what reaches it: commands from other threads, locale changes, clicks and
// timer ticks. The tests read these counters instead of looking inside the base class.
class ToolkitDialog : public ApplicationDialog {
public:
    ToolkitDialog() : ApplicationDialog(u"qor.dialog.toolkit-test") {}

    int applied = 0;
    int texts = 0;
    int timers = 0;
    std::vector<int32_t> commands;

    // Command 7 answers twice its first argument and command 8 ends the dialog; the rest goes to
    // the base class. The command is noted before anything else, so even unknown ones show up in
    // `commands`.
    Variant invoke(int32_t command, const std::vector<Variant>& arguments) override {
        commands.push_back(command);
        if (command == 8) {
            // Sets the result that waitForResult hands back. The call still goes on to the base
            // class.
            EndDialog(ui::IDOK);
        }
        // Without arguments there is no front element to read.
        if (command == 7 && !arguments.empty()) {
            return Variant(arguments.front().toUInt32() * 2u);
        }
        return ApplicationDialog::invoke(command, arguments);
    }
    // Called on a locale change while the window exists.
    void applyTexts() override { ++texts; }

    // Returns void because ASSERT_TRUE leaves the function with a plain return.
    void open() {
        ASSERT_TRUE(createModeless());
        ShowWindow(ui::SW_SHOW);
    }

protected:
    void onApply() { ++applied; }
    // Ticks with another timer id are not counted.
    void OnTimer(uintptr_t id) { timers += id == 0 ? 1 : 0; }
    // The receiver paints with the returned brush after this call, so the brush is made once and
    // kept rather than freed here.
    ui::LResult onDialogColour(ui::WParam, ui::LParam) {
        if (background_ == nullptr) {
            background_ = ui::createSolidBrush(ui::rgb(10, 200, 30));
        }
        return reinterpret_cast<ui::LResult>(background_);
    }

public:
    // The brush belongs to the object and may not have been made at all.
    ~ToolkitDialog() override {
        if (background_ != nullptr) {
            ui::deleteObject(background_);
        }
    }

private:
    ui::GdiObject background_ = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
};

// Without these entries the handlers above would not be called; what is not listed goes to the map
// of ApplicationDialog.
BEGIN_MESSAGE_MAP(ToolkitDialog, ApplicationDialog)
ON_BN_CLICKED(kApply, &ToolkitDialog::onApply)
ON_WM_TIMER()
ON_MESSAGE(platform::ui::WM_CTLCOLORDLG, &ToolkitDialog::onDialogColour)
END_MESSAGE_MAP()

// Collects the texts announced to the locale listeners.
class AnnouncedTexts final : public LocaleListener {
public:
    // Listens for exactly as long as the object lives. The registration holds its address, which
    // is why copying is ruled out.
    AnnouncedTexts() { addLocaleListener(this); }
    ~AnnouncedTexts() { removeLocaleListener(this); }
    AnnouncedTexts(const AnnouncedTexts&) = delete;
    AnnouncedTexts& operator=(const AnnouncedTexts&) = delete;
    void textSelected(const std::u16string& text) override { texts.push_back(text); }
    std::vector<std::u16string> texts;
};

// Given to setCyclePreference, it makes a shared letter click the first match instead of moving
// the focus.
bool cyclingOff() { return false; }

int32_t focusId() { return static_cast<int32_t>(ui::getDlgCtrlId(ui::getFocus())); }

// In screen coordinates, as the cursor functions expect.
ui::Point centreOf(ui::WindowHandle window) {
    ui::Rect rect;
    ui::getWindowRect(window, rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

TEST(ToolkitDialogTest, MnemonicSearchFollowsLabelsButtonsAndDoubledAmpersands) {
    ToolkitDialog dialog;
    dialog.open();
    const ui::WindowHandle window = dialog.m_hWnd;
    struct Case {
        char16_t character;
        std::vector<int32_t> ids;
    };
    // Ids are expected in the order the search finds them, which is also the order in which Alt
    // and the letter cycle.
    const Case cases[] = {
        {u'a', {kApply, kAgain}},
        {u'n', {}},        // the label's field is disabled
        {u'o', {kOther}},  // a label reaches the field after it
        {u'c', {kChips}},  // "&&" is a literal ampersand, the "&C" after it counts
        {u'p', {}},        // "Salt && Pepper" has no mnemonic
        {u'A', {}},        // the searched character is compared as it stands
    };
    for (const Case& c : cases) {
        std::vector<int32_t> ids;
        for (ui::WindowHandle match :
             mfcutil::widgets::findControlsByMnemonicChar(window, c.character).windows) {
            ids.push_back(static_cast<int32_t>(ui::getDlgCtrlId(match)));
        }
        EXPECT_EQ(ids, c.ids) << static_cast<char>(c.character);
    }
    // By virtual key: 'A' makes "a"; 0x61 (the number pad's 1) makes "1".
    EXPECT_EQ(mfcutil::widgets::findControlsByMnemonic(window, 0x41).count(), 2u);
    // No label or button has "1" as its mnemonic.
    EXPECT_EQ(mfcutil::widgets::findControlsByMnemonic(window, 0x61).count(), 0u);

    // Only the controls a person can point at answer for the point.
    EXPECT_EQ(mfcutil::widgets::childWindowAtPoint(window, centreOf(dialog.getItemHandle(kApply))),
              dialog.getItemHandle(kApply));
    // A group box counts as a control here although it has no input of its own.
    EXPECT_EQ(mfcutil::widgets::childWindowAtPoint(window, centreOf(dialog.getItemHandle(kFrame))),
              dialog.getItemHandle(kFrame));
    EXPECT_EQ(mfcutil::widgets::childWindowAtPoint(window, {-500, -500}), nullptr);
}

TEST(ToolkitDialogTest, AltLetterSharedByTwoButtonsCyclesAndWrapsOrClicksTheFirst) {
    ToolkitDialog dialog;
    dialog.open();
    ui::UiDriver driver(dialog.m_hWnd);
    // Cycling starts from the focused control, so the test fixes where that is.
    dialog.focusItem(kApply);

    driver.alt(u'a');
    EXPECT_EQ(focusId(), kAgain);
    driver.alt(u'a');
    EXPECT_EQ(focusId(), kApply);  // no match after the focus: back to the first
    // With several matches the letter moves the focus and clicks nothing.
    EXPECT_EQ(dialog.applied, 0);

    // The preference is shared by all dialogs; the one returned is put back below, so other tests
    // keep cycling.
    const auto previous = ApplicationDialog::setCyclePreference(&cyclingOff);
    driver.alt(u'a');
    driver.alt(u'a');
    ApplicationDialog::setCyclePreference(previous);
    // Both key presses clicked kApply, and neither moved on to kAgain.
    EXPECT_EQ(dialog.applied, 2);
    EXPECT_EQ(focusId(), kApply);

    // A letter reaching a field through its label focuses the field.
    driver.alt(u'o');
    EXPECT_EQ(focusId(), kOther);
}

TEST(ToolkitDialogTest, AltOverAControlOrADoubleClickAnnouncesItsText) {
    ToolkitDialog dialog;
    dialog.open();
    ui::UiDriver driver(dialog.m_hWnd);
    // Created after the dialog is open, so texts announced during opening are not collected.
    AnnouncedTexts announced;
    dialog.focusItem(kOther);

    ui::setCursorPosition(centreOf(dialog.getItemHandle(kChips)));
    // The pointer decides which text is announced, not the focus, which is on kOther.
    driver.key(ui::VK_F2, ui::kAlt);
    driver.doubleClick(kApply);
    // Other texts may come in between, so the first and the last are checked rather than the exact
    // number.
    ASSERT_GE(announced.texts.size(), 2u);
    // The window text as it stands, with its ampersands still in it.
    EXPECT_EQ(announced.texts.front(), u"Fish &&&Chips");
    EXPECT_EQ(announced.texts.back(), u"&Apply");
}

TEST(ToolkitDialogTest, WorkerCallsRunOnTheDialogThread) {
    ToolkitDialog dialog;
    dialog.open();

    std::atomic<bool> done{false};
    Variant answer;
    std::thread worker([&] {
        // Blocks the worker until the dialog's thread has run invoke, so this thread has to pump
        // messages meanwhile; joining first would leave both waiting for each other.
        answer = dialog.sendCall(7, {Variant(21u)});
        // Set before the message is posted, so the pump finds it true when it wakes.
        done = true;
        ui::postMessage(dialog.m_hWnd, ui::WM_NULL);  // wakes the pump below
    });
    ui::pumpUntil([&] { return done.load(); });
    // After the join `answer` can be read without a lock.
    worker.join();
    EXPECT_EQ(answer.toUInt32(), 42u);

    // Posted calls run later, in order; one the dialog does not know is
    // answered empty, and its record is freed like the others.
    EXPECT_TRUE(dialog.postCall(5, {Variant(1)}));
    EXPECT_TRUE(dialog.postCall(0x7777, {}));
    // Posting alone runs nothing; so far there is just the worker's call.
    EXPECT_EQ(dialog.commands, std::vector<int32_t>{7});
    ui::pumpPending();
    EXPECT_EQ(dialog.commands, (std::vector<int32_t>{7, 5, 0x7777}));
    // From the dialog's own thread the call runs at once and becomes the fourth command.
    EXPECT_EQ(dialog.sendCall(0x7777, {}).getType(), Variant::EMPTY);

    // Calls still queued when the window goes are freed with it.
    EXPECT_TRUE(dialog.postCall(5, {Variant(u"left over")}));
    dialog.DestroyWindow();
    ui::pumpPending();
    // Still the four from before: the call left in the queue was dropped, not run.
    EXPECT_EQ(dialog.commands.size(), 4u);
    // Without a window there is nothing to post to, and the caller learns it from the result.
    EXPECT_FALSE(dialog.postCall(5, {}));
}

TEST(ToolkitDialogTest, LocaleChangesReachTheTextsOnlyWhileTheWindowExists) {
    ToolkitDialog dialog;
    // Called directly and through the listeners, a dialog without a window must do nothing.
    dialog.localeChanged(nullptr);
    notifyLocaleChanged(nullptr);
    EXPECT_EQ(dialog.texts, 0);
    dialog.open();
    notifyLocaleChanged(nullptr);
    EXPECT_EQ(dialog.texts, 1);
    dialog.DestroyWindow();
    notifyLocaleChanged(nullptr);
    // The object still exists, but its window is gone.
    EXPECT_EQ(dialog.texts, 1);
}

TEST(ToolkitDialogTest, TimerIntervalsRoundUpToWholeMilliseconds) {
    struct Case {
        uint32_t microseconds;
        uint32_t milliseconds;
    };
    // Rounding up keeps a short interval from becoming 0. The largest value, 4294967295, needs
    // 4294968; adding 999 before dividing would overflow 32 bits.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{1000, 1}, Case{1001, 2}, Case{20000, 20},
                          Case{0xFFFFFFFFu, 4294968u}}) {
        EXPECT_EQ(Dialog::timerMilliseconds(c.microseconds), c.milliseconds) << c.microseconds;
    }
    ToolkitDialog dialog;
    dialog.open();
    // Rounds up to 20 ms, so nothing fires at 19 and the next millisecond brings the tick.
    dialog.setTimerMicroseconds(19001);
    ui::advance(19);
    EXPECT_EQ(dialog.timers, 0);
    ui::advance(1);
    EXPECT_EQ(dialog.timers, 1);
    dialog.killTimer();
    ui::advance(100);
    EXPECT_EQ(dialog.timers, 1);
}

TEST(ToolkitDialogTest, PlacementIsKeptUnderTheUserInterfaceKeyUnlessShiftIsHeld) {
    qortest::TempFolder home;
    setProperty(kRegistryPathProperty, u"Software\\qor tests\\ui");
    // The path and the flag are set before the window is created, because the stored place is
    // applied while it opens.
    const auto open = [](ToolkitDialog& dialog) {
        dialog.registrySubPath = u"toolkit dialog";
        dialog.savePlacementOnDestroy = true;
        dialog.open();
    };
    const auto corner = [](const ToolkitDialog& dialog) {
        ui::Rect rect;
        ui::getWindowRect(dialog.m_hWnd, rect);
        return ui::Point{rect.left, rect.top};
    };
    ui::Point templatePlace;
    {
        ToolkitDialog first;
        // Without a sub path there is no key, even though the property is set.
        EXPECT_EQ(first.getRegistryPath(), u"");
        open(first);
        EXPECT_EQ(first.getRegistryPath(), u"Software\\qor tests\\ui\\toolkit dialog");
        templatePlace = corner(first);
        ui::Rect rect;
        ui::getWindowRect(first.m_hWnd, rect);
        // Moves the window but keeps its size.
        ui::moveWindow(first.m_hWnd, 300, 200, rect.right - rect.left, rect.bottom - rect.top);
        // Destroying the window writes the place that the second dialog reads.
        first.DestroyWindow();
    }
    {
        ToolkitDialog second;
        open(second);
        EXPECT_EQ(corner(second), (ui::Point{300, 200}));
        EXPECT_TRUE(second.restorePlacement());
    }
    // Held while the window opens, which makes it ignore the stored place.
    ui::keyDown(ui::VK_SHIFT);
    {
        ToolkitDialog held;
        open(held);
        EXPECT_EQ(corner(held), templatePlace);
        // Otherwise closing this dialog would overwrite the stored place with that of the
        // template.
        held.savePlacementOnDestroy = false;  // the template place is not stored either
    }
    // The key state outlasts the dialogs, so it is released for the tests that follow.
    ui::keyUp(ui::VK_SHIFT);
    ui::pumpPending();
}

TEST(ToolkitDialogTest, TrackedMenusTakeTheLookAndAnnounceTheHighlightedItem) {
    ToolkitDialog dialog;
    dialog.open();
    AnnouncedTexts announced;
    ui::CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // The tab separates the caption from the shortcut, which is measured and drawn in a column of
    // its own.
    menu.AppendMenu(ui::MF_STRING, 301, u"&Open\tCtrl+O");
    menu.AppendMenu(ui::MF_SEPARATOR);
    menu.AppendMenu(ui::MF_STRING, 302, u"&Save");
    // The default item is drawn in bold, which counts for the width below.
    menu.SetDefaultItem(302);
    ui::CMenu other;
    other.CreatePopupMenu();
    other.AppendMenu(ui::MF_STRING, 401, u"Other");

    // The counter runs on across menus, so the difference is what matters.
    const uint64_t drawnBefore = mfcutil::widgets::MenuLook::drawnItemCount();
    // Starts at 1, so the 0 checked below shows that the inner call was really made and refused.
    uint32_t nested = 1;
    ui::InteractionScript script;
    ui::ScriptStep step;
    // Runs while the first menu is open and tries to open a second one.
    step.act = [&](const ui::Interaction&) {
        nested = dialog.trackPopupMenu(other.m_hMenu, {0, 0}, &dialog);
    };
    step.choice = u"&Save";
    script.then(step);
    EXPECT_EQ(dialog.trackPopupMenu(menu.m_hMenu, {40, 40}, &dialog), 302u);
    EXPECT_EQ(nested, 0u);  // one tracked menu at a time
    EXPECT_EQ(Dialog::currentPopupMenu(), nullptr);

    const std::vector<ui::MenuItemView> shown = ui::lastTrackedMenu();
    ASSERT_EQ(shown.size(), 3u);
    for (const ui::MenuItemView& item : shown) {
        EXPECT_TRUE(item.ownerDrawn);
    }
    // Widest caption "Save" in bold, widest shortcut "Ctrl+O", plus 42.
    EXPECT_EQ(shown[0].rect.right - shown[0].rect.left, guiWidth(u"Save", true) + guiWidth(u"Ctrl+O") + 42);
    // A separator is much lower than an item with text.
    EXPECT_EQ(shown[0].rect.bottom - shown[0].rect.top, 22);
    EXPECT_EQ(shown[1].rect.bottom - shown[1].rect.top, 3);
    // Two items and the separator, each drawn once.
    EXPECT_EQ(mfcutil::widgets::MenuLook::drawnItemCount() - drawnBefore, 3u);
    ASSERT_FALSE(announced.texts.empty());
    EXPECT_EQ(announced.texts.back(), u"&Save");
}

TEST(ToolkitDialogTest, GuardsPutTheStatesBack) {
    ToolkitDialog dialog;
    dialog.open();
    const ui::WindowHandle field = dialog.getItemHandle(kName);
    {
        // Enables the field for this scope; leaving it brings back the disabled state found at the
        // start.
        mfcutil::widgets::ModalStateGuard guard(field, true);
        EXPECT_TRUE(ui::isWindowEnabled(field));
    }
    EXPECT_FALSE(ui::isWindowEnabled(field));
    // A null window is allowed and leaves nothing to restore.
    mfcutil::widgets::ModalStateGuard nothing(static_cast<ui::WindowHandle>(nullptr), true);

    ui::CWinThread thread;
    ui::CWnd mainWindow;
    ASSERT_TRUE(mainWindow.CreateEx(0, u"Static", u"main", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 50, 50},
                                    nullptr, 0));
    // The guard finds the main window through the thread object.
    thread.m_pMainWnd = &mainWindow;
    // Disabled, as it would be while a modal dialog is open over it.
    mainWindow.EnableWindow(false);
    {
        // Hiding the dialog also enables the main window, so the user can work there; the end of
        // the scope reverses both.
        mfcutil::widgets::DialogHideGuard guard(&dialog);
        EXPECT_FALSE(dialog.IsWindowVisible());
        EXPECT_TRUE(mainWindow.IsWindowEnabled());
    }
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_FALSE(mainWindow.IsWindowEnabled());
    // The window object is declared later and so destroyed first; the thread must not keep a
    // pointer to it.
    thread.m_pMainWnd = nullptr;
}

TEST(ToolkitDialogTest, BackgroundIsPaintedAroundTheVisibleChildrenButNotGroupBoxes) {
    ToolkitDialog dialog;
    dialog.open();
    ui::Rect client;
    ui::getClientRect(dialog.m_hWnd, client);
    const ui::DeviceContextHandle dc = ui::createCompatibleDC(nullptr);
    ui::BitmapInfoHeader header;
    header.width = client.right;
    // A negative height stores the rows from the top down.
    header.height = -client.bottom;
    header.bitCount = 32;
    void* bits = nullptr;
    const ui::GdiObjectHandle bitmap = ui::createDIBSection(dc, header, 0, &bits);
    const ui::GdiObjectHandle previous = ui::selectObject(dc, bitmap);
    // The context is painted in client coordinates, while centreOf gives screen coordinates.
    const auto centreInClient = [&](int32_t id) {
        ui::Point point = centreOf(dialog.getItemHandle(id));
        ui::screenToClient(dialog.m_hWnd, point);
        return point;
    };
    const auto paintAndRead = [&](int32_t id) {
        // Filled again for each reading, so that paint from an earlier call cannot be taken for
        // new paint.
        ui::fillSolidRect(dc, client, ui::rgb(1, 2, 3));
        EXPECT_TRUE(dialog.paintBackgroundAroundChildren(dc));
        const ui::Point at = centreInClient(id);
        return ui::getPixel(dc, at.x, at.y);
    };
    // The colour of the brush that onDialogColour returns, which shows that the dialog is asked
    // for its background.
    const uint32_t brush = ui::rgb(10, 200, 30);
    EXPECT_EQ(paintAndRead(kApply), ui::rgb(1, 2, 3));  // a visible child keeps its pixels
    EXPECT_EQ(paintAndRead(kFrame), brush);             // a group box does not
    // A spot near the top right corner, away from the controls.
    EXPECT_EQ(ui::getPixel(dc, client.right - 2, 2), brush);
    // A hidden child is no longer left out, so the brush covers its place.
    dialog.hideItem(kApply);
    EXPECT_EQ(paintAndRead(kApply), brush);
    ui::selectObject(dc, previous);
    ui::deleteObject(bitmap);
    ui::deleteDC(dc);
}

TEST(ToolkitDialogTest, IconsAndItemOperationsActOnTheDialogsOwnWindow) {
    const ui::ResourceModule module = ui::resourceModule(u"toolkit dialog tests");
    ui::addResource(module, u"ICON", ui::ResourceName(u"TOOLKIT.ICON"),
                    testsupport::pngBytes(4, 4, 0xFF2040C0));
    // A PNG signature with nothing after it: the resource is found but cannot be decoded.
    ui::addResource(module, u"ICON", ui::ResourceName(u"TOOLKIT.BROKEN"), "\x89PNG\r\n\x1a\n");
    // Other icons may be alive already, so the counts below are taken relative to this.
    const size_t iconsBefore = ui::liveIconCount();
    {
        ToolkitDialog dialog;
        // The icon is set on a window, and before open there is none.
        EXPECT_FALSE(dialog.setIcon(u"TOOLKIT.ICON"));  // no window yet
        dialog.open();
        EXPECT_TRUE(dialog.setIcon(u"TOOLKIT.ICON"));
        const auto iconOf = [&](uintptr_t which) {
            return reinterpret_cast<ui::IconHandle>(dialog.SendMessage(ui::WM_GETICON, which));
        };
        // Each at the system's size for it, and real icons the window can draw.
        const struct {
            uintptr_t which;
            int width;
            int height;
        } sizes[] = {{ui::ICON_BIG, ui::SM_CXICON, ui::SM_CYICON},
                     {ui::ICON_SMALL, ui::SM_CXSMICON, ui::SM_CYSMICON}};
        // The 4 by 4 picture has to be scaled, and separately for each of the two sizes.
        for (const auto& size : sizes) {
            int32_t width = 0;
            int32_t height = 0;
            ASSERT_TRUE(ui::getIconSize(iconOf(size.which), width, height)) << size.which;
            EXPECT_EQ(width, ui::getSystemMetrics(size.width));
            EXPECT_EQ(height, ui::getSystemMetrics(size.height));
        }
        // A missing or broken icon leaves the shown ones; a new one replaces them.
        const ui::IconHandle shown = iconOf(ui::ICON_BIG);
        EXPECT_FALSE(dialog.setIcon(u"NO.SUCH.ICON"));
        EXPECT_FALSE(dialog.setIcon(u"TOOLKIT.BROKEN"));
        // The new icon must be complete before the old one is given up.
        EXPECT_EQ(iconOf(ui::ICON_BIG), shown);
        EXPECT_TRUE(dialog.setIcon(u"TOOLKIT.ICON"));
        // The replaced icon is destroyed, as the dialog owns it.
        EXPECT_FALSE(ui::isIcon(shown));
        // One big and one small icon, however often they were set.
        EXPECT_EQ(ui::liveIconCount(), iconsBefore + 2);
    }
    EXPECT_EQ(ui::liveIconCount(), iconsBefore);  // the dialog's icons went with it

    ToolkitDialog dialog;
    dialog.open();

    dialog.setTitle(u"Renamed");
    EXPECT_EQ(dialog.GetWindowText(), u"Renamed");
    dialog.setItemText(kApply, u"&Use");
    EXPECT_EQ(ui::getWindowText(dialog.getItemHandle(kApply)), u"&Use");
    dialog.disableItem(kOther);
    EXPECT_FALSE(ui::isWindowEnabled(dialog.getItemHandle(kOther)));
    dialog.enableItem(kOther);
    EXPECT_TRUE(ui::isWindowEnabled(dialog.getItemHandle(kOther)));
    EXPECT_TRUE(dialog.hasItem(kOther));
    EXPECT_FALSE(dialog.hasItem(4242));
    dialog.setItemText(4242, u"nobody");  // no such child: nothing
    EXPECT_TRUE(dialog.isVisible());
    // Stays at -1 until EndDialog gives a result.
    EXPECT_EQ(dialog.getResult(), -1);
}

// A plain window taking the menu look for one tracked menu.
TEST(ToolkitDialogTest, StyleSubclassGivesAnyWindowTheMenuLook) {
    const ui::WindowHandle handle =
        ui::createWindow(0, u"Static", u"plain", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 80, 40, nullptr, 0);
    mfcutil::widgets::StyleSubclassDialog style;
    // Messages of the window now pass through `style`, which answers the measuring and drawing
    // requests of the menu.
    ASSERT_TRUE(style.SubclassWindow(handle));
    ui::CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(ui::MF_STRING, 71, u"&Show");
    ui::InteractionScript script;
    script.chooseMenu(u"&Show");
    // TPM_RETURNCMD makes the chosen id the return value.
    EXPECT_EQ(menu.TrackPopupMenu(ui::TPM_RETURNCMD, 5, 5, &style), 71);
    const std::vector<ui::MenuItemView> shown = ui::lastTrackedMenu();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].ownerDrawn);
    // No shortcut and no default item: the plain caption plus 42.
    EXPECT_EQ(shown[0].rect.right - shown[0].rect.left, guiWidth(u"Show") + 42);
    // Detached before the window is destroyed, so the object no longer refers to it.
    style.UnsubclassWindow();
    ui::destroyWindow(handle);
}

TEST(ToolkitDialogTest, WaitingForAModelessDialogPumpsUntilItHasAResult) {
    ToolkitDialog dialog;
    // Waiting needs the thread object to pump with; without one the call returns at once.
    EXPECT_EQ(dialog.waitForResult(), -1);  // no thread object
    ui::CWinThread thread;
    dialog.open();
    // Both calls wait in the queue and run inside waitForResult, which pumps until the second one
    // has ended the dialog.
    dialog.postCall(5, {});
    dialog.postCall(8, {});  // ends the dialog
    EXPECT_EQ(dialog.waitForResult(), ui::IDOK);
    EXPECT_EQ(dialog.commands, (std::vector<int32_t>{5, 8}));
}

}  // namespace

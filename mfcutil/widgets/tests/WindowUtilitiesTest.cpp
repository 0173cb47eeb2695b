/*
 * Exercises the window helpers against live windows: class and mnemonic tests, pictures,
 * clipboard, cursor, keyboard, monitors and a button embedded in an edit. The fixture creates one
 * small visible dialog per test and child() hangs numbered controls on it; many expected numbers
 * come from that dialog's position and size. Keyboard state and monitor list live outside the
 * dialog, so the tests that change them put them back themselves.
 */
#include "mfcutil/widgets/WindowUtilities.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>

#include "mfcutil/widgets/OffscreenBitmap.h"
#include "platform/ui/core/Clipboard.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/ImageResources.h"
#include "platform/ui/gdi/Png.h"
#include "testsupport/TestEnvironment.h"

using namespace mfcutil::widgets;
namespace ui = platform::ui;

namespace {

// A framed window that may be made smaller than the system's smallest size.
ui::LResult smallWindowProcedure(ui::WindowHandle window, uint32_t message, ui::WParam wParam,
                                 ui::LParam lParam) {
    // The fixture's dialog is 120 by 80 and the picture tests expect exactly that, so a larger
    // minimum track size would break them. For this message lParam points to the structure to
    // fill.
    if (message == ui::WM_GETMINMAXINFO && lParam != 0) {
        reinterpret_cast<ui::MinMaxInfo*>(lParam)->minTrackSize = {0, 0};
        return 0;
    }
    return ui::defWindowProcedure(window, message, wParam, lParam);
}

class WindowUtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::registerClass(u"UtilitiesDialog", &smallWindowProcedure);
        ui::registerClass(u"ButtonX", &ui::defWindowProcedure);
        dialog_ = ui::createWindow(0, u"UtilitiesDialog", u"dialog", ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE,
                                   10, 10, 120, 80, nullptr, 0);
    }
    void TearDown() override { ui::destroyWindow(dialog_); }
    // The id is raised before use, so the first child gets 101 and id_ holds the id of the newest
    // child.
    ui::WindowHandle child(std::u16string_view className, std::u16string_view text, uint32_t style = 0) {
        return ui::createWindow(0, className, text, ui::WS_CHILD | ui::WS_VISIBLE | style, 0, 0, 40, 12,
                                dialog_, ++id_);
    }
    ui::WindowHandle dialog_ = nullptr;
    intptr_t id_ = 100;
};

TEST_F(WindowUtilitiesTest, ClassTestsCompareTheWholeNameExactly) {
    const ui::WindowHandle button = child(u"Button", u"");
    // The class name only begins with "Button", so a prefix comparison would wrongly accept this
    // window.
    const ui::WindowHandle longer = child(u"ButtonX", u"");
    const ui::WindowHandle edit = child(u"Edit", u"");
    EXPECT_TRUE(isButtonWindow(button));
    EXPECT_FALSE(isButtonWindow(longer));
    EXPECT_FALSE(isButtonWindow(nullptr));
    EXPECT_TRUE(isEditWindow(edit));
    EXPECT_FALSE(isStaticWindow(edit));
    EXPECT_EQ(mfcutil::widgets::getWindowText(edit), u"");
    EXPECT_EQ(mfcutil::widgets::getWindowText(WindowHandle{}), u"");
    EXPECT_TRUE(isWindowOfCurrentThread(edit));
    EXPECT_EQ(getWindowId(edit), id_);
}

TEST_F(WindowUtilitiesTest, DuplicateMnemonicsAreTheEntriesThatShareOne) {
    const ui::WindowHandle a1 = child(u"Static", u"&Alpha:");
    child(u"Button", u"&Beta");
    child(u"Static", u"No mnemonic");
    child(u"Static", u"Also none");
    const ui::WindowHandle a2 = child(u"Button", u"&alpha too");
    child(u"Button", u"&Beta hidden", 0);
    // Hides "&Beta hidden", whose handle was not kept: it was created right after a2 and so
    // follows it among the siblings.
    ui::showWindow(ui::getWindow(a2, ui::GW_HWNDNEXT), ui::SW_HIDE);
    const ui::WindowHandle disabled = child(u"Button", u"&Gamma");
    child(u"Button", u"&Gamma disabled");
    ui::enableWindow(disabled, false);
    // Eight children minus the two without a mnemonic make six, hidden and disabled ones included.
    // Of the three pairs only the "a" pair is reported, without regard to case: one Beta is
    // hidden, and the first Gamma is disabled, the second staying enabled despite its text.
    EXPECT_EQ(collectMnemonics(dialog_).size(), 6u);
    EXPECT_EQ(findDuplicateMnemonics(dialog_), (std::vector<MnemonicEntry>{{u'a', a1}, {u'a', a2}}));
}

TEST_F(WindowUtilitiesTest, SavedPicturesAreBmpFilesWithTheirPixelsAfterTheHeaders) {
    qortest::TempFolder folder;
    child(u"Button", u"OK");
    const std::string path = (folder / "window.bmp").string();
    ASSERT_TRUE(saveWindowImage(dialog_, path));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Guards the reads below: the furthest starts at 22 and ends at 26, inside the 54 header bytes
    // (14 + 40).
    ASSERT_GE(bytes.size(), 54u);
    // Copies with memcpy because the fields sit at offsets such as 2 and 10, which are not aligned
    // for uint32_t.
    const auto word = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(word(2), bytes.size());
    EXPECT_EQ(word(10), 54u);
    EXPECT_EQ(word(14), 40u);
    EXPECT_EQ(word(18), 120u);
    EXPECT_EQ(word(22), 80u);
    // 54 + 120 * 80 * 4 = 38454: at four bytes a pixel the rows need no padding.
    EXPECT_EQ(bytes.size(), 54u + 120u * 80u * 4u);
    EXPECT_FALSE(saveWindowImage(nullptr, path));
    EXPECT_FALSE(saveWindowImage(dialog_, (folder / "missing" / "window.bmp").string()));
}

// A colour (0x00BBGGRR) as a picture's pixels read (0x00RRGGBB).
uint32_t rgbOfColour(uint32_t colour) {
    // Red and blue change places and green stays: 0x00112233 becomes 0x330000 | 0x2200 | 0x11 =
    // 0x00332211.
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

TEST_F(WindowUtilitiesTest, ACapturedWindowHoldsItsFrameAndChildrenAtTheAskedSize) {
    // A child showing a blue bitmap at the client's top left.
    const ui::GdiObjectHandle blue =
        ui::createBitmapFromImage(ui::PixelImage{4, 4, std::vector<uint32_t>(16, 0xFF0000FF)}, 24);
    const ui::WindowHandle picture = child(u"Static", u"", ui::SS_BITMAP);
    ui::sendMessage(picture, ui::STM_SETIMAGE, ui::IMAGE_BITMAP, reinterpret_cast<ui::LParam>(blue));
    ui::Rect whole;
    ui::getWindowRect(dialog_, whole);
    ui::Point client{0, 0};
    ui::clientToScreen(dialog_, client);
    // A capture starts at the window's outer corner, so the client's origin has to be expressed
    // relative to that corner before pixels can be looked up.
    const int32_t x = client.x - whole.left;
    const int32_t y = client.y - whole.top;
    ASSERT_GT(y, 0);  // a caption above the client

    for (const bool fromScreen : {false, true}) {
        OffscreenBitmap image;
        ASSERT_TRUE(captureWindow(dialog_, image, {0, 0}, fromScreen));
        EXPECT_EQ(image.width, 120);
        EXPECT_EQ(image.height, 80);
        EXPECT_EQ(image.bitsPerPixel, 24u);
        // One pixel in from the client's corner lies within the 4 by 4 bitmap; x + 5 in the next
        // check lies past its last column, x + 3, where the face colour shows.
        EXPECT_EQ(image.getPixel(x + 1, y + 1), 0x0000FFu) << fromScreen;
        EXPECT_EQ(image.getPixel(x + 5, y + 1), rgbOfColour(ui::getSysColor(ui::COLOR_BTNFACE)));  // erased
        EXPECT_EQ(image.getPixel(1, 1), rgbOfColour(ui::getSysColor(ui::COLOR_HIGHLIGHT)));        // caption
    }
    // A size of its own; a size missing either side takes the window's.
    OffscreenBitmap small;
    ASSERT_TRUE(captureWindow(dialog_, small, {30, 20}, false));
    EXPECT_EQ(small.width, 30);
    EXPECT_EQ(small.height, 20);
    ASSERT_TRUE(captureWindow(dialog_, small, {30, 0}, false));
    EXPECT_EQ(small.width, 120);
    EXPECT_FALSE(captureWindow(nullptr, small, {30, 20}, false));
    // The control goes before the bitmap, so no window still shows the bitmap when it is deleted.
    ui::destroyWindow(picture);
    ui::deleteObject(blue);
}

TEST_F(WindowUtilitiesTest, ClipboardCursorAndRectangles) {
    ASSERT_TRUE(copyTextToClipboard(dialog_, std::u16string(u"Grüße")));
    EXPECT_EQ(ui::getClipboardText(), std::u16string(u"Grüße"));
    ASSERT_TRUE(copyTextToClipboard(dialog_, std::string("plain")));
    EXPECT_EQ(ui::getClipboardAnsiText(), std::string("plain"));
    // Held open by another thread, the clipboard takes nothing.
    ASSERT_TRUE(ui::openClipboard(nullptr));
    // Starts as true so that the false checked later can only come from the call.
    bool copied = true;
    // join() comes before closeClipboard(), so this thread holds the clipboard for the whole
    // attempt.
    std::thread([&] { copied = copyTextToClipboard(nullptr, std::u16string(u"other")); }).join();
    ui::closeClipboard();
    EXPECT_FALSE(copied);
    EXPECT_EQ(ui::getClipboardAnsiText(), std::string("plain"));

    setStandardCursor(4);
    EXPECT_EQ(ui::getCursor(), ui::loadCursor(ui::kCursorHand));
    setStandardCursor(0);
    EXPECT_EQ(ui::getCursor(), nullptr);

    EXPECT_TRUE(isRectInside({10, 10, 5, 5}, {10, 10, 5, 5}));
    EXPECT_FALSE(isRectInside({10, 10, 6, 5}, {10, 10, 5, 5}));
    // 2147483000 + 2000 passes 2147483647; a 32-bit sum would wrap to a negative right edge and
    // seem to fit.
    EXPECT_FALSE(isRectInside({2147483000, 0, 2000, 1}, {0, 0, 2147483647, 10}));
}

TEST_F(WindowUtilitiesTest, OwnersMessagesKeysAndContextRectangles) {
    EXPECT_EQ(getWindowProcessId(dialog_), static_cast<uint32_t>(::getpid()));
    EXPECT_EQ(mfcutil::widgets::getWindowThreadId(dialog_), ui::getWindowThreadId(dialog_));
    EXPECT_NE(mfcutil::widgets::getWindowThreadId(dialog_), 0u);
    ui::WindowHandle gone = child(u"Static", u"gone");
    ui::destroyWindow(gone);
    // The handle value outlives its window, and both owner queries must answer 0 for it.
    EXPECT_EQ(getWindowProcessId(gone), 0u);
    EXPECT_EQ(mfcutil::widgets::getWindowThreadId(gone), 0u);

    EXPECT_EQ(registerWindowMessage(nullptr), 0u);
    EXPECT_EQ(registerWindowMessage(u""), 0u);
    const uint32_t named = registerWindowMessage(u"qor.widgets.Utilities");
    EXPECT_GE(named, 0xC000u);
    EXPECT_EQ(registerWindowMessage(u"qor.widgets.Utilities"), named);

    uint8_t keys[256] = {};
    ui::setKeyboardState(keys);
    EXPECT_EQ(characterOfVirtualKey('A'), u'a');
    EXPECT_EQ(characterOfVirtualKey('7'), u'7');
    EXPECT_EQ(characterOfVirtualKey(0x70), 0);   // F1 makes no character
    // The low byte of 0x141 is 0x41, 'A', so cutting the code to one byte would yield a letter
    // here.
    EXPECT_EQ(characterOfVirtualKey(0x141), 0);  // past one byte: no key
    keys[0x10] = 0x80;                           // Shift down
    ui::setKeyboardState(keys);
    EXPECT_EQ(characterOfVirtualKey('A'), u'A');
    // Releases Shift again so that tests run later in this thread do not see it held.
    ui::setKeyboardState(std::array<uint8_t, 256>{}.data());

    ui::DeviceContextHandle dc = ui::getDC(dialog_);
    EXPECT_EQ(getWindowRectangleOfDC(dc), (WindowRectangle{10, 10, 120, 80}));
    ui::releaseDC(dialog_, dc);
    ui::DeviceContextHandle memory = ui::createCompatibleDC(nullptr);
    EXPECT_EQ(getWindowRectangleOfDC(memory), WindowRectangle{});
    ui::deleteDC(memory);
    EXPECT_EQ(getWindowRectangleOfDC(nullptr), WindowRectangle{});
}

TEST_F(WindowUtilitiesTest, AnEmbeddedButtonTakesTheRightEdgeOfTheEdit) {
    const ui::WindowHandle edit =
        ui::createWindow(0, u"Edit", u"", ui::WS_CHILD | ui::WS_VISIBLE, 10, 5, 100, 20, dialog_, 1);
    const ui::WindowHandle button =
        ui::createWindow(0, u"Button", u"...", ui::WS_CHILD | ui::WS_VISIBLE, 0, 0, 16, 10, dialog_, 2);
    // Taken before the button is attached, as attaching narrows the client area by the button's
    // width, 16.
    ui::Rect before;
    ui::getClientRect(edit, before);
    EXPECT_FALSE(attachEmbeddedButton(edit, nullptr));
    ASSERT_TRUE(attachEmbeddedButton(edit, button));
    ui::Rect client;
    ui::getClientRect(edit, client);
    EXPECT_EQ(client.right, before.right - 16);
    EXPECT_NE(getWindowProperty(edit, u"http://www.varno.example/namespace/win32/ui/property/object"),
              nullptr);
    // Resized, the edit takes its button along into the margin.
    ui::setWindowPos(edit, nullptr, 0, 0, 150, 24, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
    ui::getClientRect(edit, client);
    ui::Rect placed;
    ui::getWindowRect(button, placed);
    ui::Point corner{client.right, client.top};
    ui::clientToScreen(edit, corner);
    EXPECT_EQ(placed.left, corner.x);
    EXPECT_EQ(placed.top, corner.y);
    EXPECT_EQ(placed.right - placed.left, 16);
    EXPECT_EQ(placed.bottom - placed.top, client.bottom - client.top);
    EXPECT_EQ(ui::sendMessage(edit, ui::WM_NCHITTEST, 0, 0) == ui::HTNOWHERE, false);
    // The mouse reaches the button through the edit's margin; the text area stays the edit's.
    ui::setWindowPos(dialog_, nullptr, 0, 0, 300, 200, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
    // The resized edit runs from 10 to 160, past the 120 wide dialog, so the dialog was enlarged
    // first; the point must lie inside it to hit the button.
    EXPECT_EQ(ui::windowFromPoint({(placed.left + placed.right) / 2, (placed.top + placed.bottom) / 2}),
              button);
    EXPECT_EQ(ui::windowFromPoint({corner.x - 5, corner.y + 5}), edit);
    EXPECT_TRUE(ui::destroyWindow(edit));
}

TEST_F(WindowUtilitiesTest, AWindowAcrossTwoMonitorsIsNotOnASingleOne) {
    // The monitor list is not part of the fixture, so it is saved and put back by hand; the checks
    // in between are EXPECTs, which do not leave the test early.
    const std::vector<ui::Monitor> saved = ui::getMonitors();
    ui::setMonitors(
        {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}}});
    EXPECT_TRUE(isOnSingleMonitor(dialog_));
    // From 1900 the 120 wide window reaches 2020, across the border between the monitors at 1920.
    ui::setWindowPos(dialog_, nullptr, 1900, 10, 0, 0, ui::SWP_NOSIZE | ui::SWP_NOZORDER);
    EXPECT_FALSE(isOnSingleMonitor(dialog_));
    ui::setMonitors(saved);
    EXPECT_TRUE(isOnSingleMonitor(dialog_));
}

}  // namespace

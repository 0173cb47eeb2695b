#pragma once
// Free functions over the window manager that dialogs, pages and entry code use
// instead of raw calls. Every one takes a null or invalid window and answers
// the neutral value (null, false, empty, zero).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/core/Types.h"

namespace platform::ui {
using GdiObjectHandle = struct GdiObjectTag*;
}

namespace mfcutil::widgets {

class OffscreenBitmap;
struct PictureSize;

using platform::ui::WindowHandle;

// A rectangle as a corner and a size.
struct WindowRectangle {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const WindowRectangle&, const WindowRectangle&) = default;
};

struct MnemonicEntry {
    char16_t mnemonic = 0;
    WindowHandle window = nullptr;
    friend bool operator==(const MnemonicEntry&, const MnemonicEntry&) = default;
};

void* getWindowProperty(WindowHandle window, const std::u16string& name);
bool setWindowProperty(WindowHandle window, const std::u16string& name, void* value);
void* removeWindowProperty(WindowHandle window, const std::u16string& name);

WindowHandle getWindowOwner(WindowHandle window);
intptr_t getWindowUserData(WindowHandle window);
intptr_t getWindowId(WindowHandle window);
platform::ui::WindowProcedure getWindowProcedure(WindowHandle window);
uint32_t getWindowStyle(WindowHandle window);
platform::ui::WindowProcedure setWindowProcedure(WindowHandle window,
                                                 platform::ui::WindowProcedure procedure);
std::u16string getWindowText(WindowHandle window);
// Up to 1023 characters.
std::u16string getClassName(WindowHandle window);
bool isWindowOfCurrentThread(WindowHandle window);
// 0 for a window that does not exist.
uint32_t getWindowProcessId(WindowHandle window);
uint32_t getWindowThreadId(WindowHandle window);
// The process-wide number of a named message; 0 for null or a name the table
// refuses.
uint32_t registerWindowMessage(const char16_t* name);
// The one character the key makes under the current keyboard state, else 0.
char16_t characterOfVirtualKey(uint32_t virtualKey);
// The window rectangle of the context's window; all zero without one.
WindowRectangle getWindowRectangleOfDC(platform::ui::DeviceContextHandle dc);
// WM_COMMAND with lParam 0, and WM_NULL, posted to a window that is not null.
void postCommand(WindowHandle window, platform::ui::WParam wParam);
void postNullMessage(WindowHandle window);

// Exact class names: "Button", "ComboBox", "#32770", "Edit", "ListBox",
// "msctls_updown32", "Static", "SysTreeView32".
bool isButtonWindow(WindowHandle window);
bool isComboBoxWindow(WindowHandle window);
bool isDialogWindow(WindowHandle window);
bool isEditWindow(WindowHandle window);
bool isListBoxWindow(WindowHandle window);
bool isUpDownWindow(WindowHandle window);
bool isStaticWindow(WindowHandle window);
bool isTreeViewWindow(WindowHandle window);

// Replaces the edit's procedure so that the button sits inside its right edge:
// the text area ends where the button begins, the button follows the edit's
// size and clicks on the margin reach it; undone when the edit goes. False
// unless both are windows; a second call only changes the button.
bool attachEmbeddedButton(WindowHandle edit, WindowHandle button);
// False only when the window lies on two or more monitors.
bool isOnSingleMonitor(WindowHandle window);

// The virtual screen of every monitor.
WindowRectangle getScreenRectangle();
// The desktop window's client area.
WindowRectangle getDesktopRectangle();
bool isRectInside(const WindowRectangle& inner, const WindowRectangle& outer);
bool isRemoteSession();
// Of the desktop: pixels across and down per millimetre.
std::pair<double, double> getPixelsPerMillimetre();
platform::ui::Point getCursorPositionInWindow(WindowHandle window);
// The screen point of the last message read.
platform::ui::Point getMessagePosition();

// 0 hides the cursor; 1 arrow, 2 hourglass, 3 arrow with hourglass, 4 hand.
void setStandardCursor(int32_t index);

// False when the clipboard cannot be opened or the text not be stored.
bool copyTextToClipboard(WindowHandle owner, const std::string& text);
bool copyTextToClipboard(WindowHandle owner, const std::u16string& text);

// A picture of the window in `image` (made anew with 24 bits a pixel, of the
// window's size unless `size` gives a width and a height): the window paints
// itself with its frame and children (WM_PRINT). With `fromScreen` it is
// updated first; its pixels on the screen are what it paints, since the
// headless desktop keeps none. False for no window or a picture not made.
bool captureWindow(WindowHandle window, OffscreenBitmap& image, PictureSize size, bool fromScreen);

// The bitmap as a packed picture: its info header (40 bytes), no colour table
// at 24 and 32 bits, then the rows bottom-up; empty on failure.
std::string bitmapToPackedDib(platform::ui::GdiObjectHandle bitmap);
// Prints the window with its children into a bitmap of its size and writes it
// as a BMP file (created or replaced); false when nothing was written.
bool saveWindowImage(WindowHandle window, const std::string& path);

// The enabled, visible labels and buttons of the dialog (with an enabled and
// visible parent) and the mnemonic of each, in child order.
std::vector<MnemonicEntry> collectMnemonics(WindowHandle dialog);
// The entries whose mnemonic another one shares, sorted by mnemonic.
std::vector<MnemonicEntry> findDuplicateMnemonics(WindowHandle dialog);

// Debug listings and probes with no meaning in this window system: they walk
// what there is and report nothing.
void dumpChildWindows(WindowHandle window);
void dumpAllWindows();
void nudgeMouse();
// Every face name draws here, with the built-in glyphs.
bool fontExists(const std::u16string& faceName);

}  // namespace mfcutil::widgets

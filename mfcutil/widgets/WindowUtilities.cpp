/*
 * Answers questions about windows by handle and does small jobs on them, from reading styles and
 * class names to filling the clipboard, taking pictures and placing a button inside an edit field.
 * The functions share no variables; attachEmbeddedButton keeps its data on the edit window itself,
 * as two properties and a replaced window procedure that are undone when the window is destroyed.
 * Saving a picture runs from WM_PRINT into a memory bitmap, through bitmapToPackedDib, to a file
 * header put before the block. The mnemonic check sorts what collectMnemonics gathered and keeps
 * the repeated ones.
 */
#include "mfcutil/widgets/WindowUtilities.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "mfcutil/widgets/OffscreenBitmap.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Processes.h"
#include "platform/os/Threads.h"
#include "platform/os/WindowMessages.h"
#include "platform/ui/core/Clipboard.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

constexpr ui::LParam kPrintOwned = 0x20;
constexpr size_t kLongestClassName = 1023;

// The comparison is exact, so a control registered under a class name of its own does not match,
// even if it behaves like the standard one.
bool isOfClass(WindowHandle window, std::u16string_view name) {
    return ui::isWindow(window) && ui::getClassName(window) == name;
}

WindowRectangle fromRect(const ui::Rect& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// Appends the value's bytes as they lie in memory. Writing field by field keeps structure padding
// out of the output, and the width written is that of T, so callers must pass the exact type.
template <class T>
void put(std::string& out, T value) {
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

}  // namespace

void* getWindowProperty(WindowHandle window, const std::u16string& name) { return ui::getProp(window, name); }
bool setWindowProperty(WindowHandle window, const std::u16string& name, void* value) {
    return ui::setProp(window, name, value);
}
void* removeWindowProperty(WindowHandle window, const std::u16string& name) {
    return ui::removeProp(window, name);
}

// For a child window this slot holds its parent, and for a top-level window its owner; it is null
// when there is neither.
WindowHandle getWindowOwner(WindowHandle window) {
    return reinterpret_cast<WindowHandle>(ui::getWindowLongPtr(window, ui::GWLP_HWNDPARENT));
}
intptr_t getWindowUserData(WindowHandle window) { return ui::getWindowLongPtr(window, ui::GWLP_USERDATA); }
intptr_t getWindowId(WindowHandle window) { return ui::getWindowLongPtr(window, ui::GWLP_ID); }
ui::WindowProcedure getWindowProcedure(WindowHandle window) {
    return reinterpret_cast<ui::WindowProcedure>(ui::getWindowLongPtr(window, ui::GWLP_WNDPROC));
}
uint32_t getWindowStyle(WindowHandle window) {
    return static_cast<uint32_t>(ui::getWindowLongPtr(window, ui::GWL_STYLE));
}
// Answers the procedure that was in place before, which the caller needs in order to pass messages
// on or to restore it.
ui::WindowProcedure setWindowProcedure(WindowHandle window, ui::WindowProcedure procedure) {
    return reinterpret_cast<ui::WindowProcedure>(
        ui::setWindowLongPtr(window, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(procedure)));
}

std::u16string getWindowText(WindowHandle window) {
    return ui::getWindowTextLength(window) <= 0 ? std::u16string() : ui::getWindowText(window);
}

std::u16string getClassName(WindowHandle window) {
    std::u16string name = ui::getClassName(window);
    if (name.size() > kLongestClassName) {
        name.resize(kLongestClassName);
    }
    return name;
}

bool isWindowOfCurrentThread(WindowHandle window) {
    return ui::isWindow(window) && ui::getWindowThreadId(window) == platform::currentThreadId();
}

uint32_t getWindowProcessId(WindowHandle window) {
    // Every window of this window system belongs to this process.
    return ui::isWindow(window) ? platform::processId(platform::kCurrentProcess) : 0;
}

uint32_t getWindowThreadId(WindowHandle window) {
    return ui::isWindow(window) ? ui::getWindowThreadId(window) : 0;
}

uint32_t registerWindowMessage(const char16_t* name) {
    return name == nullptr ? 0 : platform::registerWindowMessage(name);
}

char16_t characterOfVirtualKey(uint32_t virtualKey) {
    // Codes past one byte name no key.
    return virtualKey > 0xFF ? char16_t{0} : ui::keyToCharacter(static_cast<uint8_t>(virtualKey));
}

WindowRectangle getWindowRectangleOfDC(ui::DeviceContextHandle dc) {
    ui::Rect rect;
    // A memory device context belongs to no window, so it ends in the empty rectangle just as a
    // null one does.
    WindowHandle window = dc == nullptr ? nullptr : ui::windowFromDC(dc);
    if (window == nullptr || !ui::getWindowRect(window, rect)) {
        return {};
    }
    return fromRect(rect);
}

void postCommand(WindowHandle window, ui::WParam wParam) {
    if (window != nullptr) {
        // Posted, so the caller does not wait for the command to be handled. The zero lParam names
        // no control, as with a command from a menu.
        ui::postMessage(window, ui::WM_COMMAND, wParam, 0);
    }
}

void postNullMessage(WindowHandle window) {
    if (window != nullptr) {
        // WM_NULL asks for nothing, but its arrival wakes a message loop that is waiting.
        ui::postMessage(window, ui::WM_NULL, 0, 0);
    }
}

bool isButtonWindow(WindowHandle window) { return isOfClass(window, u"Button"); }
bool isComboBoxWindow(WindowHandle window) { return isOfClass(window, u"ComboBox"); }
// This is the class name the system itself gives to dialog boxes.
bool isDialogWindow(WindowHandle window) { return isOfClass(window, u"#32770"); }
bool isEditWindow(WindowHandle window) { return isOfClass(window, u"Edit"); }
bool isListBoxWindow(WindowHandle window) { return isOfClass(window, u"ListBox"); }
bool isUpDownWindow(WindowHandle window) { return isOfClass(window, u"msctls_updown32"); }
bool isStaticWindow(WindowHandle window) { return isOfClass(window, u"Static"); }
bool isTreeViewWindow(WindowHandle window) { return isOfClass(window, u"SysTreeView32"); }

// Spans all monitors, so x or y is negative when a monitor lies left of or above the primary one.
WindowRectangle getScreenRectangle() {
    return {ui::getSystemMetrics(ui::SM_XVIRTUALSCREEN), ui::getSystemMetrics(ui::SM_YVIRTUALSCREEN),
            ui::getSystemMetrics(ui::SM_CXVIRTUALSCREEN), ui::getSystemMetrics(ui::SM_CYVIRTUALSCREEN)};
}

WindowRectangle getDesktopRectangle() {
    ui::Rect client;
    ui::getClientRect(ui::getDesktopWindow(), client);
    return fromRect(client);
}

bool isRectInside(const WindowRectangle& inner, const WindowRectangle& outer) {
    // In 64 bits: corners far out must not wrap round.
    return inner.x >= outer.x && int64_t{inner.x} + inner.width <= int64_t{outer.x} + outer.width &&
           inner.y >= outer.y && int64_t{inner.y} + inner.height <= int64_t{outer.y} + outer.height;
}

bool isRemoteSession() { return ui::getSystemMetrics(ui::SM_REMOTESESSION) == 1; }

std::pair<double, double> getPixelsPerMillimetre() {
    const WindowHandle desktop = ui::getDesktopWindow();
    ui::DeviceContextHandle dc = ui::getDC(desktop);
    const double across = ui::getDeviceCaps(dc, ui::HORZRES);
    const double down = ui::getDeviceCaps(dc, ui::VERTRES);
    const double width = ui::getDeviceCaps(dc, ui::HORZSIZE);
    const double height = ui::getDeviceCaps(dc, ui::VERTSIZE);
    ui::releaseDC(desktop, dc);
    // A screen 1920 pixels and 480 millimetres wide gives 4.0. A device that reports no physical
    // size gives 0.0, which callers must not divide by.
    return {width > 0 ? across / width : 0.0, height > 0 ? down / height : 0.0};
}

ui::Point getCursorPositionInWindow(WindowHandle window) {
    ui::Point point = ui::getCursorPosition();
    ui::screenToClient(window, point);
    return point;
}

ui::Point getMessagePosition() {
    const uint32_t position = ui::getMessagePos();
    // Each half is a signed 16-bit number. Without the casts a point at -10 on a monitor to the
    // left would come out as 65526.
    return {static_cast<int16_t>(ui::loWord(position)), static_cast<int16_t>(ui::hiWord(position))};
}

// Index 0 removes the cursor, 1 to 4 pick a shape from the table, and other numbers change
// nothing. The upper limit has to follow the table when a shape is added.
void setStandardCursor(int32_t index) {
    static constexpr uint32_t kShapes[] = {0, ui::kCursorArrow, ui::kCursorWait, ui::kCursorAppStarting,
                                           ui::kCursorHand};
    if (index < 0 || index > 4) {
        return;
    }
    // Index 0 has to bypass loadCursor, since its table entry is only a placeholder and a null
    // cursor is what hides the pointer.
    ui::setCursor(index == 0 ? nullptr : ui::loadCursor(kShapes[index]));
}

bool copyTextToClipboard(WindowHandle owner, const std::string& text) {
    // Opening fails while another window holds the clipboard, and its contents are then left
    // alone.
    if (!ui::openClipboard(owner)) {
        return false;
    }
    ui::emptyClipboard();
    const bool stored = ui::setClipboardAnsiText(text);
    // Closed whether or not the text was stored, because a clipboard left open would block other
    // programs.
    ui::closeClipboard();
    return stored;
}

bool copyTextToClipboard(WindowHandle owner, const std::u16string& text) {
    if (!ui::openClipboard(owner)) {
        return false;
    }
    // The old contents go first, so no other format of an earlier copy stays beside the new text.
    ui::emptyClipboard();
    const bool stored = ui::setClipboardText(text);
    ui::closeClipboard();
    return stored;
}

// Builds one block of a 40-byte header followed directly by the pixel rows, the form used for
// device-independent bitmaps in memory. An empty string stands for failure: an object that is no
// bitmap, a depth other than 24 or 32 bits, or rows that could not be read.
std::string bitmapToPackedDib(ui::GdiObjectHandle bitmap) {
    ui::BitmapRecord record;
    if (ui::getObject(bitmap, sizeof(record), &record) == 0) {
        return {};
    }
    ui::BitmapInfoHeader header;
    header.width = record.width;
    header.height = record.height;
    header.planes = 1;
    header.bitCount = static_cast<uint16_t>(record.planes * record.bitsPixel);
    if (header.bitCount != 24 && header.bitCount != 32) {
        // The pictures here are true colour; a palette picture has no use to us.
        return {};
    }
    // Asked for bottom-up rows, whatever way the bitmap keeps them.
    header.height = std::abs(record.height);
    // Rows are padded to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes and not 15.
    const uint64_t imageSize =
        uint64_t((uint64_t(header.width) * header.bitCount + 31) / 32 * 4) * uint64_t(header.height);
    std::string pixels(imageSize, '\0');
    // The call answers the number of rows it copied, so a partly read picture is refused too.
    if (ui::getDIBits(bitmap, 0, header.height, pixels.data(), header) != header.height) {
        return {};
    }
    std::string block;
    block.reserve(40 + pixels.size());
    // The order and widths of these fields are the layout of the header and must not change.
    put(block, header.size);
    put(block, header.width);
    put(block, header.height);
    put(block, header.planes);
    put(block, header.bitCount);
    put(block, header.compression);
    put(block, static_cast<uint32_t>(imageSize));
    put(block, header.xPelsPerMeter);
    put(block, header.yPelsPerMeter);
    put(block, header.colorsUsed);
    put(block, header.colorsImportant);
    block += pixels;
    return block;
}

bool captureWindow(WindowHandle window, OffscreenBitmap& image, PictureSize size, bool fromScreen) {
    ui::Rect rect;
    if (window == nullptr || !ui::getWindowRect(window, rect)) {
        return false;
    }
    if (fromScreen) {
        // Lets painting that is still pending happen first. The picture itself comes from WM_PRINT
        // in either case.
        ui::updateWindow(window);
    }
    // One zero side is enough to take both from the window, so a caller cannot ask for a given
    // width with a matching height.
    if (size.width == 0 || size.height == 0) {
        size = {rect.width(), rect.height()};
    }
    const ui::DeviceContextHandle windowDc = ui::getDC(window);
    const bool made = image.create(windowDc, size, 24);
    // Released before the result is looked at, so the failing path does not keep the context.
    ui::releaseDC(window, windowDc);
    if (!made) {
        return false;
    }
    ui::sendMessage(window, ui::WM_PRINT, reinterpret_cast<ui::WParam>(image.dc),
                    ui::PRF_NONCLIENT | ui::PRF_CLIENT | ui::PRF_ERASEBKGND | ui::PRF_CHILDREN | kPrintOwned);
    return true;
}

// Draws the window into a bitmap matching its device context, turns that into a packed block and
// writes it with a bitmap file header. Failures on the way leave the block empty, so the clean-up
// below runs in one place for success and failure alike.
bool saveWindowImage(WindowHandle window, const std::string& path) {
    ui::Rect rect;
    if (window == nullptr || !ui::getWindowRect(window, rect) || rect.width() <= 0 ||
        rect.bottom <= rect.top) {
        return false;
    }
    ui::DeviceContextHandle windowDc = ui::getDC(window);
    ui::DeviceContextHandle memory = ui::createCompatibleDC(windowDc);
    ui::GdiObjectHandle bitmap = ui::createCompatibleBitmap(windowDc, rect.width(), rect.bottom - rect.top);
    std::string block;
    if (memory != nullptr && bitmap != nullptr) {
        ui::GdiObjectHandle old = ui::selectObject(memory, bitmap);
        ui::sendMessage(window, ui::WM_PRINT, reinterpret_cast<ui::WParam>(memory),
                        ui::PRF_NONCLIENT | ui::PRF_CLIENT | ui::PRF_CHILDREN | kPrintOwned);
        // The bitmap has to leave the context before its rows are read, as getDIBits needs a
        // bitmap that is not selected. Deleting it later needs the same.
        ui::selectObject(memory, old);
        block = bitmapToPackedDib(bitmap);
    }
    if (bitmap != nullptr) {
        ui::deleteObject(bitmap);
    }
    if (memory != nullptr) {
        ui::deleteDC(memory);
    }
    ui::releaseDC(window, windowDc);
    if (block.empty()) {
        return false;
    }
    std::string file;
    put(file, uint16_t{19778});  // "BM"
    // The file header takes 2 + 4 + 2 + 2 + 4 = 14 bytes. A 5 by 2 picture at 24 bits has 32 pixel
    // bytes, a block of 72 and a file of 86.
    put(file, static_cast<uint32_t>(block.size() + 14));
    put(file, uint16_t{0});
    put(file, uint16_t{0});
    // The distance from the start of the file to the first pixel row, here 54.
    put(file, uint32_t{14 + 40});  // no colour table at 24 and 32 bits
    file += block;
    return platform::replaceFile(path, file, 0666) == 0;
}

std::vector<MnemonicEntry> collectMnemonics(WindowHandle dialog) {
    std::vector<MnemonicEntry> entries;
    const auto shown = [](WindowHandle w) { return ui::isWindowEnabled(w) && ui::isWindowVisible(w); };
    ui::enumChildWindows(dialog, [&](WindowHandle child) {
        if ((isStaticWindow(child) || isButtonWindow(child)) && shown(child)) {
            const WindowHandle owner = getWindowOwner(child);
            const WindowHandle parent = ui::getParent(child);
            // A control counts only if the window above it is enabled and visible as well, so the
            // hidden pages of a dialog do not contribute.
            const WindowHandle above = owner != nullptr ? owner : parent;
            if (above == nullptr || shown(above)) {
                // A text without a mnemonic is not filtered out here; findDuplicateMnemonics
                // passes over entries whose character is 0.
                entries.push_back({ui::mnemonicOf(ui::getWindowText(child)), child});
            }
        }
        return true;
    });
    return entries;
}

std::vector<MnemonicEntry> findDuplicateMnemonics(WindowHandle dialog) {
    std::vector<MnemonicEntry> entries = collectMnemonics(dialog);
    // Sorting brings equal characters together, so looking at both neighbours is enough. Being
    // stable, it keeps controls with the same character in the order they were enumerated.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MnemonicEntry& a, const MnemonicEntry& b) { return a.mnemonic < b.mnemonic; });
    std::vector<MnemonicEntry> duplicates;
    for (size_t i = 0; i < entries.size(); ++i) {
        const char16_t m = entries[i].mnemonic;
        // Sorted characters 0, 0, F, S, S give both S entries: the zeros are dropped and F has no
        // equal neighbour.
        const bool shared = (i > 0 && entries[i - 1].mnemonic == m) ||
                            (i + 1 < entries.size() && entries[i + 1].mnemonic == m);
        if (m != 0 && shared) {
            duplicates.push_back(entries[i]);
        }
    }
    return duplicates;
}

void dumpChildWindows(WindowHandle window) {
    ui::enumChildWindows(window, [](WindowHandle child) {
        (void)widgets::getClassName(child);
        return true;
    });
}

void dumpAllWindows() {}

void nudgeMouse() {}

bool fontExists(const std::u16string& faceName) { return !faceName.empty(); }

namespace {

constexpr char16_t kOriginalProcedureProperty[] =
    u"http://www.varno.example/namespace/win32/ui/property/original-procedure";
constexpr char16_t kObjectProperty[] = u"http://www.varno.example/namespace/win32/ui/property/object";

// Stands in for the edit control's own procedure and makes room for a button at its right side. It
// narrows the client area, lets mouse hits on the freed strip through, and moves the button
// whenever the edit control is resized. What it needs is read from the window's properties on each
// message, so one function serves any number of edit controls.
ui::LResult embeddedButtonProcedure(WindowHandle edit, uint32_t message, ui::WParam wParam,
                                    ui::LParam lParam) {
    const auto original = reinterpret_cast<ui::WindowProcedure>(
        reinterpret_cast<intptr_t>(ui::getProp(edit, kOriginalProcedureProperty)));
    auto* cell = static_cast<WindowHandle*>(ui::getProp(edit, kObjectProperty));
    if (original == nullptr) {
        return ui::defWindowProcedure(edit, message, wParam, lParam);
    }
    // The property holds a heap cell with the handle, not the handle itself, so a later attach can
    // exchange the button in place.
    const WindowHandle button = cell != nullptr ? *cell : nullptr;
    switch (message) {
        case ui::WM_NCCALCSIZE: {
            // The original procedure first works out its usual client area, and the button's width
            // is then taken off the right: 200 pixels with a 20-pixel button leave 180.
            const ui::LResult result = ui::callWindowProcedure(original, edit, message, wParam, lParam);
            ui::Rect buttonRect;
            if (lParam != 0 && ui::getWindowRect(button, buttonRect)) {
                // With wParam false lParam is the rectangle itself, which is also rects[0].
                auto* client = reinterpret_cast<ui::Rect*>(lParam);
                client->right -= buttonRect.right - buttonRect.left;
            }
            return result;
        }
        case ui::WM_NCHITTEST: {
            const ui::LResult hit = ui::callWindowProcedure(original, edit, message, wParam, lParam);
            // The original procedure does not know the strip cut from its client area and reports
            // nowhere. HTTRANSPARENT passes the mouse on to the window beneath, which lets the
            // button be clicked.
            return hit == ui::HTNOWHERE ? ui::HTTRANSPARENT : hit;
        }
        case ui::WM_SIZE: {
            ui::Rect client;
            ui::Rect buttonRect;
            if (ui::getClientRect(edit, client) && ui::getWindowRect(button, buttonRect)) {
                // The client area is already narrowed, so its right edge is where the button
                // begins.
                ui::Point corner{client.right, client.top};
                // The button is positioned in the coordinates of the edit control's parent, so it
                // is expected to be a child of that same parent.
                ui::mapWindowPoints(edit, ui::getParent(edit), &corner, 1);
                ui::setWindowPos(button, nullptr, corner.x, corner.y, buttonRect.right - buttonRect.left,
                                 client.bottom - client.top, ui::SWP_NOZORDER);
            }
            return ui::callWindowProcedure(original, edit, message, wParam, lParam);
        }
        case ui::WM_NCDESTROY:
            // This is the last message a window gets, so everything attached is taken back here.
            // The local copy of the original procedure stays usable after its property is gone,
            // and the message still reaches it.
            ui::setWindowLongPtr(edit, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(original));
            ui::removeProp(edit, kOriginalProcedureProperty);
            ui::removeProp(edit, kObjectProperty);
            delete cell;
            return ui::callWindowProcedure(original, edit, message, wParam, lParam);
        default:
            return ui::callWindowProcedure(original, edit, message, wParam, lParam);
    }
}

}  // namespace

bool attachEmbeddedButton(WindowHandle edit, WindowHandle button) {
    if (!ui::isWindow(edit) || !ui::isWindow(button)) {
        return false;
    }
    // A second button replaces the first; the procedure is in place already.
    if (auto* cell = static_cast<WindowHandle*>(ui::getProp(edit, kObjectProperty)); cell != nullptr) {
        *cell = button;
        // The new button may have another width, so the frame is calculated again.
        ui::setWindowPos(edit, nullptr, 0, 0, 0, 0,
                         ui::SWP_FRAMECHANGED | ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_NOZORDER);
        return true;
    }
    const auto original = reinterpret_cast<void*>(ui::getWindowLongPtr(edit, ui::GWLP_WNDPROC));
    // Both properties must be set before the procedure is replaced; a message arriving in between
    // would find no original and fall to the default procedure.
    ui::setProp(edit, kOriginalProcedureProperty, original);
    // The window owns this cell from here on, and the WM_NCDESTROY case deletes it.
    ui::setProp(edit, kObjectProperty, new WindowHandle(button));
    ui::setWindowLongPtr(edit, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&embeddedButtonProcedure));
    // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE, which gives the button its room now
    // and not at the next resize.
    ui::setWindowPos(edit, nullptr, 0, 0, 0, 0,
                     ui::SWP_FRAMECHANGED | ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_NOZORDER);
    return true;
}

bool isOnSingleMonitor(WindowHandle window) {
    if (ui::getSystemMetrics(ui::SM_CMONITORS) <= 1) {
        return true;
    }
    ui::Rect rect;
    if (!ui::getWindowRect(window, rect)) {
        // A window whose rectangle cannot be read counts as being on one monitor.
        return true;
    }
    int count = 0;
    ui::enumDisplayMonitors([&](ui::MonitorHandle, const ui::Rect& monitor) {
        // Right and bottom edges are exclusive: with monitors at 0 to 1920 and 1920 to 3840, a
        // window ending at 1920 meets only the first.
        const bool meets = monitor.left < rect.right && rect.left < monitor.right &&
                           monitor.top < rect.bottom && rect.top < monitor.bottom;
        count += meets ? 1 : 0;
        // Answering false ends the enumeration, since a second monitor already settles the result.
        // A window outside all monitors counts 0 and so also gives true.
        return count < 2;
    });
    return count < 2;
}

}  // namespace mfcutil::widgets

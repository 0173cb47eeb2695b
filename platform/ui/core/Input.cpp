/*
 * Turns synthesised keys and mouse actions into posted window messages and keeps the key, cursor
 * and mouse-leave state behind them. A key goes through sendKey, which changes `keys` at once and
 * posts the message; noteKeyTaken later repeats the change in `takenKeys`, which keyToCharacter
 * reads. typeText builds on vkKeyScan and pressKey, and click on mouseButton, which moves the
 * cursor first if needed. The key and cursor state is shared by the process, while focus and the
 * last click belong to the calling thread's queue.
 */
#include "platform/ui/core/Input.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/WindowTable.h"
#include "platform/ui/core/Windows.h"

namespace platform::ui {

using namespace detail;

namespace {

// The state as input happens, and as the messages taken so far leave it
// (what translation and getKeyState go by).
std::array<std::atomic<uint8_t>, 256> keys{};
std::array<std::atomic<uint8_t>, 256> takenKeys{};
// Guards `cursor` and `leaveWindow` together, so a tracking request and the position it is judged
// by belong to the same moment.
std::mutex cursorLock;
Point cursor;
std::atomic<CursorHandle> shownCursor{nullptr};
std::atomic<uint32_t> doubleClickTime{500};
WindowHandle leaveWindow = nullptr;  // under cursorLock

constexpr uint8_t kDown = 0x80;
constexpr uint8_t kToggled = 0x01;

bool down(uint8_t vk) { return (keys[vk].load() & kDown) != 0; }
bool takenDown(uint8_t vk) { return (takenKeys[vk].load() & kDown) != 0; }

// Punctuation keys of the US layout: plain and shifted.
struct Punctuation {
    uint8_t key;
    char16_t plain;
    char16_t shifted;
};
constexpr Punctuation kPunctuation[] = {
    {VK_OEM_1, u';', u':'},     {VK_OEM_PLUS, u'=', u'+'},   {VK_OEM_COMMA, u',', u'<'},
    {VK_OEM_MINUS, u'-', u'_'}, {VK_OEM_PERIOD, u'.', u'>'}, {VK_OEM_2, u'/', u'?'},
    {VK_OEM_3, u'`', u'~'},     {VK_OEM_4, u'[', u'{'},      {VK_OEM_5, u'\\', u'|'},
    {VK_OEM_6, u']', u'}'},     {VK_OEM_7, u'\'', u'"'},
};
constexpr char16_t kShiftedDigits[] = u")!@#$%^&*(";

// Scan codes of the US layout's main keys (set 1), for lParam.
uint32_t scanCode(uint8_t vk) {
    // Built once, on the first call; a key that is not entered here has scan code 0.
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        const uint8_t starts[] = {0x10, 0x1E, 0x2C};
        // Codes run on along each row of letters: Q is 0x10, W 0x11, and P, the tenth, 0x19.
        for (int r = 0; r < 3; ++r) {
            for (int i = 0; rows[r][i] != 0; ++i) {
                t[static_cast<uint8_t>(rows[r][i])] = static_cast<uint8_t>(starts[r] + i);
            }
        }
        for (int d = 1; d <= 9; ++d) {
            t['0' + d] = static_cast<uint8_t>(0x01 + d);
        }
        // Zero sits to the right of 9 on the keyboard, so it follows 9's code 0x0A instead of
        // preceding 1's 0x02.
        t['0'] = 0x0B;
        t[VK_ESCAPE] = 0x01;
        t[VK_BACK] = 0x0E;
        t[VK_TAB] = 0x0F;
        t[VK_RETURN] = 0x1C;
        t[VK_CONTROL] = 0x1D;
        t[VK_SHIFT] = 0x2A;
        t[VK_MENU] = 0x38;
        t[VK_SPACE] = 0x39;
        t[VK_CAPITAL] = 0x3A;
        for (int f = 0; f < 10; ++f) {
            t[VK_F1 + f] = static_cast<uint8_t>(0x3B + f);
        }
        return t;
    }();
    return table[vk];
}

using KeyArray = std::array<std::atomic<uint8_t>, 256>;

void setKey(KeyArray& state, uint8_t vk, bool isDown) {
    uint8_t value = state[vk].load();
    // The toggle flips only when the key goes from up to down. A repeated press while it is held,
    // or its release, leaves Caps Lock as it was.
    if (isDown && (value & kDown) == 0 && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL)) {
        value ^= kToggled;
    }
    state[vk].store(isDown ? (value | kDown) : (value & ~kDown));
}

// Left and right modifier keys move the shared one too.
void setKeyAndShared(KeyArray& state, uint8_t vk, bool isDown) {
    setKey(state, vk, isDown);
    const uint8_t pairs[][3] = {{VK_LSHIFT, VK_RSHIFT, VK_SHIFT},
                                {VK_LCONTROL, VK_RCONTROL, VK_CONTROL},
                                {VK_LMENU, VK_RMENU, VK_MENU}};
    for (const auto& pair : pairs) {
        if (vk == pair[0] || vk == pair[1]) {
            const auto isSet = [&state](uint8_t k) { return (state[k].load() & kDown) != 0; };
            // The shared key stays down until both sides are up: with both Shift keys held,
            // releasing the left one leaves VK_SHIFT down.
            setKey(state, pair[2], isSet(pair[0]) || isSet(pair[1]));
        }
    }
}

void sendKey(uint8_t vk, bool isDown) {
    // Must be read before the state changes, as bit 30 of lParam reports the state before this
    // event.
    const bool wasDown = down(vk);
    setKeyAndShared(keys, vk, isDown);
    ThreadQueue& queue = currentQueue();
    WindowHandle target = queue.focus;
    const bool noFocus = target == nullptr;
    if (noFocus) {
        target = queue.active;
    }
    // Without a focus or active window no message is posted, but the key state has changed all the
    // same.
    if (target == nullptr) {
        return;
    }
    const bool alt = down(VK_MENU);
    // The state is already updated here, so when Alt itself is released `alt` is false; the last
    // test keeps that release a system key. Ctrl with Alt gives ordinary key messages, unless
    // there is no focus window or the key is F10.
    const bool system = noFocus || vk == VK_F10 || (alt && !down(VK_CONTROL)) || (!isDown && vk == VK_MENU);
    // A first press of A (scan code 0x1E) without Alt gives 0x001E0001; its release gives
    // 0xC01E0001.
    LParam lParam = 1 | static_cast<LParam>(scanCode(vk) << 16);
    if (alt) {
        lParam |= LParam{1} << 29;
    }
    if (wasDown) {
        lParam |= LParam{1} << 30;
    }
    // A release sets bit 30 whether or not the key was recorded as down.
    if (!isDown) {
        lParam |= (LParam{1} << 30) | (LParam{1} << 31);
    }
    const uint32_t message =
        isDown ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    postInput(target, message, vk, lParam);
}

// Goes by the state as input happens, so the flags fit the moment of posting and not the moment
// the message is taken.
WParam mouseKeys() {
    WParam flags = 0;
    if (down(VK_LBUTTON)) {
        flags |= MK_LBUTTON;
    }
    if (down(VK_RBUTTON)) {
        flags |= MK_RBUTTON;
    }
    if (down(VK_MBUTTON)) {
        flags |= MK_MBUTTON;
    }
    if (down(VK_SHIFT)) {
        flags |= MK_SHIFT;
    }
    if (down(VK_CONTROL)) {
        flags |= MK_CONTROL;
    }
    return flags;
}

// Null when nothing has the capture and no window lies under the point; callers then post nothing.
WindowHandle mouseTarget(Point screen) {
    const WindowHandle capture = getCapture();
    return capture != nullptr ? capture : windowFromPoint(screen);
}

void postMouse(WindowHandle target, uint32_t message, Point screen) {
    // Mouse messages carry client coordinates, which can be negative when a capture window gets
    // input from outside its area.
    Point client = screen;
    screenToClient(target, client);
    postInput(target, message, mouseKeys(), pointToLParam(client));
}

}  // namespace

namespace detail {

// Each key message must pass through here once as it is taken, before its character is worked out;
// otherwise getKeyState and keyToCharacter go by an older state. Other messages change nothing.
void noteKeyTaken(const Message& message) {
    switch (message.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
            setKeyAndShared(takenKeys, static_cast<uint8_t>(message.wParam),
                            message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN);
            break;
        default:
            break;
    }
}

}  // namespace detail

int16_t getKeyState(uint8_t virtualKey) {
    const uint8_t value = takenKeys[virtualKey].load();
    // A key that is down gives a negative number: 0xFF80 is -128, and with the toggle on 0xFF81 is
    // -127. A key that is up gives 0 or 1.
    return static_cast<int16_t>(((value & kDown) != 0 ? 0xFF80 : 0) | (value & kToggled));
}

int16_t getAsyncKeyState(uint8_t virtualKey) { return static_cast<int16_t>(down(virtualKey) ? 0x8000 : 0); }

bool isKeyDown(uint8_t virtualKey) { return down(virtualKey); }

void getKeyboardState(uint8_t state[256]) {
    for (size_t i = 0; i < 256; ++i) {
        state[i] = takenKeys[i].load();
    }
}

// Overwrites both states without posting messages, using the same bytes as getKeyboardState: 0x80
// for down, 0x01 for toggled on.
void setKeyboardState(const uint8_t state[256]) {
    for (size_t i = 0; i < 256; ++i) {
        keys[i].store(state[i]);
        takenKeys[i].store(state[i]);
    }
}

char16_t keyToCharacter(uint8_t vk) {
    const bool shift = takenDown(VK_SHIFT);
    const bool control = takenDown(VK_CONTROL);
    const bool alt = takenDown(VK_MENU);
    if (control && alt) {
        return 0;
    }
    if (vk >= 'A' && vk <= 'Z') {
        if (control) {
            // Ctrl+A gives 1 and Ctrl+Z gives 26, whatever Shift and Caps Lock say.
            return static_cast<char16_t>(vk - 'A' + 1);
        }
        // Shift and Caps Lock cancel each other: with both on, A gives 'a'.
        const bool capital = shift != ((takenKeys[VK_CAPITAL].load() & kToggled) != 0);
        return static_cast<char16_t>(capital ? vk : vk + 32);
    }
    if (vk == VK_RETURN) {
        return control ? u'\n' : u'\r';
    }
    if (vk == VK_BACK) {
        return control ? char16_t{0x7F} : u'\b';
    }
    if (vk == VK_ESCAPE) {
        return 0x1B;
    }
    // Return, backspace and escape are dealt with above because they still make a character with
    // Ctrl; the keys below make none with it.
    if (control) {
        return 0;
    }
    if (vk >= '0' && vk <= '9') {
        return shift ? kShiftedDigits[vk - '0'] : static_cast<char16_t>(vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        return static_cast<char16_t>(u'0' + (vk - VK_NUMPAD0));
    }
    switch (vk) {
        case VK_SPACE:
            return u' ';
        case VK_TAB:
            return u'\t';
        case VK_MULTIPLY:
            return u'*';
        case VK_ADD:
            return u'+';
        case VK_SUBTRACT:
            return u'-';
        case VK_DECIMAL:
            return u'.';
        case VK_DIVIDE:
            return u'/';
        default:
            break;
    }
    for (const Punctuation& p : kPunctuation) {
        if (p.key == vk) {
            return shift ? p.shifted : p.plain;
        }
    }
    return 0;
}

// The low byte is the key and 0x100 stands for Shift: 'a' gives 0x41, 'A' gives 0x141 and '!'
// gives 0x131. Signs also found on the number pad, such as '*' and '+', are matched on the main
// keys first.
int16_t vkKeyScan(char16_t c) {
    if (c >= u'a' && c <= u'z') {
        return static_cast<int16_t>(c - 32);
    }
    if (c >= u'A' && c <= u'Z') {
        return static_cast<int16_t>(0x100 | c);
    }
    if (c >= u'0' && c <= u'9') {
        return static_cast<int16_t>(c);
    }
    for (int d = 0; d < 10; ++d) {
        if (kShiftedDigits[d] == c) {
            return static_cast<int16_t>(0x100 | ('0' + d));
        }
    }
    for (const Punctuation& p : kPunctuation) {
        if (p.plain == c) {
            return p.key;
        }
        if (p.shifted == c) {
            return static_cast<int16_t>(0x100 | p.key);
        }
    }
    switch (c) {
        case u' ':
            return VK_SPACE;
        case u'\t':
            return VK_TAB;
        case u'\r':
        // A line feed is typed as a plain Return, so it reaches the window as a carriage return
        // character.
        case u'\n':
            return VK_RETURN;
        case u'\b':
            return VK_BACK;
        default:
            return -1;
    }
}

void keyDown(uint8_t virtualKey) { sendKey(virtualKey, true); }
void keyUp(uint8_t virtualKey) { sendKey(virtualKey, false); }

// Modifiers are released in the reverse order, so they nest around the key. Ctrl goes down before
// Alt, so with both asked for the key itself counts as a Ctrl+Alt combination.
void pressKey(uint8_t virtualKey, uint32_t modifiers) {
    const std::pair<uint32_t, uint8_t> order[] = {
        {kControl, VK_CONTROL}, {kAlt, VK_MENU}, {kShift, VK_SHIFT}};
    for (const auto& m : order) {
        if ((modifiers & m.first) != 0) {
            keyDown(m.second);
        }
    }
    keyDown(virtualKey);
    keyUp(virtualKey);
    for (auto it = std::rbegin(order); it != std::rend(order); ++it) {
        if ((modifiers & it->first) != 0) {
            keyUp(it->second);
        }
    }
}

void typeText(std::u16string_view text) {
    for (char16_t c : text) {
        const int16_t scan = vkKeyScan(c);
        if (scan >= 0) {
            // For "Hi", 'H' scans as 0x148 and is pressed inside Shift down and up; 'i' scans as
            // 0x49 and is pressed alone.
            pressKey(static_cast<uint8_t>(scan & 0xFF), (scan & 0x100) != 0 ? kShift : 0);
        }
    }
}

Point getCursorPosition() {
    std::lock_guard<std::mutex> guard(cursorLock);
    return cursor;
}

bool setCursorPosition(Point screen) {
    std::lock_guard<std::mutex> guard(cursorLock);
    cursor = screen;
    return true;
}

bool trackMouseEvent(uint32_t flags, WindowHandle window) {
    // Cancelling needs kTrackLeave as well; kTrackCancel alone fails here.
    if (!isWindow(window) || (flags & kTrackLeave) == 0) {
        return false;
    }
    Point at;
    {
        std::lock_guard<std::mutex> guard(cursorLock);
        if ((flags & kTrackCancel) != 0) {
            // A request held for another window stays in force, and the call still answers true.
            if (leaveWindow == window) {
                leaveWindow = nullptr;
            }
            return true;
        }
        at = cursor;
        leaveWindow = window;
    }
    // The cursor is already elsewhere, so no later move would count as leaving; the request is
    // dropped and the leave message posted now.
    if (windowFromPoint(at) != window) {
        {
            std::lock_guard<std::mutex> guard(cursorLock);
            leaveWindow = nullptr;
        }
        postMessage(window, WM_MOUSELEAVE, 0, 0);
    }
    return true;
}

WindowHandle getMouseLeaveWindow() {
    std::lock_guard<std::mutex> guard(cursorLock);
    return leaveWindow;
}

void mouseMove(Point screen) {
    setCursorPosition(screen);
    const WindowHandle under = windowFromPoint(screen);
    WindowHandle left = nullptr;
    {
        std::lock_guard<std::mutex> guard(cursorLock);
        // Leaving is judged by the window under the cursor, even while another has the capture.
        // Clearing the request under the lock means one request yields one leave message.
        if (leaveWindow != nullptr && leaveWindow != under) {
            left = leaveWindow;
            leaveWindow = nullptr;
        }
    }
    // The tracked window may have been destroyed since it asked.
    if (left != nullptr && isWindow(left)) {
        postMessage(left, WM_MOUSELEAVE, 0, 0);
    }
    if (const WindowHandle target = mouseTarget(screen)) {
        postMouse(target, WM_MOUSEMOVE, screen);
    }
}

void mouseButton(MouseButton button, bool isDown, Point screen) {
    // No move message comes between presses at the same point.
    if (getCursorPosition() != screen) {
        mouseMove(screen);
    }
    static constexpr uint8_t kKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    static constexpr uint32_t kDownMessages[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    const auto index = static_cast<size_t>(button);
    setKey(keys, kKeys[index], isDown);
    // Buttons are set in both states at once, since noteKeyTaken follows key messages only.
    setKey(takenKeys, kKeys[index], isDown);
    const WindowHandle target = mouseTarget(screen);
    if (target == nullptr) {
        return;
    }
    // The messages of a button are consecutive: down, up, double click. For the left button that
    // is 0x201, 0x202 and 0x203.
    uint32_t message = kDownMessages[index] + (isDown ? 0 : 1);
    if (isDown) {
        ThreadQueue& queue = currentQueue();
        const uint64_t time = now();
        // The distance is measured from the last press on each axis: after a press at x 100, one
        // at 102 still counts and one at 103 does not.
        const bool again = queue.lastClickMessage == message && queue.lastClickWindow == target &&
                           time - queue.lastClickTime <= doubleClickTime.load() &&
                           std::abs(screen.x - queue.lastClickPoint.x) <= 2 &&
                           std::abs(screen.y - queue.lastClickPoint.y) <= 2;
        bool doubleClicks = false;
        {
            auto guard = lockTable();
            // The window class is read under the table lock; a target that is gone by now counts
            // as taking no double clicks.
            Window* record = lookup(target);
            doubleClicks = record != nullptr && (record->windowClass->style & CS_DBLCLKS) != 0;
        }
        if (again && doubleClicks) {
            message += 2;
            // Forgetting the press makes a third quick one an ordinary press, which a fourth can
            // then pair with.
            queue.lastClickMessage = 0;
        } else {
            queue.lastClickMessage = message;
            queue.lastClickWindow = target;
            queue.lastClickTime = time;
            queue.lastClickPoint = screen;
        }
    }
    postMouse(target, message, screen);
}

void click(Point screen, MouseButton button) {
    mouseButton(button, true, screen);
    mouseButton(button, false, screen);
}

void forgetLastClick() { currentQueue().lastClickMessage = 0; }

// Unlike the other mouse messages, this one ignores capture and the point's window, and without a
// focus window it does nothing. The turn goes in the high word as 16 bits, so -120 is sent as
// 0xFF88.
void mouseWheel(int16_t delta, Point screen) {
    const WindowHandle target = getFocus();
    if (target != nullptr) {
        postInput(target, WM_MOUSEWHEEL,
                  makeWParam(static_cast<uint16_t>(mouseKeys()), static_cast<uint16_t>(delta)),
                  pointToLParam(screen));
    }
}

uint32_t getDoubleClickTime() { return doubleClickTime.load(); }
void setDoubleClickTime(uint32_t milliseconds) {
    // Zero restores the default of 500 milliseconds.
    doubleClickTime.store(milliseconds == 0 ? 500 : milliseconds);
}

CursorHandle loadCursor(uint32_t id) {
    switch (id) {
        case kCursorArrow:
        case kCursorIBeam:
        case kCursorWait:
        case kCursorNo:
        case kCursorHand:
        case kCursorAppStarting:
            // The handle is the id itself in pointer form, so it may be compared but never
            // dereferenced.
            return reinterpret_cast<CursorHandle>(static_cast<uintptr_t>(id));
        default:
            return nullptr;
    }
}

CursorHandle loadNamedCursor(std::u16string_view name) {
    static std::mutex guard;
    static std::map<std::u16string, std::unique_ptr<char>, std::less<>> cursors;
    if (name.empty()) {
        return nullptr;
    }
    std::lock_guard lock(guard);
    auto found = cursors.find(name);
    if (found == cursors.end()) {
        // The one-byte allocation only provides a unique address to serve as the handle. The map
        // keeps it for good, so a handle stays valid and the same name gives the same one.
        found = cursors.emplace(std::u16string(name), std::make_unique<char>()).first;
    }
    return reinterpret_cast<CursorHandle>(found->second.get());
}

// Swapped in one atomic step, so two threads setting cursors cannot both get the same earlier one
// back.
CursorHandle setCursor(CursorHandle cursorShape) { return shownCursor.exchange(cursorShape); }
CursorHandle getCursor() { return shownCursor.load(); }

}  // namespace platform::ui

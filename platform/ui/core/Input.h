#pragma once
// Keyboard and mouse: the key state, a US keyboard layout, the cursor, and
// synthesised input.
//
// Synthesised input is queued for the thread of the window it goes to (keys:
// the calling thread's focus window, else its active window; mouse: the
// capture window, else the window under the cursor) and reaches the window
// when that thread pumps, through its pre-translation chain. Key state changes
// at once for isKeyDown and getAsyncKeyState; getKeyState, the keyboard
// state and translation into characters follow the key messages as the
// thread takes them, so a character comes out as the keys stood when its key
// went down.

#include <cstdint>
#include <string_view>

#include "platform/ui/core/Types.h"

namespace platform::ui {

// Bit 15 set while the key is down, bit 0 while a toggle key (Caps Lock, Num
// Lock, Scroll Lock) is on. setKeyboardState sets both states.
int16_t getKeyState(uint8_t virtualKey);
int16_t getAsyncKeyState(uint8_t virtualKey);
bool isKeyDown(uint8_t virtualKey);
void getKeyboardState(uint8_t state[256]);
void setKeyboardState(const uint8_t state[256]);

// The character a key makes under the taken key state on a US layout, or
// 0: letters (Shift and Caps Lock make capitals; Ctrl makes 1-26), digits and
// punctuation with their shifted forms, the number pad, space, tab, return,
// backspace and escape. Ctrl with Alt makes nothing.
char16_t keyToCharacter(uint8_t virtualKey);
// The key and shift state (bit 0 Shift) that make a character, or -1.
int16_t vkKeyScan(char16_t character);

// One key going down or up. With Alt held (and Ctrl not) or for F10, or with
// no focus window, keys come as WM_SYSKEYDOWN / WM_SYSKEYUP; lParam has the
// repeat count 1, the scan code, bit 29 while Alt is down, bit 30 when the key
// was down before, bit 31 for a release.
void keyDown(uint8_t virtualKey);
void keyUp(uint8_t virtualKey);

// Modifiers for pressKey.
inline constexpr uint32_t kShift = 1;
inline constexpr uint32_t kControl = 2;
inline constexpr uint32_t kAlt = 4;
// The modifiers go down, the key down and up, the modifiers up.
void pressKey(uint8_t virtualKey, uint32_t modifiers = 0);
// Presses the keys that type `text` (characters the layout cannot type are skipped).
void typeText(std::u16string_view text);

enum class MouseButton { Left, Right, Middle };

Point getCursorPosition();
bool setCursorPosition(Point screen);
// Moves the cursor: WM_MOUSEMOVE to the window under it (or the capture window).
void mouseMove(Point screen);
// A button going down or up at a screen point (the cursor moves there first).
// A second press of the same button on the same window within the
// double-click time and a 4-pixel square, on a class with CS_DBLCLKS, comes as
// the button's double-click message.
void mouseButton(MouseButton button, bool down, Point screen);
void click(Point screen, MouseButton button = MouseButton::Left);
// The next press starts afresh: it makes no double click with the one before.
void forgetLastClick();
// A wheel turn (multiples of 120) to the focus window, in screen coordinates.
void mouseWheel(int16_t delta, Point screen);
// Mouse-leave tracking: with kTrackLeave the window gets one WM_MOUSELEAVE
// when the cursor moves off it (at once when it is off already); with
// kTrackCancel too, a request for that window is withdrawn. One window is
// tracked at a time. False for a window that does not exist.
inline constexpr uint32_t kTrackLeave = 0x00000002;
inline constexpr uint32_t kTrackCancel = 0x80000000;
bool trackMouseEvent(uint32_t flags, WindowHandle window);
// The window whose leave is tracked, or null.
WindowHandle getMouseLeaveWindow();
uint32_t getDoubleClickTime();
void setDoubleClickTime(uint32_t milliseconds);

// Cursors: the standard shapes by id, and the one the cursor shows.
using CursorHandle = struct CursorTag*;
inline constexpr uint32_t kCursorArrow = 32512;
inline constexpr uint32_t kCursorIBeam = 32513;
inline constexpr uint32_t kCursorWait = 32514;
inline constexpr uint32_t kCursorNo = 32648;
inline constexpr uint32_t kCursorHand = 32649;
inline constexpr uint32_t kCursorAppStarting = 32650;
// Null for an id that names no standard cursor.
CursorHandle loadCursor(uint32_t id);
// A cursor of the application's own, by resource name: one handle per name
// for the process (never destroyed); null for an empty name.
CursorHandle loadNamedCursor(std::u16string_view name);
// Answers the cursor shown before.
CursorHandle setCursor(CursorHandle cursor);
CursorHandle getCursor();

}  // namespace platform::ui

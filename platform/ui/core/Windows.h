#pragma once
// Window records: classes, creation and destruction, the window tree,
// attributes, text and named properties.
//
// A window belongs to the thread that created it. Only that thread destroys
// it, subclasses it or gives it timers; any thread may post or send to it and
// read its attributes.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/core/Types.h"

namespace platform::ui {

// Registers a window class; false (kErrorClassAlreadyExists) when one of the
// name exists. Names compare without regard to ASCII case. The system's
// control classes ("Edit", "Button", "ComboBox", "ListBox", "Static") exist from
// the start.
bool registerClass(std::u16string_view name, WindowProcedure procedure, uint32_t classStyle = 0,
                   int32_t windowExtra = 0);
// False when no class has the name or a window still uses it.
bool unregisterClass(std::u16string_view name);
bool isClassRegistered(std::u16string_view name);

// Creates a window as the class procedure sees it: the WH_CBT hook
// (HCBT_CREATEWND), WM_GETMINMAXINFO (top-level windows), WM_NCCREATE,
// WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY to the parent of a
// child, then showing when WS_VISIBLE is asked for. Null, with the last error,
// when the class is unknown, a child has no parent, the parent is invalid, or
// the hook, WM_NCCREATE (false) or WM_CREATE (-1) refuse it. Non-child windows
// take the top-level window of `parent` as their owner. Coordinates of a child
// are in its parent's client area, of others on the screen.
WindowHandle createWindow(uint32_t exStyle, std::u16string_view className, std::u16string_view name,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                          WindowHandle parent, intptr_t menuOrId, void* createParams = nullptr);

// Destroys a window, its children and the windows it owns: the WH_CBT hook
// (HCBT_DESTROYWND) may refuse; owned windows go first; focus, activation and
// capture leave the window; WM_DESTROY reaches the window and then its children
// (parents first), WM_NCDESTROY the children and then the window (children
// first). After its WM_NCDESTROY a window's properties and timers are gone, its
// queued messages dropped and its handle invalid. False for an invalid handle
// or a window of another thread.
bool destroyWindow(WindowHandle window);

bool isWindow(WindowHandle window);
// The parent of a child window, the owner of a pop-up one, else null.
WindowHandle getParent(WindowHandle window);
WindowHandle getAncestor(WindowHandle window, uint32_t relation);
// Whether `window` is a child (at any depth) of `parent`.
bool isChild(WindowHandle parent, WindowHandle window);
// The window in the given relation (GW_*): children run in z-order, which is
// creation order unless windows were moved in it.
WindowHandle getWindow(WindowHandle window, uint32_t relation);
WindowHandle getTopWindow(WindowHandle parent);
WindowHandle getDesktopWindow();
// Gives a window another parent (null: the desktop); the old parent, or null.
WindowHandle setParent(WindowHandle window, WindowHandle parent);
// The first direct child with the id.
WindowHandle getDlgItem(WindowHandle parent, intptr_t id);
intptr_t getDlgCtrlId(WindowHandle window);

// Calls `visit` for every descendant of `parent` in depth-first pre-order,
// from a list taken first; windows destroyed meanwhile are skipped. `visit`
// answers false to stop.
void enumChildWindows(WindowHandle parent, const std::function<bool(WindowHandle)>& visit);
// The same over top-level windows, or those of one thread, in z-order.
void enumWindows(const std::function<bool(WindowHandle)>& visit);
void enumThreadWindows(uint32_t threadId, const std::function<bool(WindowHandle)>& visit);

// GWL_STYLE, GWL_EXSTYLE, GWLP_ID, GWLP_USERDATA, GWLP_WNDPROC,
// GWLP_HWNDPARENT (the owner), or an offset into the class's window extra
// bytes. 0 with kErrorInvalidIndex for anything else.
intptr_t getWindowLongPtr(WindowHandle window, int index);
// Answers the previous value. A style change is announced with
// WM_STYLECHANGING and WM_STYLECHANGED; a procedure may only be replaced by
// the window's own thread.
intptr_t setWindowLongPtr(WindowHandle window, int index, intptr_t value);

std::u16string getClassName(WindowHandle window);
uint32_t getWindowThreadId(WindowHandle window);

// Text through WM_SETTEXT / WM_GETTEXT on the window's own thread; another
// thread's window answers its stored text.
bool setWindowText(WindowHandle window, std::u16string_view text);
std::u16string getWindowText(WindowHandle window);
int32_t getWindowTextLength(WindowHandle window);

// Named properties; names compare without regard to ASCII case.
bool setProp(WindowHandle window, std::u16string_view name, void* value);
void* getProp(WindowHandle window, std::u16string_view name);
// The value removed, or null.
void* removeProp(WindowHandle window, std::u16string_view name);

// How many windows exist (the desktop aside).
size_t windowCount();

}  // namespace platform::ui

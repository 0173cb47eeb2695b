#pragma once
// Where windows are and how they show: rectangles, moves and z-order, show
// states, enabling, placement, and finding the window under a point.

#include <cstdint>

#include "platform/ui/core/Types.h"

namespace platform::ui {

// Screen coordinates of the whole window; false for an invalid handle.
bool getWindowRect(WindowHandle window, Rect& rect);
// The client area: (0, 0, width, height).
bool getClientRect(WindowHandle window, Rect& rect);
bool clientToScreen(WindowHandle window, Point& point);
bool screenToClient(WindowHandle window, Point& point);
// Maps points from one window's client coordinates to another's (null: the screen).
bool mapWindowPoints(WindowHandle from, WindowHandle to, Point* points, uint32_t count);

// Moves, sizes, reorders, shows or hides a window (SWP_* flags): WM_WINDOWPOSCHANGING,
// WM_NCCALCSIZE when the size or frame changes, WM_WINDOWPOSCHANGED, whose default
// sends WM_SIZE and WM_MOVE. A top-level window shown without SWP_NOACTIVATE
// becomes active.
bool setWindowPos(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y, int32_t width,
                  int32_t height, uint32_t flags);
bool moveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height);

// SW_* commands: WM_SHOWWINDOW when visibility changes, maximised and
// minimised states with their rectangles, activation of top-level windows as
// the command asks. Answers whether the window was visible before.
bool showWindow(WindowHandle window, uint32_t command);
// The window and all its ancestors are visible.
bool isWindowVisible(WindowHandle window);
bool isIconic(WindowHandle window);
bool isZoomed(WindowHandle window);

// Disabling sends WM_CANCELMODE and takes the focus from the window; a change
// sends WM_ENABLE. Answers whether the window was disabled before.
bool enableWindow(WindowHandle window, bool enable);
bool isWindowEnabled(WindowHandle window);

// Show state and normal rectangle (work-area coordinates for top-level windows).
bool getWindowPlacement(WindowHandle window, WindowPlacement& placement);
// Sets the normal rectangle and applies the show command.
bool setWindowPlacement(WindowHandle window, const WindowPlacement& placement);

// The deepest visible window under a screen point, skipping disabled children
// (the point then belongs to the parent) and windows of this thread that answer
// WM_NCHITTEST with HTTRANSPARENT.
WindowHandle windowFromPoint(Point screen);
// The direct child of `parent` under a client point, `parent` itself when the
// point is in it but in no child, null when outside.
WindowHandle childWindowFromPoint(WindowHandle parent, Point client);

}  // namespace platform::ui

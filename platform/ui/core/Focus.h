#pragma once
// Keyboard focus, activation and mouse capture of the calling thread.
//
// setFocus(b) while a has the focus: getFocus() answers b from the start, a
// gets WM_KILLFOCUS (wParam b), then b gets WM_SETFOCUS (wParam a) unless a
// handler moved the focus meanwhile; then the latest move wins and b gets
// nothing. A window only gets WM_KILLFOCUS after a WM_SETFOCUS of its own, so
// a handler that puts the focus back (after an error box, say) leaves the
// field focused and every window's focus messages paired.

#include "platform/ui/core/Types.h"

namespace platform::ui {

// The previous focus window; null, changing nothing, when the window is of
// another thread or the WH_CBT hook (HCBT_SETFOCUS) refuses. A window in an
// inactive top-level window activates that window first. Null takes the focus
// from every window.
WindowHandle setFocus(WindowHandle window);
WindowHandle getFocus();

// Makes a top-level window (the top-level window of a child) the active one:
// the WH_CBT hook (HCBT_ACTIVATE) may refuse; the old one gets WM_NCACTIVATE
// and WM_ACTIVATE (WA_INACTIVE), the new one WM_NCACTIVATE and WM_ACTIVATE
// (WA_ACTIVE), whose default gives it the focus. Answers the previous one.
WindowHandle setActiveWindow(WindowHandle window);
WindowHandle getActiveWindow();
// The process has one foreground window: the last one activated on any thread.
bool setForegroundWindow(WindowHandle window);
WindowHandle getForegroundWindow();

// Mouse input goes to the capture window; the one losing it gets WM_CAPTURECHANGED.
WindowHandle setCapture(WindowHandle window);
bool releaseCapture();
WindowHandle getCapture();

}  // namespace platform::ui

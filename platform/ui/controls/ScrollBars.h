#pragma once
// The scroll bars a list view, a tree, a multi-line edit or the browser
// control draws inside its client area when what it shows does not fit:
// which show and the view they leave, how they are drawn, and what a press,
// a drag of the thumb and its release ask for, as the WM_VSCROLL and
// WM_HSCROLL requests the control is sent.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/ui/core/Types.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"

namespace platform::ui {

// Scroll requests beside those of Constants.h (the low word of WM_VSCROLL's and WM_HSCROLL's wParam).
inline constexpr WParam SB_THUMBTRACK = 5;
inline constexpr WParam SB_TOP = 6;
inline constexpr WParam SB_BOTTOM = 7;
// The first line a multi-line edit shows.
inline constexpr uint32_t EM_GETFIRSTVISIBLELINE = 0x00CE;

}  // namespace platform::ui

namespace platform::ui::detail {

// As wide as the system's scroll bars.
inline constexpr int32_t kScrollBarSize = 17;

// One direction in the control's own units (rows, lines or pixels): `total`
// to show, `page` of them in view, the first in view at `position`.
struct ScrollRange {
    int32_t total = 0;
    int32_t page = 0;
    int32_t position = 0;
    int32_t most() const { return std::max(0, total - std::max(0, page)); }
};

struct ScrollBars {
    Rect view;  // the client less the bars shown
    bool vertical = false;
    bool horizontal = false;
    ScrollRange down;          // the vertical bar's range
    ScrollRange across;        // the horizontal bar's range
    int32_t verticalFrom = 0;  // how far below the view's top the vertical bar starts (below a header)
    Rect verticalBar() const {
        return {view.right, view.top + verticalFrom, view.right + kScrollBarSize, view.bottom};
    }
    Rect horizontalBar() const { return {view.left, view.bottom, view.right, view.bottom + kScrollBarSize}; }
};

// A view of the whole client, with no bar.
inline ScrollBars unscrolled(const Rect& client) {
    ScrollBars bars;
    bars.view = client;
    return bars;
}

// The bars a client shows for content of `content` pixels, of those the
// control allows: a bar where the content is longer than the room, which a
// bar across it takes from. None where the client is too small to hold one.
ScrollBars placeScrollBars(const Rect& client, Size content, bool allowVertical, bool allowHorizontal);

// The bars shown, with their arrows, track and thumb, and the corner between them.
void drawScrollBars(DeviceContextHandle dc, const ScrollBars& bars);

// The thumb being dragged, between the press and the release.
struct ScrollDrag {
    bool active = false;
    bool vertical = false;
    int32_t grab = 0;  // pixels from the thumb's start to where it was taken
};

// A press of the left button at `at` (or a quick second one): on a bar the
// control takes the focus, and is sent a line request from an arrow, a page
// from the track, or on the thumb the drag starts with the mouse captured.
// False when the press is on no bar.
bool pressScrollBars(WindowHandle window, const ScrollBars& bars, Point at, ScrollDrag& drag);
// A mouse move or the release while the thumb is dragged: the control is
// sent SB_THUMBTRACK with the position the thumb stands for, and on the
// release SB_THUMBPOSITION and SB_ENDSCROLL. False when no drag is going on.
bool followScrollDrag(WindowHandle window, const ScrollBars& bars, uint32_t message, Point at,
                      ScrollDrag& drag);

// The new first position a WM_VSCROLL or WM_HSCROLL request asks of a range
// (a line: `line` units; a page: the page, at least a line); clamped to it.
int32_t scrolledPosition(const ScrollRange& range, WParam request, int32_t line = 1);

// A wheel turn as lines to move: three a notch, down (positive) for a negative delta.
int32_t wheelLines(WParam wParam);

// A multi-line edit's text laid out at a width: its lines, the caret's and their height.
struct EditLines {
    int32_t count = 1;
    int32_t caretLine = 0;
    int32_t lineHeight = 1;
};
// As a rich edit draws its runs (ControlFaces.cpp).
EditLines richEditLines(WindowHandle edit, int32_t width, size_t caret);

// The bars each control shows now, in its units (ListView.cpp, TreeView.cpp, EditControl.cpp).
ScrollBars listViewScrollBars(WindowHandle list);
ScrollBars treeViewScrollBars(WindowHandle tree);
ScrollBars editScrollBars(WindowHandle edit);

}  // namespace platform::ui::detail

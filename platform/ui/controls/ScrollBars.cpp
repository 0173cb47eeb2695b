// The scroll bars controls draw in their client area: placing, drawing and
// the presses and drags that scroll.

#include "platform/ui/controls/ScrollBars.h"

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Gdi.h"

namespace platform::ui::detail {

namespace {

// A bar's parts along its length: the arrows at both ends, the thumb in
// proportion to the page, at least 8 pixels long.
struct BarParts {
    Rect bar;
    Rect back;     // the arrow up or left
    Rect forward;  // the arrow down or right
    Rect thumb;
    int32_t travel = 0;  // how far the thumb moves from end to end
};

// Splits one bar into pixel rectangles; drawing, pressing and dragging call this with the same
// inputs, so what is drawn is what is hit. Example: a vertical bar from 0 to 200 with total 100,
// page 25 and position 30 has 17-pixel arrows and a track of 166. The thumb is 166 * 25 / 100 = 41
// long, leaving a travel of 125, and starts at 17 + 125 * 30 / 75 = 67.
BarParts partsOf(const Rect& bar, bool vertical, const ScrollRange& range) {
    BarParts parts;
    parts.bar = bar;
    const int32_t length = vertical ? bar.height() : bar.width();
    // Halving the length keeps the arrows from overlapping in a short bar: at 20 pixels each arrow
    // gets 10 and the track is empty.
    const int32_t arrow = std::min(kScrollBarSize, length / 2);
    const int32_t trackStart = (vertical ? bar.top : bar.left) + arrow;
    const int32_t trackEnd = (vertical ? bar.bottom : bar.right) - arrow;
    const int32_t track = std::max(0, trackEnd - trackStart);
    const int64_t total = std::max(1, range.total);
    // The product is taken in 64 bits because track times page can exceed 32. The lower bound is
    // min(track, 8), since std::clamp needs its low bound no higher than its high one when the
    // track is under 8 pixels.
    const int32_t thumb = std::clamp(static_cast<int32_t>(int64_t{track} * std::max(0, range.page) / total),
                                     std::min(track, 8), track);
    parts.travel = track - thumb;
    // At least 1, because most() is 0 when everything fits and the next statement divides by it.
    const int32_t most = std::max(1, range.most());
    const int32_t at =
        trackStart + static_cast<int32_t>(int64_t{parts.travel} * std::clamp(range.position, 0, most) / most);
    if (vertical) {
        parts.back = {bar.left, bar.top, bar.right, bar.top + arrow};
        parts.forward = {bar.left, bar.bottom - arrow, bar.right, bar.bottom};
        parts.thumb = {bar.left, at, bar.right, at + thumb};
    } else {
        parts.back = {bar.left, bar.top, bar.left + arrow, bar.bottom};
        parts.forward = {bar.right - arrow, bar.top, bar.right, bar.bottom};
        parts.thumb = {at, bar.top, at + thumb, bar.bottom};
    }
    return parts;
}

void drawBar(DeviceContextHandle dc, const Rect& bar, bool vertical, const ScrollRange& range) {
    const BarParts parts = partsOf(bar, vertical, range);
    // The whole bar is filled first; the track is simply what the arrows and thumb leave
    // uncovered.
    fillSolidRect(dc, bar, rgb(0xF0, 0xF0, 0xF0));
    Rect back = parts.back;
    Rect forward = parts.forward;
    drawFrameControl(dc, back, DFC_SCROLL, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
    drawFrameControl(dc, forward, DFC_SCROLL, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
    Rect thumb = parts.thumb;
    fillSolidRect(dc, thumb, rgb(0xCD, 0xCD, 0xCD));
    drawEdge(dc, thumb, EDGE_RAISED, BF_RECT);
}

// Sends synchronously, so the control has handled the request when this returns. The position
// travels in the 16-bit high word and is clamped: 70000 arrives as 65535 instead of wrapping to
// 4464.
void request(WindowHandle window, bool vertical, WParam code, int32_t position = 0) {
    sendMessage(
        window, vertical ? WM_VSCROLL : WM_HSCROLL,
        makeWParam(static_cast<uint16_t>(code), static_cast<uint16_t>(std::clamp(position, 0, 0xFFFF))), 0);
}

// The position a thumb whose start lies at `start` stands for.
int32_t positionAt(const BarParts& parts, bool vertical, const ScrollRange& range, int32_t start) {
    // A thumb that fills its track cannot move, and its travel of 0 must not reach the division
    // below.
    if (parts.travel <= 0) {
        return 0;
    }
    const int32_t from = (vertical ? parts.back.bottom : parts.back.right);
    // Dragging past either end pins the thumb there. With a travel of 125 and most() of 75, an
    // offset of 50 gives (3750 + 62) / 125 = 30, undoing the placement in partsOf.
    const int32_t offset = std::clamp(start - from, 0, parts.travel);
    // Rounded to the nearest position, so the thumb lands where it was put.
    return static_cast<int32_t>((int64_t{offset} * range.most() + parts.travel / 2) / parts.travel);
}

}  // namespace

// Sets the view and the two flags; the ranges and verticalFrom keep their defaults for the caller
// to fill. Each bar narrows the room for the other: content of 190 x 150 in a 200 x 100 client
// needs the vertical bar, which leaves 183 pixels of width, so the horizontal one shows too.
ScrollBars placeScrollBars(const Rect& client, Size content, bool allowVertical, bool allowHorizontal) {
    ScrollBars bars;
    bars.view = client;
    const bool roomForVertical = client.width() > 2 * kScrollBarSize;
    const bool roomForHorizontal = client.height() > 2 * kScrollBarSize;
    bool vertical = allowVertical && roomForVertical && content.cy > client.height();
    const bool horizontal =
        allowHorizontal && roomForHorizontal && content.cx > client.width() - (vertical ? kScrollBarSize : 0);
    // The horizontal bar's height may be what makes the vertical one necessary: content 90 high
    // fits in 100 but not in 83. No further pass is needed, as the horizontal bar is already on.
    if (horizontal && !vertical) {
        vertical = allowVertical && roomForVertical && content.cy > client.height() - kScrollBarSize;
    }
    bars.vertical = vertical;
    bars.horizontal = horizontal;
    // The bar rectangles are derived from the view's edges, so shrinking the view is also what
    // places the bars in the strips cut off here.
    if (vertical) {
        bars.view.right -= kScrollBarSize;
    }
    if (horizontal) {
        bars.view.bottom -= kScrollBarSize;
    }
    return bars;
}

void drawScrollBars(DeviceContextHandle dc, const ScrollBars& bars) {
    if (bars.vertical) {
        drawBar(dc, bars.verticalBar(), true, bars.down);
    }
    if (bars.horizontal) {
        drawBar(dc, bars.horizontalBar(), false, bars.across);
    }
    // Each bar stops at the view's edge, so neither covers this square.
    if (bars.vertical && bars.horizontal) {
        fillSolidRect(dc,
                      {bars.view.right, bars.view.bottom, bars.view.right + kScrollBarSize,
                       bars.view.bottom + kScrollBarSize},
                      getSysColor(COLOR_BTNFACE));
    }
}

bool pressScrollBars(WindowHandle window, const ScrollBars& bars, Point at, ScrollDrag& drag) {
    for (const bool vertical : {true, false}) {
        if (!(vertical ? bars.vertical : bars.horizontal)) {
            continue;
        }
        const Rect bar = vertical ? bars.verticalBar() : bars.horizontalBar();
        if (!bar.contains(at)) {
            continue;
        }
        // Changing the focus runs message handlers, which may destroy the window. The press then
        // counts as taken, and nothing more is sent to the handle.
        if (getFocus() != window) {
            setFocus(window);
            if (!isWindow(window)) {
                return true;
            }
        }
        const BarParts parts = partsOf(bar, vertical, vertical ? bars.down : bars.across);
        const int32_t along = vertical ? at.y : at.x;
        if (parts.back.contains(at)) {
            // Both directions share the SB_LINEUP and SB_LINEDOWN codes; the message, WM_VSCROLL
            // or WM_HSCROLL, tells them apart.
            request(window, vertical, SB_LINEUP);
        } else if (parts.forward.contains(at)) {
            request(window, vertical, SB_LINEDOWN);
        } else if (parts.thumb.contains(at)) {
            drag.active = true;
            drag.vertical = vertical;
            // Keeps the thumb from jumping to the pointer: taken at 80 with its top at 67, it
            // stores 13, which followScrollDrag subtracts from each later point.
            drag.grab = along - (vertical ? parts.thumb.top : parts.thumb.left);
            setCapture(window);
            // Leaves without SB_ENDSCROLL, because the scroll lasts until the button is released.
            return true;
        } else {
            // Only the track is left here, so the side of the thumb decides the direction.
            request(window, vertical,
                    along < (vertical ? parts.thumb.top : parts.thumb.left) ? SB_PAGEUP : SB_PAGEDOWN);
        }
        request(window, vertical, SB_ENDSCROLL);
        return true;
    }
    // The corner between two bars takes the press and does nothing.
    return bars.vertical && bars.horizontal && at.x >= bars.view.right && at.y >= bars.view.bottom;
}

// While a drag is active this returns true for any message passed in, including those it does
// nothing with. The position is worked out from the bars given now, so they must describe the
// current layout.
bool followScrollDrag(WindowHandle window, const ScrollBars& bars, uint32_t message, Point at,
                      ScrollDrag& drag) {
    if (!drag.active) {
        return false;
    }
    const bool vertical = drag.vertical;
    const ScrollRange& range = vertical ? bars.down : bars.across;
    const BarParts parts = partsOf(vertical ? bars.verticalBar() : bars.horizontalBar(), vertical, range);
    const int32_t position = positionAt(parts, vertical, range, (vertical ? at.y : at.x) - drag.grab);
    if (message == WM_MOUSEMOVE) {
        request(window, vertical, SB_THUMBTRACK, position);
    } else if (message == WM_LBUTTONUP || message == WM_CANCELMODE || message == WM_CAPTURECHANGED) {
        // Cleared before anything is sent: releaseCapture raises WM_CAPTURECHANGED, and a nested
        // call must find no drag to end a second time.
        drag.active = false;
        // A cancelled drag sends no final position, so the control stays where the last
        // SB_THUMBTRACK put it.
        if (message == WM_LBUTTONUP) {
            request(window, vertical, SB_THUMBPOSITION, position);
            request(window, vertical, SB_ENDSCROLL);
        }
        // After WM_CAPTURECHANGED the capture may belong to another window, which must keep it.
        if (getCapture() == window) {
            releaseCapture();
        }
    }
    return true;
}

// Computes the position without storing it; the caller applies the result. With total 100, page 25
// and position 70, SB_PAGEDOWN reaches 95 and is clamped to 75.
int32_t scrolledPosition(const ScrollRange& range, WParam request, int32_t line) {
    const int32_t page = std::max(line, range.page);
    int32_t position = range.position;
    switch (loWord(request)) {
        case SB_LINEUP:
            position -= line;
            break;
        case SB_LINEDOWN:
            position += line;
            break;
        case SB_PAGEUP:
            position -= page;
            break;
        case SB_PAGEDOWN:
            position += page;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            position = static_cast<int32_t>(hiWord(request));
            break;
        case SB_TOP:
            position = 0;
            break;
        case SB_BOTTOM:
            position = range.most();
            break;
        // SB_ENDSCROLL and unknown codes keep the position, though the clamp below still pulls in
        // one left out of range by shrunken content.
        default:
            break;
    }
    return std::clamp(position, 0, range.most());
}

// The high word must be read as signed, since a delta of -120 arrives as 65416. Multiplying before
// dividing keeps part notches: 40 gives -1, while anything smaller truncates to 0.
int32_t wheelLines(WParam wParam) { return -static_cast<int16_t>(hiWord(wParam)) * 3 / 120; }

}  // namespace platform::ui::detail

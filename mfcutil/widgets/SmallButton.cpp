/*
 * Paints a small button inside another control's window and runs the mouse interaction for it. Its
 * state sits in one field of bits: the low byte picks what is drawn, the higher bits say how, and
 * the tracking methods change those bits and then redraw or invalidate. trackPress runs a message
 * loop of its own and returns once the press is over, while trackHover reacts to single points
 * that the owner passes in. Both set timers on the owner's window, with free functions as
 * callbacks.
 */
#include "mfcutil/widgets/SmallButton.h"

#include "mfcutil/widgets/ColourModel.h"
#include "mfcutil/widgets/DrawingScopes.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

constexpr uint16_t kPressedBits = SmallButton::kPressed | SmallButton::kLowerPressed;
constexpr uint32_t kRepeatInterval = 100;
constexpr uint32_t kHoverInterval = 300;

// The notification the repeat timer sends: one pressed button at a time.
uint16_t gRepeatCode = 0;

// Sends the parent the WM_COMMAND a child control would send, with the control id in the low word
// and the code in the high word. The timer id holds the codes of both halves but not which half is
// pressed, so the code comes from gRepeatCode.
void repeatTick(ui::WindowHandle window, uint32_t, uintptr_t, uint32_t) {
    const ui::WindowHandle parent = ui::getParent(window);
    if (parent == nullptr) {
        return;
    }
    const auto id = static_cast<uint16_t>(ui::getWindowLongPtr(window, ui::GWLP_ID));
    ui::sendMessage(parent, ui::WM_COMMAND, ui::makeWParam(id, gRepeatCode),
                    reinterpret_cast<ui::LParam>(window));
}

// Posts a mouse move once the pointer is off the window, so its owner sees the
// hover end even when no move reaches it.
void hoverTick(ui::WindowHandle window, uint32_t, uintptr_t, uint32_t) {
    ui::Point cursor = ui::getCursorPosition();
    ui::Rect place;
    ui::getWindowRect(window, place);
    if (place.contains(cursor)) {
        return;
    }
    ui::screenToClient(window, cursor);
    ui::postMessage(window, ui::WM_MOUSEMOVE, 0, ui::pointToLParam(cursor));
}

// The halves meet at top + height / 2, so no row belongs to both or to neither; a height of 15
// gives the upper half 7 rows and the lower 8.
ui::Rect upperHalf(const ui::Rect& r) { return {r.left, r.top, r.right, r.top + r.height() / 2}; }
ui::Rect lowerHalf(const ui::Rect& r) { return {r.left, r.top + r.height() / 2, r.right, r.bottom}; }

// The face of one part: the system's 3D button, or the flat look's tints.
void drawFace(ui::DeviceContextHandle dc, const ui::Rect& r, uint16_t bits, bool pressed) {
    const bool hot = (bits & SmallButton::kHot) != 0;
    if (!pressed && !hot && (bits & SmallButton::kNoFace) != 0) {
        return;
    }
    if ((bits & SmallButton::kFlat) == 0) {
        ui::drawFrameControl(dc, r, ui::DFC_BUTTON, ui::DFCS_BUTTONPUSH | (pressed ? ui::DFCS_PUSHED : 0u));
        return;
    }
    if (!pressed && !hot) {
        ui::fillSolidRect(dc, r, ui::getSysColor(ui::COLOR_BTNFACE));
        return;
    }
    const uint32_t highlight = ui::getSysColor(ui::COLOR_HIGHLIGHT);
    ui::fillSolidRect(dc, r, highlight);
    ui::fillSolidRect(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1},
                      pressed ? adjustColor(highlight, 50, -50) : adjustColor(highlight, 70, -57));
}

uint32_t inkOf(uint16_t bits, bool pressed) {
    if ((bits & SmallButton::kDisabled) != 0) {
        return ui::getSysColor(ui::COLOR_GRAYTEXT);
    }
    if (pressed && (bits & SmallButton::kFlat) != 0) {
        return ui::rgb(240, 240, 240);
    }
    return ui::getSysColor(ui::COLOR_BTNTEXT);
}

// An arrow of `rows` lines centred in the rectangle.
void centredArrow(ui::DeviceContextHandle dc, const ui::Rect& r, int32_t rows, bool down, int32_t shift) {
    const int32_t x = r.left + r.width() / 2 + shift;
    // For a height of 17 and 4 rows the arrow starts 6 rows down. A down arrow is then passed row
    // 9, its lowest, and an up arrow row 6, its highest.
    const int32_t top = r.top + (r.height() - rows) / 2 + shift;
    drawArrow(dc, x, down ? top + rows - 1 : top, rows, down);
}

}  // namespace

void SmallButton::draw(ui::DeviceContextHandle dc, uint16_t state) {
    uint16_t b = state != 0 ? state : bits;
    // A caller may pass state bits alone: kPressed (0x1000) on an ellipsis button becomes 0x1007
    // here.
    if ((b & 0xFF) == 0) {
        b |= kind();
    }
    const uint16_t k = b & 0xFF;
    if (k == kSpinPair) {
        const ui::Rect upper = upperHalf(rect);
        const ui::Rect lower = lowerHalf(rect);
        const bool upperPressed = (b & kPressed) != 0;
        const bool lowerPressed = (b & kLowerPressed) != 0;
        drawFace(dc, upper, b, upperPressed);
        drawFace(dc, lower, b, lowerPressed);
        {
            PenScope pen(dc, inkOf(b, upperPressed));
            centredArrow(dc, upper, 3, false, upperPressed ? 1 : 0);
        }
        {
            PenScope pen(dc, inkOf(b, lowerPressed));
            centredArrow(dc, lower, 3, true, lowerPressed ? 1 : 0);
        }
        PenScope line(dc, ui::getSysColor(ui::COLOR_BTNSHADOW));
        ui::moveTo(dc, lower.left, lower.top);
        ui::lineTo(dc, lower.right, lower.top);
    } else {
        const bool pressed = (b & kPressedBits) != 0;
        drawFace(dc, rect, b, pressed);
        const uint32_t ink = inkOf(b, pressed);
        const int32_t shift = pressed ? 1 : 0;
        if (k == kArrowUp || k == kArrowDown) {
            PenScope pen(dc, ink);
            centredArrow(dc, rect, 4, k == kArrowDown, shift);
        } else if (k == kEllipsis) {
            const uint32_t previousColour = ui::setTextColor(dc, ink);
            const int previousMode = ui::setBkMode(dc, ui::TRANSPARENT);
            ui::Rect text{rect.left + 1 + shift, rect.top, rect.right, rect.bottom};
            ui::drawText(dc, u"...", text, ui::DT_SINGLELINE | ui::DT_BOTTOM | ui::DT_LEFT | ui::DT_NOPREFIX);
            ui::setBkMode(dc, previousMode);
            ui::setTextColor(dc, previousColour);
        } else if (k == kCross) {
            // Two lines two pixels wide inside the middle third.
            const ui::Rect c{rect.left + rect.width() / 3, rect.top + rect.height() / 3,
                             rect.right - rect.width() / 3, rect.bottom - rect.height() / 3};
            // lineTo leaves out its end point, hence the two - 1 terms. In a rectangle 15 pixels
            // wide at 0, c spans 5 to 10: one stroke covers columns 5 to 9, the other 9 back to 5.
            // The second pass repeats both one pixel to the right.
            PenScope pen(dc, ink);
            for (int32_t offset = 0; offset < 2; ++offset) {
                ui::moveTo(dc, c.left + offset, c.top);
                ui::lineTo(dc, c.right + offset, c.bottom);
                ui::moveTo(dc, c.right - 1 + offset, c.top);
                ui::lineTo(dc, c.left - 1 + offset, c.bottom);
            }
        }
    }
    if ((b & kSeparator) != 0) {
        PenScope pen(dc, ui::getSysColor(ui::COLOR_BTNSHADOW));
        // As lineTo omits its end point, starting at bottom - 1 and ending at right keeps the line
        // inside the rectangle, and the second stroke paints the corner the first one left out.
        ui::moveTo(dc, rect.left, rect.bottom - 1);
        ui::lineTo(dc, rect.left, rect.top);
        ui::lineTo(dc, rect.right, rect.top);
    }
}

void SmallButton::redraw(ui::WindowHandle window) {
    if (const ui::DeviceContextHandle dc = ui::getDC(window)) {
        draw(dc);
        ui::releaseDC(window, dc);
    }
}

uint32_t SmallButton::trackPress(ui::WindowHandle window, ui::Point point, uint32_t repeatCodes) {
    const ui::WindowHandle holder = ui::getCapture();
    if (!ui::isWindow(window) || (holder != nullptr && holder != window) || (bits & kDisabled) != 0) {
        return 0;
    }
    ui::setCapture(window);
    uint16_t part = kPressed;
    ui::Rect pressedRect = rect;
    bool repeating = false;
    if (kind() == kSpinPair) {
        const bool lower = lowerHalf(rect).contains(point);
        part = lower ? kLowerPressed : kPressed;
        pressedRect = lower ? lowerHalf(rect) : upperHalf(rect);
        if (repeatCodes != 0) {
            // Set before the timer starts, since the callback reads it. Codes of 0x00020001 give 1
            // for the upper half and 2 for the lower.
            gRepeatCode = static_cast<uint16_t>(lower ? repeatCodes >> 16 : repeatCodes & 0xFFFF);
            repeating = ui::setTimer(window, repeatCodes, kRepeatInterval, &repeatTick) != 0;
        }
    }
    bool inside = pressedRect.contains(point);
    bits = static_cast<uint16_t>((bits & ~kPressedBits) | (inside ? part : 0));
    redraw(window);

    bool released = false;
    ui::Point last = point;
    ui::Message message;
    // Capture is checked again before each message, so the loop ends when another window takes it.
    // getMessage returns false on WM_QUIT.
    while (ui::getCapture() == window && ui::getMessage(message)) {
        const bool ours = message.window == window;
        if (ours && (message.message == ui::WM_MOUSEMOVE || message.message == ui::WM_LBUTTONUP)) {
            last = ui::lParamToPoint(message.lParam);
            // Repaints only when the pointer crosses the part's edge: dragging off lifts the face,
            // dragging back presses it again.
            if (pressedRect.contains(last) != inside) {
                inside = !inside;
                bits = static_cast<uint16_t>((bits & ~kPressedBits) | (inside ? part : 0));
                redraw(window);
            }
            if (message.message == ui::WM_LBUTTONUP) {
                released = true;
                break;
            }
            continue;
        }
        if (message.message == ui::WM_CANCELMODE || message.message == ui::WM_RBUTTONDOWN ||
            (message.message == ui::WM_KEYDOWN && message.wParam == ui::VK_ESCAPE)) {
            break;
        }
        // Other messages must still be dispatched: that is how paints are handled and how the
        // repeat timer gets to call repeatTick during the press.
        ui::translateMessage(message);
        ui::dispatchMessage(message);
    }
    // getMessage has taken WM_QUIT off the queue, so it is posted again for the outer message loop
    // to end on.
    if (message.message == ui::WM_QUIT) {
        ui::postQuitMessage(static_cast<int>(message.wParam));
    }
    // If the capture was lost, it may belong to another window by now and must not be released
    // here.
    if (ui::getCapture() == window) {
        ui::releaseCapture();
    }
    if (repeating) {
        ui::killTimer(window, repeatCodes);
    }
    bits &= static_cast<uint16_t>(~kPressedBits);
    redraw(window);
    // Releasing over the lower half of a spin pair gives 0x2000 | 5 = 0x2005; releasing outside
    // the pressed part gives 0.
    return released && pressedRect.contains(last) ? static_cast<uint32_t>(part | kind()) : 0;
}

void SmallButton::trackHover(ui::WindowHandle window, ui::Point point) {
    if ((bits & kFlat) == 0) {
        return;
    }
    const bool hot = (bits & kHot) != 0;
    if (rect.contains(point)) {
        if (!hot) {
            ui::setTimer(window, kHoverTimer, kHoverInterval, &hoverTick);
            bits |= kHot;
            redraw(window);
        }
    } else if (hot) {
        ui::killTimer(window, kHoverTimer);
        bits &= static_cast<uint16_t>(~kHot);
        // Invalidated instead of drawn at once: a kNoFace button paints no face in this state, so
        // drawing alone would leave the hot face on the screen.
        ui::invalidateRect(window, &rect);
    }
}

}  // namespace mfcutil::widgets

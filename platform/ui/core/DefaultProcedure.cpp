/*
 * Answers the messages that a window's own procedure passes on. Some cases read or change the
 * window's record under the table lock: text, font, icons and the frame taken off the client area.
 * Others turn one message into the next: SC_CLOSE becomes WM_CLOSE, which destroys the window, a
 * finished position change becomes WM_SIZE and WM_MOVE, and a released right button becomes
 * WM_CONTEXTMENU, which climbs from child to parent. The cases that send messages hold no table
 * lock of their own while they do so, since the handlers they reach may come back for the same
 * record.
 */
#include <algorithm>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/WindowTable.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

namespace platform::ui {

using namespace detail;

namespace {

LResult setText(WindowHandle window, LParam lParam) {
    const auto* text = reinterpret_cast<const char16_t*>(lParam);
    auto guard = lockTable();
    Window* record = lookup(window);
    if (record == nullptr) {
        return 0;
    }
    // The record keeps its own copy, so the caller's buffer need not outlive the message. A null
    // pointer clears the text.
    record->text = text != nullptr ? std::u16string(text) : std::u16string();
    return 1;
}

LResult getText(WindowHandle window, WParam size, LParam lParam) {
    auto* buffer = reinterpret_cast<char16_t*>(lParam);
    // Zero has to be turned away before `size - 1` below, which would otherwise wrap to a huge
    // count.
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    auto guard = lockTable();
    Window* record = lookup(window);
    if (record == nullptr) {
        buffer[0] = 0;
        return 0;
    }
    // `size` counts the terminator: with a text of 6 units and a size of 5, min(6, 4) copies 4
    // units, the zero goes to index 4 and the answer is 4.
    const size_t count = std::min<size_t>(record->text.size(), size - 1);
    std::copy_n(record->text.data(), count, buffer);
    buffer[count] = 0;
    return static_cast<LResult>(count);
}

// Takes a point in screen coordinates and narrows it down from outside to inside: the outer
// rectangle, then the client area, then the band between them.
LResult hitTest(WindowHandle window, LParam lParam) {
    const Point p = lParamToPoint(lParam);
    Rect outer;
    if (!getWindowRect(window, outer) || !outer.contains(p)) {
        return HTNOWHERE;
    }
    Rect client;
    getClientRect(window, client);
    Point origin{0, 0};
    clientToScreen(window, origin);
    // The client rectangle gives only a size here; its place on the screen comes from mapping the
    // client point (0, 0).
    const Rect inner{origin.x, origin.y, origin.x + client.width(), origin.y + client.height()};
    if (inner.contains(p)) {
        return HTCLIENT;
    }
    // Within the frame the style draws: the caption or the border. What a
    // procedure took beyond that for itself (a margin where a sibling sits,
    // say) is nowhere of this window's.
    const auto style = static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE));
    const Rect frame = frameOf(style, static_cast<uint32_t>(getWindowLongPtr(window, GWL_EXSTYLE)));
    // With an outer left edge at 0, a frame 4 wide and a client area that starts at 20, x = 2 is
    // border, while x = 10 falls inside `framed` but outside `inner` and so is nowhere.
    const Rect framed{outer.left + frame.left, outer.top + frame.top, outer.right - frame.right,
                      outer.bottom - frame.bottom};
    if (framed.contains(p)) {
        return HTNOWHERE;
    }
    // The whole WS_CAPTION mask is compared, so a style with only some of its bits has no caption.
    // Beside or below the client area the answer is the border even when there is a caption.
    return (style & WS_CAPTION) == WS_CAPTION && p.y < inner.top ? HTCAPTION : HTBORDER;
}

}  // namespace

LResult defWindowProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_NCCREATE: {
            const auto* parameters = reinterpret_cast<const CreateParameters*>(lParam);
            if (parameters != nullptr) {
                auto guard = lockTable();
                if (Window* record = lookup(window)) {
                    record->text.assign(parameters->name);
                }
            }
            return 1;
        }
        case WM_NCCALCSIZE: {
            auto guard = lockTable();
            Window* record = lookup(window);
            if (record == nullptr) {
                return 0;
            }
            // A nonzero wParam means lParam points to the larger structure, of which only the
            // first rectangle is adjusted; otherwise it points to a lone rectangle.
            Rect* rect = wParam != 0 ? &reinterpret_cast<NcCalcSizeParameters*>(lParam)->rects[0]
                                     : reinterpret_cast<Rect*>(lParam);
            const Rect frame = frameOf(record->style, record->exStyle);
            rect->left += frame.left;
            rect->top += frame.top;
            // Left and top must be moved first, because they are the lower bounds here. A
            // rectangle from 0 to 10 with 8 of frame on both sides gets left 8 and right max(8, 2)
            // = 8: empty, not inverted.
            rect->right = std::max(rect->left, rect->right - frame.right);
            rect->bottom = std::max(rect->top, rect->bottom - frame.bottom);
            return 0;
        }
        case WM_SETTEXT:
            return setText(window, lParam);
        case WM_GETTEXT:
            return getText(window, wParam, lParam);
        case WM_GETTEXTLENGTH: {
            auto guard = lockTable();
            Window* record = lookup(window);
            // The terminator is not counted, so a buffer for WM_GETTEXT needs one unit more than
            // this.
            return record != nullptr ? static_cast<LResult>(record->text.size()) : 0;
        }
        case WM_CLOSE:
            destroyWindow(window);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits are masked off before the command is compared, so 0xF063 selects
            // the same case as 0xF060.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    sendMessage(window, WM_CLOSE);
                    break;
                case SC_MINIMIZE:
                    showWindow(window, SW_MINIMIZE);
                    break;
                case SC_MAXIMIZE:
                    showWindow(window, SW_MAXIMIZE);
                    break;
                case SC_RESTORE:
                    showWindow(window, SW_RESTORE);
                    break;
                default:
                    break;
            }
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 closes a top-level window.
            if (wParam == VK_F4 && (lParam & (LParam{1} << 29)) != 0) {
                // The key may reach a child that has the focus, so the command goes to its root
                // window. Sending SC_CLOSE instead of destroying directly lets that window's
                // procedure step in at WM_SYSCOMMAND or at WM_CLOSE.
                const WindowHandle top = getAncestor(window, GA_ROOT);
                if (top != nullptr) {
                    sendMessage(top, WM_SYSCOMMAND, SC_CLOSE);
                }
            }
            return 0;
        case WM_ACTIVATE:
            // `activate` sets the high word for a minimised window, which therefore gets no focus
            // here. It also records the window as active before sending this, so `setFocus` does
            // not activate it a second time.
            if (loWord(wParam) != WA_INACTIVE && hiWord(wParam) == 0) {
                setFocus(window);
            }
            return 0;
        case WM_NCACTIVATE:
            return 1;
        case WM_WINDOWPOSCHANGING: {
            // Sizing keeps to the window's limits; a minimised window only to
            // its largest size.
            auto* position = reinterpret_cast<WindowPosition*>(lParam);
            const auto style = static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE));
            if (position != nullptr && (position->flags & SWP_NOSIZE) == 0 && sizeIsLimited(style)) {
                const MinMaxInfo limits = minMaxInfo(window);
                position->cx = std::min(position->cx, limits.maxTrackSize.x);
                position->cy = std::min(position->cy, limits.maxTrackSize.y);
                if ((style & WS_MINIMIZE) == 0) {
                    // The minimum is applied last and wins if the limits conflict: a width of 300
                    // with a maximum of 100 and a minimum of 120 ends at 120.
                    position->cx = std::max(position->cx, limits.minTrackSize.x);
                    position->cy = std::max(position->cy, limits.minTrackSize.y);
                }
            }
            return 0;
        }
        case WM_WINDOWPOSCHANGED: {
            const auto* position = reinterpret_cast<const WindowPosition*>(lParam);
            Rect client;
            getClientRect(window, client);
            // WM_SIZE and WM_MOVE come from this case, so a procedure that keeps
            // WM_WINDOWPOSCHANGED to itself does not get them from here.
            if (position != nullptr && (position->flags & kNoClientSize) == 0) {
                const WParam kind = isZoomed(window) ? SIZE_MAXIMIZED : isIconic(window) ? SIZE_MINIMIZED : 0;
                sendMessage(window, WM_SIZE, kind,
                            makeLParam(static_cast<uint16_t>(client.width()),
                                       static_cast<uint16_t>(client.height())));
            }
            if (position != nullptr && (position->flags & kNoClientMove) == 0) {
                Point origin{0, 0};
                // The client origin is given relative to the parent's client area for a child, and
                // in screen coordinates for any other window, even one for which `getParent` finds
                // something.
                mapWindowPoints(
                    window,
                    getParent(window) != nullptr && (getWindowLongPtr(window, GWL_STYLE) & WS_CHILD)
                        ? getParent(window)
                        : nullptr,
                    &origin, 1);
                sendMessage(window, WM_MOVE, 0, pointToLParam(origin));
            }
            return 0;
        }
        case WM_SETCURSOR: {
            // A child's parent decides first.
            const WindowHandle parent =
                (getWindowLongPtr(window, GWL_STYLE) & WS_CHILD) != 0 ? getParent(window) : nullptr;
            // A parent that passes the message on to this procedure asks its own parent in turn,
            // so the outermost ancestor speaks first. A nonzero answer ends the matter and leaves
            // the cursor alone.
            if (parent != nullptr && sendMessage(parent, WM_SETCURSOR, wParam, lParam) != 0) {
                return 1;
            }
            if (loWord(static_cast<uintptr_t>(lParam)) == HTCLIENT) {
                setCursor(loadCursor(kCursorArrow));
            }
            return 0;
        }
        case WM_MOUSEWHEEL:
        case WM_CONTEXTMENU: {
            // Unhandled, these go up to the parent.
            const WindowHandle parent =
                (getWindowLongPtr(window, GWL_STYLE) & WS_CHILD) != 0 ? getParent(window) : nullptr;
            // Sent on unchanged, level by level, until a procedure handles it or a window without
            // WS_CHILD is reached. The sender receives that final answer.
            return parent != nullptr ? sendMessage(parent, message, wParam, lParam) : 0;
        }
        case WM_RBUTTONUP: {
            Point p = lParamToPoint(lParam);
            // The button message has client coordinates; in screen coordinates the point stays
            // right while WM_CONTEXTMENU climbs through parents. wParam keeps naming the window
            // that was clicked.
            clientToScreen(window, p);
            sendMessage(window, WM_CONTEXTMENU, reinterpret_cast<WParam>(window), pointToLParam(p));
            return 0;
        }
        case WM_CANCELMODE:
            // `releaseCapture` drops the capture of whichever window on this thread has it, so it
            // is called only when that is this one.
            if (getCapture() == window) {
                releaseCapture();
            }
            return 0;
        case WM_NCHITTEST:
            return hitTest(window, lParam);
        case WM_PRINT:
            detail::printWindowTree(window, reinterpret_cast<DeviceContextHandle>(wParam), lParam);
            return 0;
        case WM_ERASEBKGND:
            return detail::eraseBackground(window, reinterpret_cast<DeviceContextHandle>(wParam)) ? 1 : 0;
        case WM_PRINTCLIENT:
            detail::drawControlFace(window, reinterpret_cast<DeviceContextHandle>(wParam));
            return 0;
        case WM_SETFONT:
        case WM_GETFONT: {
            {
                // The inner block ends the lock before `invalidateRect` is called below.
                auto guard = lockTable();
                Window* record = lookup(window);
                if (record == nullptr) {
                    return 0;
                }
                if (message == WM_GETFONT) {
                    return reinterpret_cast<LResult>(record->font);
                }
                // Only the handle is stored, and the previous font is not released here.
                record->font = reinterpret_cast<void*>(wParam);
            }
            if (loWord(static_cast<uintptr_t>(lParam)) != 0) {
                invalidateRect(window);
            }
            return 0;
        }
        case WM_SETICON:
        case WM_GETICON: {
            auto guard = lockTable();
            Window* record = lookup(window);
            if (record == nullptr) {
                return 0;
            }
            // Any wParam other than ICON_BIG selects the small icon. The reference lets reading
            // and setting share the code below.
            void*& slot = wParam == ICON_BIG ? record->bigIcon : record->smallIcon;
            // Read before the slot is overwritten, so WM_SETICON answers the icon it replaces and
            // WM_GETICON the current one.
            void* old = slot;
            if (message == WM_SETICON) {
                slot = reinterpret_cast<void*>(lParam);
            }
            return reinterpret_cast<LResult>(old);
        }
        default:
            return 0;
    }
}

}  // namespace platform::ui

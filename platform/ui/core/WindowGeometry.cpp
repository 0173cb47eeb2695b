/*
 * Changes and reports the place, size, z-order, show state and enabling of windows, and finds the
 * window under a point. A record's rectangle is relative to its parent's client area, or to the
 * screen for a top-level window, and its frame holds the insets from there to the client area.
 * Moves and show-state changes end in applyWindowPosition, which writes the record and sends the
 * position messages. The table lock is held only while records are read or written and is let go
 * before a message is sent, because a window procedure may call back into these functions. After a
 * message the handle is looked up again, as the window may have been destroyed meanwhile.
 */
#include "platform/ui/core/WindowGeometry.h"

#include <algorithm>
#include <vector>

#include "platform/os/SystemError.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowTable.h"
#include "platform/ui/core/Windows.h"

namespace platform::ui {

using namespace detail;

namespace {

// Where a minimised top-level window goes, as the system puts it off screen.
constexpr Rect kMinimizedRect{-32000, -32000, -32000 + 160, -32000 + 28};

Rect screenRect(const Window* window) {
    Rect r = window->rect;
    // Children of the desktop already hold screen coordinates. Any other rectangle is shifted by
    // the parent's client origin: left 10 in a parent whose client area starts at 104 becomes 114.
    if (window->parent != nullptr && window->parent != desktop()) {
        const Point origin = clientOrigin(window->parent);
        r = {r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
    }
    return r;
}

bool visibleChain(const Window* window) {
    // The walk stops at the desktop, so only the window and its real ancestors count; one hidden
    // ancestor is enough for false.
    for (; window != nullptr && window != desktop(); window = window->parent) {
        if ((window->style & WS_VISIBLE) == 0) {
            return false;
        }
    }
    return true;
}

// The deepest visible window under a screen point below `window`.
Window* deepest(Window* window, Point p) {
    // Siblings are linked front to back, so the first hit is the one on top and those behind it
    // are not tried.
    for (Window* child = window->firstChild; child != nullptr; child = child->next) {
        if ((child->style & WS_VISIBLE) != 0 && screenRect(child).contains(p)) {
            // A disabled child ends the search at its parent, even when an enabled sibling lies
            // behind it.
            if ((child->style & WS_DISABLED) != 0) {
                return window;
            }
            return deepest(child, p);
        }
    }
    return window;
}

bool isTopLevel(WindowHandle window) {
    auto guard = lockTable();
    Window* record = lookup(window);
    // An unknown handle answers false, the same as a child window.
    return record != nullptr && !record->isChild();
}

// The rectangle a maximised window takes: its monitor's work area, or its parent's client area.
// A top-level window maximises to the size and place its limits give (the
// work area unless it answers otherwise); the move keeps a window that is
// limited in sizing within its largest size.
Rect maximizedRect(WindowHandle window) {
    if (!isTopLevel(window)) {
        // A child's rectangle is measured from its parent's client area, so the parent's client
        // rectangle, which starts at (0, 0), can be used unchanged.
        Rect client;
        getClientRect(getParent(window), client);
        return client;
    }
    const MinMaxInfo info = detail::minMaxInfo(window);
    return {info.maxPosition.x, info.maxPosition.y, info.maxPosition.x + info.maxSize.x,
            info.maxPosition.y + info.maxSize.y};
}

enum class State { Normal, Minimized, Maximized };

// The minimised bit is tested first and wins if both bits are set.
State stateOf(uint32_t style) {
    return (style & WS_MINIMIZE) != 0   ? State::Minimized
           : (style & WS_MAXIMIZE) != 0 ? State::Maximized
                                        : State::Normal;
}

// Moves a window into a show state with the rectangle that goes with it.
// A window minimised takes the pop-ups it owns off the screen
// (WM_SHOWWINDOW status SW_PARENTCLOSING); restored, it brings back those
// it took (SW_PARENTOPENING).
void showOwnedPopups(WindowHandle owner, bool show) {
    std::vector<WindowHandle> owned;
    {
        // Handles are gathered under the lock and the messages go out after it is released. The
        // table's mutex is not recursive, so a popup's procedure that asked about any window would
        // otherwise block for good.
        auto guard = lockTable();
        for (Window* record : allWindows()) {
            // Hiding picks the pop-ups that are visible now and marks them; showing picks only the
            // marked ones. A pop-up that was already hidden when its owner was minimised therefore
            // stays hidden on restore, as does one that showWindow has handled since, because that
            // clears the mark.
            if (record->owner == owner && !record->isChild() &&
                (show ? record->hiddenWithOwner : (record->style & WS_VISIBLE) != 0)) {
                record->hiddenWithOwner = !show;
                owned.push_back(record->handle);
            }
        }
    }
    for (const WindowHandle window : owned) {
        // The procedure of an earlier pop-up in the list may have destroyed this one.
        if (!isWindow(window)) {
            continue;
        }
        sendMessage(window, WM_SHOWWINDOW, show ? 1 : 0, show ? SW_PARENTOPENING : SW_PARENTCLOSING);
        // The position is applied directly because showWindow would clear the hiddenWithOwner mark
        // that the later restore depends on.
        applyWindowPosition(window, nullptr, 0, 0, 0, 0,
                            (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOSIZE | SWP_NOMOVE |
                                SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Switches the style bits under the lock, then moves the window to the rectangle of the new state.
// A window already in the target state gets no move and no messages.
void changeState(WindowHandle window, State target) {
    Rect rect;
    State current = State::Normal;
    {
        auto guard = lockTable();
        Window* record = lookup(window);
        if (record == nullptr) {
            return;
        }
        current = stateOf(record->style);
        if (current == target) {
            return;
        }
        // The normal rectangle is saved only on leaving the normal state. A window at (100, 100,
        // 500, 400) that is maximised and then minimised still has those numbers in normalRect,
        // not the maximised ones.
        if (current == State::Normal) {
            record->normalRect = record->rect;
        }
        record->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        if (target == State::Minimized) {
            record->style |= WS_MINIMIZE;
            // Remembers which state the window was minimised from, so that showWindow can restore
            // it to maximised rather than normal.
            if (current == State::Maximized) {
                record->placementFlags |= WPF_RESTORETOMAXIMIZED;
            } else {
                record->placementFlags &= ~WPF_RESTORETOMAXIMIZED;
            }
        } else if (target == State::Maximized) {
            record->style |= WS_MAXIMIZE;
        }
        rect = record->normalRect;
    }
    // maximizedRect takes the table lock itself and may send WM_GETMINMAXINFO, so it has to run
    // after the block above has released the lock.
    if (target == State::Maximized) {
        rect = maximizedRect(window);
    } else if (target == State::Minimized) {
        rect = kMinimizedRect;
    }
    // SWP_FRAMECHANGED makes the window work out its client area again even if the new rectangle
    // has the old size.
    applyWindowPosition(window, nullptr, rect.left, rect.top, rect.width(), rect.height(),
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Takes activation and focus away from a window that was hidden or minimised. Activation goes to
// its owner if that is visible, else to no window.
void leaveActive(WindowHandle window) {
    if (getActiveWindow() == window) {
        const WindowHandle owner = getWindow(window, GW_OWNER);
        activate(owner != nullptr && isWindowVisible(owner) ? owner : nullptr, false, true);
    }
    // The focus is read only after activation has been dealt with. It is dropped if it is on the
    // window or on one of its descendants, which are out of sight too.
    const WindowHandle focus = getFocus();
    if (focus != nullptr && (focus == window || isChild(window, focus))) {
        setFocus(nullptr);
    }
}

}  // namespace

namespace detail {

// Gives the default frame widths for a style. A thick frame with a caption yields left 4, top 27,
// right 4, bottom 4; adding WS_EX_CLIENTEDGE makes that 6, 29, 6, 6.
Rect frameOf(uint32_t style, uint32_t exStyle) {
    int32_t border = 0;
    if ((style & WS_THICKFRAME) != 0) {
        border = 4;
    } else if ((style & WS_DLGFRAME) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0) {
        border = 3;
    } else if ((style & WS_BORDER) != 0) {
        border = 1;
    }
    if ((exStyle & WS_EX_CLIENTEDGE) != 0) {
        border += 2;
    }
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the comparison asks for both;
    // a window with just one of them has a border but no caption.
    const int32_t caption = (style & WS_CAPTION) == WS_CAPTION ? 23 : 0;
    return {border, border + caption, border, border};
}

// Fills in the default limits and then lets the window change them. A handle that names no window
// is treated as having no styles and so no frame.
MinMaxInfo minMaxInfo(WindowHandle window) {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    {
        auto guard = lockTable();
        if (Window* record = lookup(window)) {
            style = record->style;
            exStyle = record->exStyle;
        }
    }
    const Rect frame = frameOf(style, exStyle);
    MonitorInfo monitor;
    getMonitorInfo(monitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), monitor);
    MinMaxInfo info;
    info.maxPosition = {monitor.workArea.left, monitor.workArea.top};
    info.maxSize = {monitor.workArea.width(), monitor.workArea.height()};
    info.minTrackSize = {getSystemMetrics(SM_CXMINTRACK), getSystemMetrics(SM_CYMINTRACK)};
    // The largest size leaves room for the frame outside the monitor: with side borders of 4, a
    // monitor 1920 wide allows 1928.
    info.maxTrackSize = {monitor.area.width() + frame.left + frame.right,
                         monitor.area.height() + frame.top + frame.bottom};
    // The window edits the local structure through the pointer, and sendMessage has returned
    // before it is read.
    sendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
    return info;
}

// Limits apply to windows with a sizing frame and to plain overlapped ones, which are neither
// pop-up nor child.
bool sizeIsLimited(uint32_t style) {
    return (style & WS_THICKFRAME) != 0 || (style & (WS_POPUP | WS_CHILD)) == 0;
}

// Carries out a move, resize, reorder, show or hide in stages: announce it, write the record,
// recompute the frame, activate if asked, report the result. False means the window was unknown or
// gone by the second stage, or is the desktop.
bool applyWindowPosition(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y, int32_t cx,
                         int32_t cy, uint32_t flags) {
    // The handlers below receive this structure and may edit it, so the later stages read it and
    // not the arguments.
    WindowPosition position{window, insertAfter, x, y, cx, cy, flags};
    {
        auto guard = lockTable();
        Window* record = lookupOrFail(window);
        if (record == nullptr || record == desktop()) {
            return false;
        }
        // The current values stand in for what the caller left out, so the record can later be
        // written from all four numbers without testing SWP_NOMOVE or SWP_NOSIZE again.
        if ((flags & SWP_NOMOVE) != 0) {
            position.x = record->rect.left;
            position.y = record->rect.top;
        }
        if ((flags & SWP_NOSIZE) != 0) {
            position.cx = record->rect.width();
            position.cy = record->rect.height();
        }
    }
    if ((flags & SWP_NOSENDCHANGING) == 0) {
        sendMessage(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LParam>(&position));
    }
    bool resized = false;
    bool moved = false;
    bool shown = false;
    Rect rect;
    {
        auto guard = lockTable();
        // The WM_WINDOWPOSCHANGING handler may have destroyed the window, so the earlier pointer
        // cannot be reused.
        Window* record = lookupOrFail(window);
        if (record == nullptr) {
            return false;
        }
        const Rect old = record->rect;
        // A negative width or height counts as 0, which keeps right and bottom from falling before
        // left and top.
        record->rect = {position.x, position.y, position.x + std::max(position.cx, 0),
                        position.y + std::max(position.cy, 0)};
        // Changes are judged by comparing rectangles, not by the flags, so a move to the same
        // place is reported as no move.
        resized = record->rect.width() != old.width() || record->rect.height() != old.height();
        moved = record->rect.left != old.left || record->rect.top != old.top;
        if ((position.flags & SWP_NOZORDER) == 0 && position.insertAfter != window) {
            // The window must leave the list first, since linkAfter finds the new neighbours in it
            // and overwrites the window's own links.
            unlink(record);
            linkAfter(record, position.insertAfter);
            // An only child has no neighbours either, but then the parent names it as first child.
            // Null neighbours without that mean linkAfter refused the sibling and left the window
            // out of the list.
            if (record->previous == nullptr && record->next == nullptr &&
                record->parent->firstChild != record) {
                linkAfter(record, kTop);  // the sibling named was not one
            }
        }
        if ((position.flags & SWP_SHOWWINDOW) != 0) {
            record->style |= WS_VISIBLE;
        }
        if ((position.flags & SWP_HIDEWINDOW) != 0) {
            record->style &= ~WS_VISIBLE;
        }
        shown = !record->isChild() && (record->style & WS_VISIBLE) != 0;
        rect = record->rect;
    }
    if (resized || (position.flags & SWP_FRAMECHANGED) != 0) {
        // The window gets its whole rectangle in rects[0] and shrinks it to the client area; the
        // differences become the frame. From (100, 100, 500, 400) to (104, 127, 496, 396) gives 4,
        // 27, 4, 4.
        NcCalcSizeParameters parameters;
        parameters.rects[0] = rect;
        parameters.position = &position;
        sendMessage(window, WM_NCCALCSIZE, 1, reinterpret_cast<LParam>(&parameters));
        auto guard = lockTable();
        if (Window* record = lookup(window)) {
            const Rect& client = parameters.rects[0];
            const Rect frame{client.left - rect.left, client.top - rect.top, rect.right - client.right,
                             rect.bottom - client.bottom};
            // A changed frame alters the client area even when the outer size is the same, so it
            // counts as a resize.
            resized = resized || frame != record->frame;
            record->frame = frame;
        }
    }
    // These two marks tell the WM_WINDOWPOSCHANGED handler which parts did not change. They are
    // set here from the outcome, and setWindowPos strips them from a caller's flags.
    if (!resized) {
        position.flags |= kNoClientSize;
    }
    if (!moved) {
        position.flags |= kNoClientMove;
    }
    // Needs an explicit SWP_SHOWWINDOW: moving a top-level window that is already visible does not
    // activate it. Child windows are excluded through `shown`.
    if (shown && (position.flags & SWP_NOACTIVATE) == 0 && (position.flags & SWP_SHOWWINDOW) != 0) {
        activate(window, false, true);
    }
    sendMessage(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LParam>(&position));
    return true;
}

}  // namespace detail

bool getWindowRect(WindowHandle window, Rect& rect) {
    return withWindow(window, false, [&](Window& record) -> bool {
        // The desktop's record is created without a rectangle, so the first monitor's area is
        // given instead.
        rect = &record == desktop() ? getMonitors().front().area : screenRect(&record);
        return true;
    });
}

bool getClientRect(WindowHandle window, Rect& rect) {
    return withWindow(window, false, [&](Window& record) -> bool {
        if (&record == desktop()) {
            rect = getMonitors().front().area;
            return true;
        }
        // A window smaller than its frame has an empty client area: width 6 with borders of 4 on
        // each side gives 0, not -2.
        rect = {0, 0, std::max(0, record.rect.width() - record.frame.left - record.frame.right),
                std::max(0, record.rect.height() - record.frame.top - record.frame.bottom)};
        return true;
    });
}

bool clientToScreen(WindowHandle window, Point& point) { return mapWindowPoints(window, nullptr, &point, 1); }

bool screenToClient(WindowHandle window, Point& point) { return mapWindowPoints(nullptr, window, &point, 1); }

bool mapWindowPoints(WindowHandle from, WindowHandle to, Point* points, uint32_t count) {
    // One lock covers both lookups and the mapping, so both origins belong to the same moment.
    auto guard = lockTable();
    Point offset{0, 0};
    // Adds the origin of `from` and subtracts that of `to`. With client areas starting at (104,
    // 127) and (204, 227), the point (10, 10) becomes (-90, -90).
    for (auto [handle, sign] : {std::pair{from, 1}, std::pair{to, -1}}) {
        if (handle == nullptr) {
            continue;
        }
        Window* record = lookupOrFail(handle);
        if (record == nullptr) {
            // An invalid handle fails before any point has been changed.
            return false;
        }
        if (record != desktop()) {
            const Point origin = clientOrigin(record);
            offset.x += sign * origin.x;
            offset.y += sign * origin.y;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        points[i].x += offset.x;
        points[i].y += offset.y;
    }
    return true;
}

bool setWindowPos(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y, int32_t width,
                  int32_t height, uint32_t flags) {
    // Asked before the move, because afterwards the window is no longer visible. A window inside a
    // hidden parent does not count, and neither activation nor focus is touched for it.
    const bool hiding = (flags & SWP_HIDEWINDOW) != 0 && isWindowVisible(window);
    if (!applyWindowPosition(window, insertAfter, x, y, width, height,
                             flags & ~(kNoClientSize | kNoClientMove))) {
        return false;
    }
    if (hiding) {
        leaveActive(window);
    }
    return true;
}

bool moveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) {
    return setWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool showWindow(WindowHandle window, uint32_t command) {
    bool wasVisible = false;
    bool child = false;
    State state = State::Normal;
    uint32_t placementFlags = 0;
    {
        auto guard = lockTable();
        Window* record = lookupOrFail(window);
        if (record == nullptr || record == desktop()) {
            return false;
        }
        // This is the window's own bit, not that of its ancestors, so a child shown in a hidden
        // parent still counts as visible here.
        wasVisible = (record->style & WS_VISIBLE) != 0;
        record->hiddenWithOwner = false;  // shown or hidden for itself now
        child = record->isChild();
        state = stateOf(record->style);
        placementFlags = record->placementFlags;
    }
    if (command == SW_HIDE) {
        if (!wasVisible) {
            return false;
        }
        // The window hears of the hiding while it is still visible; hiding one that is already
        // hidden sends nothing.
        sendMessage(window, WM_SHOWWINDOW, 0);
        applyWindowPosition(window, nullptr, 0, 0, 0, 0,
                            SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        leaveActive(window);
        return true;
    }
    // The commands that name no state, such as SW_SHOW and SW_SHOWNA, keep the current one, and
    // changeState then does nothing.
    State target = state;
    bool activates = !child;
    switch (command) {
        case SW_SHOWMINIMIZED:
            target = State::Minimized;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE:
            target = State::Minimized;
            activates = false;
            break;
        case SW_SHOWMAXIMIZED:
            target = State::Maximized;
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            // A window minimised from maximised goes back to maximised. One that is maximised now
            // does not meet the first condition and becomes normal.
            if (state == State::Minimized && (placementFlags & WPF_RESTORETOMAXIMIZED) != 0) {
                target = State::Maximized;
            } else {
                target = State::Normal;
            }
            break;
        case SW_SHOWNOACTIVATE:
            // Unlike SW_RESTORE, this takes a minimised window to normal even if it was maximised
            // before.
            target = state == State::Minimized ? State::Normal : state;
            activates = false;
            break;
        case SW_SHOWNA:
            activates = false;
            break;
        case SW_SHOW:
            break;
        default:
            // An unknown command returns before any message is sent or the show state changes.
            setLastError(kErrorInvalidParameter);
            return wasVisible;
    }
    // The window is made visible without activation first; its state changes next, and activation
    // comes last, when the final rectangle is in place.
    if (!wasVisible) {
        sendMessage(window, WM_SHOWWINDOW, 1);
        applyWindowPosition(window, nullptr, 0, 0, 0, 0,
                            SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const bool wasMinimized = state == State::Minimized;
    changeState(window, target);
    if (target == State::Minimized) {
        // Pop-ups are taken off the screen on the change to minimised, not when a minimised window
        // is minimised again.
        if (!wasMinimized) {
            showOwnedPopups(window, false);
        }
        leaveActive(window);
    } else {
        // Handlers that ran during the changes above may have destroyed the window.
        if (activates && isWindow(window)) {
            activate(window, false, true);
        }
        // Restored, the window is active before the pop-ups it took come
        // back, so one of them may take the focus as it shows.
        if (wasMinimized && isWindow(window)) {
            showOwnedPopups(window, true);
        }
    }
    return wasVisible;
}

bool isWindowVisible(WindowHandle window) {
    return withWindow(window, false, [](Window& record) { return visibleChain(&record); });
}

bool isIconic(WindowHandle window) {
    return withWindow(window, false, [](Window& record) { return (record.style & WS_MINIMIZE) != 0; });
}

bool isZoomed(WindowHandle window) {
    return withWindow(window, false, [](Window& record) { return (record.style & WS_MAXIMIZE) != 0; });
}

bool enableWindow(WindowHandle window, bool enable) {
    bool wasDisabled = false;
    {
        auto guard = lockTable();
        Window* record = lookupOrFail(window);
        if (record == nullptr) {
            return false;
        }
        wasDisabled = (record->style & WS_DISABLED) != 0;
    }
    // Unequal values mean there is nothing to do: wasDisabled false with enable true is a window
    // already enabled, and true with false is one already disabled. No message is sent then.
    if (wasDisabled != enable) {
        return wasDisabled;
    }
    if (!enable) {
        // Sent while the window is still enabled, so it can end a drag or menu before it stops
        // taking input.
        sendMessage(window, WM_CANCELMODE);
    }
    {
        auto guard = lockTable();
        Window* record = lookup(window);
        if (record == nullptr) {
            return wasDisabled;
        }
        // Only this bit is changed in the style as it is now, so other bits changed by the
        // WM_CANCELMODE handler survive.
        record->style = enable ? record->style & ~WS_DISABLED : record->style | WS_DISABLED;
    }
    if (!enable && getFocus() == window) {
        setFocus(nullptr);
    }
    // Comes after the style change, so a handler that asks isWindowEnabled gets the new answer.
    sendMessage(window, WM_ENABLE, enable ? 1 : 0);
    return wasDisabled;
}

bool isWindowEnabled(WindowHandle window) {
    return withWindow(window, false, [](Window& record) { return (record.style & WS_DISABLED) == 0; });
}

bool getWindowPlacement(WindowHandle window, WindowPlacement& placement) {
    const Rect work = getWorkArea();
    auto guard = lockTable();
    Window* record = lookupOrFail(window);
    if (record == nullptr) {
        return false;
    }
    const State state = stateOf(record->style);
    placement.flags = record->placementFlags;
    // Minimised and maximised are tested before visibility, so a hidden minimised window reports
    // SW_SHOWMINIMIZED and not SW_HIDE.
    placement.showCommand = state == State::Minimized           ? SW_SHOWMINIMIZED
                            : state == State::Maximized         ? SW_SHOWMAXIMIZED
                            : (record->style & WS_VISIBLE) != 0 ? SW_SHOWNORMAL
                                                                : SW_HIDE;
    placement.minPosition = record->minPosition;
    placement.maxPosition = record->maxPosition;
    // normalRect is refreshed only when the window leaves the normal state, so until then the live
    // rectangle is the right one.
    Rect normal = state == State::Normal ? record->rect : record->normalRect;
    if (!record->isChild()) {
        // Top-level positions are given relative to the work area: if that starts at 40, a window
        // with top 140 reports 100. setWindowPlacement adds the 40 back.
        normal = {normal.left - work.left, normal.top - work.top, normal.right - work.left,
                  normal.bottom - work.top};
    }
    placement.normalPosition = normal;
    return true;
}

bool setWindowPlacement(WindowHandle window, const WindowPlacement& placement) {
    const Rect work = getWorkArea();
    bool normalNow = false;
    Rect normal = placement.normalPosition;
    {
        auto guard = lockTable();
        Window* record = lookupOrFail(window);
        if (record == nullptr) {
            return false;
        }
        if (!record->isChild()) {
            normal = {normal.left + work.left, normal.top + work.top, normal.right + work.left,
                      normal.bottom + work.top};
        }
        record->normalRect = normal;
        record->placementFlags = placement.flags & WPF_RESTORETOMAXIMIZED;
        // The minimised position is taken only when the flag asks for it, while the maximised
        // position is always stored.
        if ((placement.flags & WPF_SETMINPOSITION) != 0) {
            record->minPosition = placement.minPosition;
        }
        record->maxPosition = placement.maxPosition;
        normalNow = stateOf(record->style) == State::Normal;
    }
    // A window in the normal state has to be moved now. changeState would not move it, and would
    // overwrite the new normalRect with the old rectangle on leaving the normal state.
    if (normalNow) {
        applyWindowPosition(window, nullptr, normal.left, normal.top, normal.width(), normal.height(),
                            SWP_NOZORDER | SWP_NOACTIVATE);
    }
    showWindow(window, placement.showCommand);
    return true;
}

WindowHandle windowFromPoint(Point screen) {
    // The top-level window under the point, then level by level the first
    // child in z-order under it that does not let the point through: a
    // window of this thread answering HTTRANSPARENT (a label, a group box)
    // hands it on to the siblings below, and then to its parent.
    struct Candidate {
        // A handle is kept instead of a record pointer, because the record may be freed while an
        // earlier candidate handles its message.
        WindowHandle handle;
        bool enabled;
    };
    WindowHandle found = nullptr;
    {
        auto guard = lockTable();
        for (Window* top = desktop()->firstChild; top != nullptr; top = top->next) {
            if ((top->style & WS_VISIBLE) != 0 && screenRect(top).contains(screen)) {
                if (top->threadId != currentThread()) {
                    return deepest(top, screen)->handle;  // no message goes to another thread's windows
                }
                found = top->handle;
                break;
            }
        }
    }
    // Each round goes one level down. The children under the point are listed under the lock, in
    // z-order, and asked after it is released.
    while (found != nullptr) {
        std::vector<Candidate> under;
        {
            auto guard = lockTable();
            Window* record = lookup(found);
            if (record == nullptr) {
                return nullptr;
            }
            for (Window* child = record->firstChild; child != nullptr; child = child->next) {
                if ((child->style & WS_VISIBLE) != 0 && screenRect(child).contains(screen)) {
                    under.push_back({child->handle, (child->style & WS_DISABLED) == 0});
                }
            }
        }
        WindowHandle next = nullptr;
        for (const Candidate& candidate : under) {
            if (!candidate.enabled) {
                return found;  // a disabled control's clicks belong to its parent
            }
            if (sendMessage(candidate.handle, WM_NCHITTEST, 0, pointToLParam(screen)) != HTTRANSPARENT) {
                next = candidate.handle;
                break;
            }
        }
        if (next == nullptr) {
            // No child is under the point, or all that are let it through, so it belongs to the
            // window reached so far.
            return found;
        }
        found = next;
    }
    return found;
}

WindowHandle childWindowFromPoint(WindowHandle parent, Point client) {
    return withWindow(parent, WindowHandle{}, [&](Window& record) -> WindowHandle {
        const Rect inside{0, 0, record.rect.width() - record.frame.left - record.frame.right,
                          record.rect.height() - record.frame.top - record.frame.bottom};
        if (!inside.contains(client)) {
            return nullptr;
        }
        for (Window* child = record.firstChild; child != nullptr; child = child->next) {
            // Child rectangles share the parent's client coordinates, so the point needs no
            // mapping. Hidden, disabled and transparent children count as well.
            if (child->rect.contains(client)) {
                return child->handle;
            }
        }
        return parent;
    });
}

}  // namespace platform::ui

/*
 * Keeps the focus, the active window and the mouse capture in each thread's queue, and one
 * foreground window for the process. `setFocus` first activates the top-level window of its
 * target, and `activate` clears a focus left outside the window it activates. Both send messages
 * whose handlers may move the same state again or destroy windows, so the queue and the handles
 * are checked anew after sending.
 */
#include "platform/ui/core/Focus.h"

#include <atomic>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/WindowTable.h"
#include "platform/ui/core/Windows.h"

namespace platform::ui {

using namespace detail;

namespace {

std::atomic<WindowHandle> foreground{nullptr};

// The state lives in the calling thread's queue, so a window of another thread is refused. The
// lock ends on return, before callers send anything.
bool ownedHere(WindowHandle window) {
    auto guard = lockTable();
    Window* record = lookupOrFail(window);
    if (record == nullptr) {
        return false;
    }
    if (record->threadId != currentThread()) {
        setLastError(kErrorWindowOfOtherThread);
        return false;
    }
    return true;
}

WindowHandle topLevelOf(WindowHandle window) { return getAncestor(window, GA_ROOT); }

void changeCapture(ThreadQueue& queue, WindowHandle window) {
    const WindowHandle old = queue.capture;
    // Stored before the message goes out, so the losing window's handler already sees the new
    // capture.
    queue.capture = window;
    if (old != nullptr && old != window && isWindow(old)) {
        sendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LParam>(window));
    }
}

}  // namespace

namespace detail {

bool activate(WindowHandle window, bool mouse, bool setFocusToo) {
    ThreadQueue& queue = currentQueue();
    const WindowHandle previous = queue.active;
    if (window == previous) {
        return true;
    }
    CbtActivate cbt{mouse, previous};
    // The hook is asked before anything changes, so a refusal leaves the state whole.
    // Deactivation, with a null window, is not put to it.
    if (window != nullptr && callHooks(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WParam>(window),
                                       reinterpret_cast<LParam>(&cbt)) != 0) {
        return false;
    }
    if (previous != nullptr && isWindow(previous)) {
        sendMessage(previous, WM_NCACTIVATE, 0);
        sendMessage(previous, WM_ACTIVATE, makeWParam(WA_INACTIVE, 0), reinterpret_cast<LParam>(window));
    }
    // Until here the outgoing window's handlers still see it as active.
    queue.active = window;
    if (window == nullptr) {
        return true;
    }
    foreground.store(window);
    sendMessage(window, WM_NCACTIVATE, 1);
    const uint16_t state = mouse ? WA_CLICKACTIVE : WA_ACTIVE;
    const LResult answered = sendMessage(window, WM_ACTIVATE, makeWParam(state, isIconic(window) ? 1 : 0),
                                         reinterpret_cast<LParam>(previous));
    (void)answered;
    // The focus stays inside the active window.
    const WindowHandle focus = queue.focus;
    // A handler may have activated another window meanwhile; the focus is then no longer this
    // call's to clear.
    if (setFocusToo && focus != nullptr && queue.active == window && topLevelOf(focus) != window) {
        setFocus(nullptr);
    }
    return true;
}

void releaseFocusWithin(WindowHandle window) {
    ThreadQueue& queue = currentQueue();
    if (queue.focus != nullptr && (queue.focus == window || isChild(window, queue.focus))) {
        setFocus(nullptr);
    }
    if (queue.capture != nullptr && (queue.capture == window || isChild(window, queue.capture))) {
        changeCapture(queue, nullptr);
    }
    if (queue.active == window) {
        const WindowHandle owner = getWindow(window, GW_OWNER);
        activate(owner != nullptr && isWindow(owner) ? owner : nullptr, false, true);
        // A hook can refuse to activate the owner, which would leave this window active, so the
        // slot is then cleared directly.
        if (queue.active == window) {
            queue.active = nullptr;
        }
    }
}

void forgetWindow(ThreadQueue& queue, WindowHandle window) {
    // Clears the slots without sending messages.
    for (WindowHandle* slot : {&queue.focus, &queue.focusAnnounced, &queue.active, &queue.capture}) {
        if (*slot == window) {
            *slot = nullptr;
        }
    }
    WindowHandle expected = window;
    // Clears the foreground only if it still names this window, so another thread's newer choice
    // survives.
    foreground.compare_exchange_strong(expected, nullptr);
}

}  // namespace detail

WindowHandle setFocus(WindowHandle window) {
    ThreadQueue& queue = currentQueue();
    const WindowHandle previous = queue.focus;
    if (window != nullptr && !ownedHere(window)) {
        return nullptr;
    }
    // `focus` is set before WM_SETFOCUS is sent, so both must match before the call has nothing to
    // do.
    if (window == previous && window == queue.focusAnnounced) {
        return previous;
    }
    if (callHooks(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WParam>(window),
                  reinterpret_cast<LParam>(previous)) != 0) {
        return nullptr;
    }
    if (window != nullptr) {
        const WindowHandle top = topLevelOf(window);
        if (top != queue.active) {
            // Default WM_ACTIVATE handling may put the focus on `top` in a nested call; the steps
            // below then move it on to `window`.
            activate(top, false, false);
        }
        if (!isWindow(window)) {
            return nullptr;
        }
    }
    // If this call gets 7 and a WM_KILLFOCUS handler calls `setFocus`, the counter becomes 8 and
    // the outer call stops below.
    const uint64_t generation = ++queue.focusGeneration;
    // The window last told that it has the focus, read after the activation, which may have
    // changed it.
    const WindowHandle losing = queue.focusAnnounced;
    queue.focus = window;
    if (losing != nullptr && losing != window) {
        // Cleared before sending, so a nested `setFocus` does not send this window a second
        // WM_KILLFOCUS.
        queue.focusAnnounced = nullptr;
        if (isWindow(losing)) {
            sendMessage(losing, WM_KILLFOCUS, reinterpret_cast<WParam>(window));
        }
        if (queue.focusGeneration != generation) {
            return previous;  // a handler moved the focus on; its move stands
        }
    }
    if (window != nullptr && window != queue.focusAnnounced && isWindow(window)) {
        // Set before sending, so if the handler moves the focus on, this window gets its
        // WM_KILLFOCUS.
        queue.focusAnnounced = window;
        sendMessage(window, WM_SETFOCUS, reinterpret_cast<WParam>(previous));
    }
    return previous;
}

WindowHandle getFocus() { return currentQueue().focus; }

WindowHandle setActiveWindow(WindowHandle window) {
    ThreadQueue& queue = currentQueue();
    const WindowHandle previous = queue.active;
    if (window != nullptr) {
        if (!ownedHere(window)) {
            return nullptr;
        }
        window = topLevelOf(window);
    }
    // Null means a refusal, but also that no window was active before.
    return activate(window, false, true) ? previous : nullptr;
}

WindowHandle getActiveWindow() { return currentQueue().active; }

bool setForegroundWindow(WindowHandle window) {
    if (!isWindow(window)) {
        setLastError(kErrorInvalidWindowHandle);
        return false;
    }
    const WindowHandle top = topLevelOf(window);
    if (getWindowThreadId(top) == currentThread()) {
        return activate(top, false, true);
    }
    // For another thread's window only the process-wide value changes; no messages are sent and no
    // queue is touched.
    foreground.store(top);
    return true;
}

WindowHandle getForegroundWindow() {
    // The stored handle may outlive its window, so it is checked on each read.
    const WindowHandle window = foreground.load();
    return isWindow(window) ? window : nullptr;
}

WindowHandle setCapture(WindowHandle window) {
    ThreadQueue& queue = currentQueue();
    const WindowHandle previous = queue.capture;
    if (window != nullptr && !ownedHere(window)) {
        return nullptr;
    }
    changeCapture(queue, window);
    return previous;
}

bool releaseCapture() {
    changeCapture(currentQueue(), nullptr);
    return true;
}

WindowHandle getCapture() {
    ThreadQueue& queue = currentQueue();
    return isWindow(queue.capture) ? queue.capture : nullptr;
}

}  // namespace platform::ui

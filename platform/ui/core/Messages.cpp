/*
 * Moves messages between threads and windows through one ThreadQueue per thread, which holds
 * separate lists for sends, posted messages and input, plus a quit flag. Posting appends under the
 * queue's lock and wakes the owner; sending calls the procedure directly on the window's own
 * thread, or else queues a shared record and waits for its state to change. The pump functions
 * drain the queue through peekMessage, which runs waiting sends first, then hand each message to
 * the filters, translateMessage and dispatchMessage. The table lock and the queue locks are
 * released before a window procedure runs, because procedures call back into these functions.
 */
#include "platform/ui/core/Messages.h"

#include <algorithm>

#include "platform/os/SystemError.h"
#include "platform/os/Wait.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/DispatchErrors.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/WindowTable.h"

namespace platform::ui {

using namespace detail;

namespace {

// With kThreadMessages only messages without a window match; a null filter takes any window and
// also messages without one. The range is inclusive, and 0..0 lifts it, so a caller cannot ask for
// message 0 alone.
bool matches(const Message& m, WindowHandle filter, uint32_t first, uint32_t last) {
    if (filter == kThreadMessages ? m.window != nullptr : filter != nullptr && m.window != filter) {
        return false;
    }
    return (first == 0 && last == 0) || (m.message >= first && m.message <= last);
}

bool isMouseMessage(uint32_t message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }

// Time and cursor position are fixed here, when the message is made, not when it is taken; the
// time keeps only the low 32 bits of the clock.
Message stamped(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return Message{window, message, wParam, lParam, static_cast<uint32_t>(now()), getCursorPosition()};
}

// Queues a message for a thread; false when the thread ended.
bool enqueue(const std::shared_ptr<ThreadQueue>& queue, const Message& message, bool input) {
    {
        std::lock_guard<std::mutex> guard(queue->lock);
        // Checked under the same lock as the push, so a queue already marked dead gains no
        // message.
        if (queue->dead) {
            return false;
        }
        (input ? queue->input : queue->posted).push_back(message);
    }
    // Only another thread can be asleep on its queue; the caller, being awake, needs no wake for
    // its own.
    if (queue->threadId != currentThread()) {
        wakeQueue(*queue);
    }
    return true;
}

// Runs a send queued for this thread and answers its sender.
void answer(const std::shared_ptr<SentMessage>& sent) {
    // The procedure is looked up now rather than at the time of the send, since the window may
    // have gone or changed its procedure while the send was queued.
    WindowProcedure procedure = nullptr;
    {
        auto guard = lockTable();
        if (Window* record = lookup(sent->message.window)) {
            procedure = record->procedure;
        }
    }
    if (procedure == nullptr) {
        // State 0 means pending, 1 answered, and 2 that there was no procedure to run.
        sent->state.store(2, std::memory_order_release);
    } else {
        const Message& m = sent->message;
        sent->result = deliver(m.window, procedure, m.message, m.wParam, m.lParam, false);
        // Stored after the result with release order, so a sender that reads 1 with acquire also
        // sees the result.
        sent->state.store(1, std::memory_order_release);
    }
    // Comes after the state change; a sender woken earlier could still read 0 and go back to
    // waiting.
    wakeQueue(*sent->sender);
}

}  // namespace

namespace detail {

LResult deliver(WindowHandle window, WindowProcedure procedure, uint32_t message, WParam wParam,
                LParam lParam, bool fromThisThread) {
    if (hasHooks(WH_CALLWNDPROC)) {
        // Lives in this stack frame, so a hook may use the pointer only during the call.
        CallWindowProcedureRecord record{lParam, wParam, message, window};
        callHooks(WH_CALLWNDPROC, HC_ACTION, fromThisThread ? 1 : 0, reinterpret_cast<LParam>(&record));
    }
    return procedure(window, message, wParam, lParam);
}

// Takes one send at a time and drops the lock before running it, because the procedure may itself
// send, peek or post and so lock this queue again. Sends that arrive meanwhile are picked up by
// the next round.
void deliverSentMessages(ThreadQueue& queue) {
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard<std::mutex> guard(queue.lock);
            if (queue.sent.empty()) {
                return;
            }
            sent = std::move(queue.sent.front());
            queue.sent.pop_front();
        }
        answer(sent);
    }
}

void postInput(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    std::shared_ptr<ThreadQueue> queue;
    {
        auto guard = lockTable();
        Window* record = lookup(window);
        // Input for a window that no longer exists is dropped, and the caller is not told.
        if (record == nullptr) {
            return;
        }
        // The shared pointer keeps the queue alive once the table lock is released.
        queue = record->queue;
    }
    enqueue(queue, stamped(window, message, wParam, lParam), true);
}

}  // namespace detail

LResult sendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    WindowProcedure procedure = nullptr;
    std::shared_ptr<ThreadQueue> target;
    {
        auto guard = lockTable();
        Window* record = lookupOrFail(window);
        if (record == nullptr || record->procedure == nullptr) {
            return 0;
        }
        // A procedure runs only on the thread that owns its window, so this picks between a direct
        // call and the owner's queue.
        if (record->threadId == currentThread()) {
            procedure = record->procedure;
        } else {
            target = record->queue;
        }
    }
    if (procedure != nullptr) {
        return deliver(window, procedure, message, wParam, lParam, true);
    }
    // Held by this frame and by the target's side alike, so it lasts until both have let go.
    auto sent = std::make_shared<SentMessage>();
    sent->message = stamped(window, message, wParam, lParam);
    sent->sender = currentQueueShared();
    {
        std::lock_guard<std::mutex> guard(target->lock);
        if (target->dead) {
            setLastError(kErrorInvalidWindowHandle);
            return 0;
        }
        target->sent.push_back(sent);
    }
    wakeQueue(*target);
    ThreadQueue& self = *sent->sender;
    while (sent->state.load(std::memory_order_acquire) == 0) {
        deliverSentMessages(self);
        // The answer may have arrived while those sends ran. A nested send waits on the same wake
        // object and may have used up its signal, so waiting without this second look could last
        // forever.
        if (sent->state.load(std::memory_order_acquire) != 0) {
            break;
        }
        waitForObject(self.wake, kInfinite);
    }
    if (sent->state.load(std::memory_order_acquire) != 1) {
        setLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    return sent->result;
}

bool postMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    std::shared_ptr<ThreadQueue> queue;
    // The message then names no window, so only a null filter or kThreadMessages finds it.
    if (window == nullptr) {
        queue = currentQueueShared();
    } else {
        auto guard = lockTable();
        Window* record = lookupOrFail(window);
        if (record == nullptr) {
            return false;
        }
        queue = record->queue;
    }
    if (!enqueue(queue, stamped(window, message, wParam, lParam), false)) {
        setLastError(kErrorInvalidWindowHandle);
        return false;
    }
    return true;
}

bool postThreadMessage(uint32_t threadId, uint32_t message, WParam wParam, LParam lParam) {
    std::shared_ptr<ThreadQueue> queue;
    if (threadId == currentThread()) {
        queue = currentQueueShared();
    } else {
        auto guard = lockTable();
        queue = findQueue(threadId);
    }
    // A thread without a queue and one whose queue is dead fail with the same error.
    if (!queue || !enqueue(queue, stamped(nullptr, message, wParam, lParam), false)) {
        setLastError(kErrorInvalidThreadId);
        return false;
    }
    return true;
}

// Sets a flag instead of queueing a message, which lets peekMessage hold WM_QUIT back behind
// matching posted and input messages. A second call before the quit is taken replaces the exit
// code.
void postQuitMessage(int exitCode) {
    ThreadQueue& queue = currentQueue();
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.quit = true;
    queue.quitCode = exitCode;
}

bool peekMessage(Message& message, WindowHandle filter, uint32_t first, uint32_t last, uint32_t remove) {
    ThreadQueue& queue = currentQueue();
    // Must come before the queue lock is taken: it locks the same non-recursive mutex and runs
    // procedures that may use the queue.
    deliverSentMessages(queue);
    const bool take = (remove & PM_REMOVE) != 0;
    bool found = false;
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        // List order outranks age: a matching posted message is returned even when older input is
        // waiting.
        for (auto* list : {&queue.posted, &queue.input}) {
            auto it = std::find_if(list->begin(), list->end(),
                                   [&](const Message& m) { return matches(m, filter, first, last); });
            if (it != list->end()) {
                message = *it;
                if (take) {
                    list->erase(it);
                }
                found = true;
                break;
            }
        }
        // The window filter plays no part for WM_QUIT, only the range does. Since the lists were
        // searched with the caller's filter, a peek for WM_QUIT..WM_QUIT gets it while other
        // posted messages still wait.
        if (!found && queue.quit && ((first == 0 && last == 0) || (WM_QUIT >= first && WM_QUIT <= last))) {
            message = Message{nullptr,
                              WM_QUIT,
                              static_cast<WParam>(queue.quitCode),
                              0,
                              static_cast<uint32_t>(now()),
                              getCursorPosition()};
            // Without PM_REMOVE the flag stays set, so a later peek can report the quit again.
            if (take) {
                queue.quit = false;
            }
            found = true;
        }
    }
    if (!found) {
        found = takeDueTimer(queue, filter, first, last, take, message);
    }
    if (!found) {
        return false;
    }
    // A message that is only looked at leaves getMessageTime and getMessagePos unchanged and sends
    // no WM_SETCURSOR.
    if (take) {
        queue.lastMessageTime = message.time;
        queue.lastMessagePoint = message.point;
        noteKeyTaken(message);
        // The cursor shape is asked for as a mouse message is taken, unless
        // the mouse is captured.
        if (isMouseMessage(message.message) && message.message != WM_MOUSEWHEEL && queue.capture == nullptr &&
            message.window != nullptr) {
            // The low word holds HTCLIENT (1) and the high word the mouse message, so WM_MOUSEMOVE
            // (0x0200) gives 0x02000001. The send can run a procedure, so it must stay outside the
            // queue lock.
            sendMessage(message.window, WM_SETCURSOR, reinterpret_cast<WParam>(message.window),
                        makeLParam(static_cast<uint16_t>(HTCLIENT), static_cast<uint16_t>(message.message)));
        }
    }
    return true;
}

bool getMessage(Message& message, WindowHandle filter, uint32_t first, uint32_t last) {
    ThreadQueue& queue = currentQueue();
    // A wake may bring only sends or messages outside the filter, so the peek is repeated after
    // every wait. Taking WM_QUIT clears its flag; a nested loop that gets it must post it again
    // for the outer one, as pumpPending does.
    while (!peekMessage(message, filter, first, last, PM_REMOVE)) {
        waitForInput(queue, std::nullopt, nullptr, 0);
    }
    return message.message != WM_QUIT;
}

LResult dispatchMessage(const Message& message) {
    // A timer with its own procedure is called directly, with no window look-up, so its message
    // may name no window.
    if (message.message == WM_TIMER && message.lParam != 0) {
        auto procedure = reinterpret_cast<TimerProcedure>(message.lParam);
        try {
            procedure(message.window, WM_TIMER, message.wParam, static_cast<uint32_t>(now()));
        } catch (...) {
            // Caught here so that an exception from one handler does not end the message loop; the
            // result is then 0.
            reportDispatchError(message.window, message.message);
        }
        return 0;
    }
    WindowProcedure procedure = nullptr;
    {
        auto guard = lockTable();
        Window* record = lookupOrFail(message.window);
        if (record == nullptr) {
            return 0;
        }
        // A message for another thread's window is refused, not forwarded to that thread.
        if (record->threadId != currentThread()) {
            setLastError(kErrorWindowOfOtherThread);
            return 0;
        }
        procedure = record->procedure;
    }
    if (procedure == nullptr) {
        return 0;
    }
    try {
        // Called without going through deliver, so WH_CALLWNDPROC hooks see sends but not
        // dispatched messages.
        return procedure(message.window, message.message, message.wParam, message.lParam);
    } catch (...) {
        reportDispatchError(message.window, message.message);
        return 0;
    }
}

bool translateMessage(const Message& message) {
    switch (message.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            const char16_t c = keyToCharacter(static_cast<uint8_t>(message.wParam));
            if (c != 0) {
                const uint32_t charMessage = message.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
                // The character goes to the posted list, which peekMessage searches before input.
                // With key downs A and B waiting as input, an unfiltered loop takes A down, A's
                // character, B down, B's character.
                postMessage(message.window, charMessage, c, message.lParam);
            }
            // True even when the key makes no character.
            return true;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return true;
        default:
            return false;
    }
}

LResult callWindowProcedure(WindowProcedure procedure, WindowHandle window, uint32_t message, WParam wParam,
                            LParam lParam) {
    // A direct call: no hooks, no thread check and no catching of exceptions.
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

// Each queue counts its own ids, so an id is unique only within the calling thread and must be
// given to removeMessageFilter on that same thread.
uintptr_t addMessageFilter(std::function<bool(Message&)> filter) {
    ThreadQueue& queue = currentQueue();
    const uintptr_t id = queue.nextFilterId++;
    queue.filters.emplace_back(id, std::move(filter));
    return id;
}

void removeMessageFilter(uintptr_t id) {
    auto& filters = currentQueue().filters;
    filters.erase(
        std::remove_if(filters.begin(), filters.end(), [id](const auto& f) { return f.first == id; }),
        filters.end());
}

void processMessage(Message& message) {
    // A copy: a filter may add or remove filters.
    const auto filters = currentQueue().filters;
    // A filter gets the message by reference, so its changes reach the filters called after it and
    // the dispatch. One removed during this pass is still called, as the copy holds it.
    for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
        if (it->second(message)) {
            return;
        }
    }
    translateMessage(message);
    dispatchMessage(message);
}

bool pumpPending() {
    Message message;
    while (peekMessage(message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The peek cleared the quit flag, so it is set again with the same exit code.
            postQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        processMessage(message);
    }
    return true;
}

bool pumpUntil(const std::function<bool()>& done) {
    ThreadQueue& queue = currentQueue();
    for (;;) {
        if (!pumpPending()) {
            return false;
        }
        // Asked only once the queue is drained, not between messages, and also when nothing was
        // pending at the start.
        if (done()) {
            return true;
        }
        waitForInput(queue, std::nullopt, nullptr, 0);
    }
}

uint32_t getMessagePos() {
    const Point p = currentQueue().lastMessagePoint;
    return static_cast<uint32_t>(pointToLParam(p));
}

uint32_t getMessageTime() { return currentQueue().lastMessageTime; }

}  // namespace platform::ui

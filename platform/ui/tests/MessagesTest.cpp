/*
 * Exercises the message queue of a thread: posted order, filtered peeking, quitting, message
 * filters, the procedure hook and timers, and then sends between threads. Tests create windows,
 * post or send to them, pump, and compare what the shared Recorder logged. Its handler can answer
 * a message in place of the default handling, on whichever thread owns the window. A send to
 * another thread's window is answered when that thread takes messages, so the order of pumping,
 * signalling and joining matters in the threaded tests.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/os/HandleTable.h"
#include "platform/os/SyncObjects.h"
#include "platform/os/Threads.h"
#include "platform/os/Wait.h"
#include "platform/ui/core/Hooks.h"
#include "platform/ui/core/Wait.h"
#include "platform/ui/tests/UiTestSupport.h"

using namespace uitest;
using platform::NativeHandle;

namespace {

using MessagesTest = UiTest;

TEST_F(MessagesTest, PostedMessagesAreDispatchedInOrder) {
    const WindowHandle a = topLevel(u"a", WS_POPUP);
    const WindowHandle b = topLevel(u"b", WS_POPUP);
    // Creating the windows also sends messages, so the log is emptied before the part under test.
    Recorder::instance().clear();
    for (WParam i = 0; i < 6; ++i) {
        // Even numbers go to a and odd ones to b. A queue that served one window after the other
        // would give 0, 2, 4, 1, 3, 5.
        ASSERT_TRUE(postMessage(i % 2 == 0 ? a : b, WM_USER, i));
    }
    EXPECT_TRUE(pumpPending());
    std::vector<WParam> order;
    for (const Logged& l : Recorder::instance().only({WM_USER})) {
        order.push_back(l.wParam);
        EXPECT_EQ(l.window, l.wParam % 2 == 0 ? a : b);
    }
    EXPECT_EQ(order, (std::vector<WParam>{0, 1, 2, 3, 4, 5}));
}

TEST_F(MessagesTest, PeekFiltersByWindowRangeAndThreadMessages) {
    const WindowHandle a = topLevel(u"a", WS_POPUP);
    const WindowHandle b = topLevel(u"b", WS_POPUP);
    postMessage(a, WM_USER + 1);
    postMessage(b, WM_USER + 2);
    // A message posted to no window goes to the thread itself, which is what kThreadMessages
    // selects further down.
    postMessage(nullptr, WM_APP);
    Message m;
    // The filter passes over the older message for a. PM_NOREMOVE leaves the one for b queued, so
    // it can be taken later.
    ASSERT_TRUE(peekMessage(m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 2);
    ASSERT_TRUE(peekMessage(m, kThreadMessages, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_APP);
    EXPECT_EQ(m.window, nullptr);
    // No queued message lies in this range, and a peek that finds nothing leaves the queue as it
    // was.
    EXPECT_FALSE(peekMessage(m, nullptr, WM_USER + 3, WM_USER + 9, PM_REMOVE));
    ASSERT_TRUE(peekMessage(m, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(m.window, b);
    // With zero for both ends there is no range filter, so the remaining message, the first one
    // posted, comes out last.
    ASSERT_TRUE(peekMessage(m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    EXPECT_FALSE(peekMessage(m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, QuitComesAfterThePostedMessagesAndStaysForTheOuterLoop) {
    const WindowHandle a = topLevel(u"a", WS_POPUP);
    // The quit is requested before the post, yet the posted message must still be delivered first.
    postQuitMessage(3);
    postMessage(a, WM_USER);
    Recorder::instance().clear();
    // False reports the quit, but pumpPending does not use it up. The getMessage below still
    // receives it with its exit code 3, and after that the queue is empty.
    EXPECT_FALSE(pumpPending());
    EXPECT_EQ(Recorder::instance().only({WM_USER}).size(), 1u);
    Message m;
    EXPECT_FALSE(getMessage(m));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(peekMessage(m));
}

TEST_F(MessagesTest, FiltersSeeMessagesBeforeDispatchLatestFirst) {
    const WindowHandle a = topLevel(u"a", WS_POPUP);
    std::vector<int> seen;
    const uintptr_t first = addMessageFilter([&](Message& m) {
        seen.push_back(1);
        return m.wParam == 1;  // keeps this one from the window
    });
    const uintptr_t second = addMessageFilter([&](Message&) {
        seen.push_back(2);
        return false;
    });
    Recorder::instance().clear();
    postMessage(a, WM_USER, 1);
    postMessage(a, WM_USER, 2);
    pumpPending();
    // For each of the two messages the filter added last runs first. The first message is kept
    // back by the older filter, so the window receives just the one with wParam 2.
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 2, 1}));
    const auto delivered = Recorder::instance().only({WM_USER});
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].wParam, 2u);
    // The filters hold a reference to a local vector, so they must be removed before the test
    // returns.
    removeMessageFilter(first);
    removeMessageFilter(second);
}

// The procedure hook sees sent messages before their window, not posted ones,
// and a send from inside the hook does not run it again.
std::vector<std::pair<uint32_t, WParam>> hooked;

TEST_F(MessagesTest, CallWindowProcedureHookSeesSendsOnly) {
    hooked.clear();
    // The hook is a lambda without captures, so it can reach the window only through a static or
    // global variable.
    static WindowHandle target = nullptr;
    target = topLevel(u"a", WS_POPUP);
    const HookHandle hook =
        setWindowsHook(WH_CALLWNDPROC, [](int code, WParam wParam, LParam lParam) -> LResult {
            const auto* record = reinterpret_cast<const CallWindowProcedureRecord*>(lParam);
            if (code == HC_ACTION && record->window == target) {
                hooked.emplace_back(record->message, wParam);
                sendMessage(target, WM_USER + 9);
            }
            return 0;
        });
    Recorder::instance().clear();
    sendMessage(target, WM_USER + 1);
    postMessage(target, WM_USER + 2);
    pumpPending();
    // The 1 is the hook's wParam, not the message's, and marks a send made by the current thread.
    EXPECT_EQ(hooked, (std::vector<std::pair<uint32_t, WParam>>{{WM_USER + 1, 1}}));
    std::vector<uint32_t> delivered;
    for (const Logged& l : Recorder::instance().log()) {
        delivered.push_back(l.message);
    }
    // WM_USER + 9 is sent by the hook before the window gets WM_USER + 1, so it is logged first.
    // The posted message waits for the pump.
    EXPECT_EQ(delivered, (std::vector<uint32_t>{WM_USER + 9, WM_USER + 1, WM_USER + 2}));
    EXPECT_TRUE(unhookWindowsHook(hook));
    // A handle can be unhooked once. The second attempt fails and sets the error.
    EXPECT_FALSE(unhookWindowsHook(hook));
    EXPECT_EQ(getLastError(), kErrorInvalidHookHandle);
}

TEST_F(MessagesTest, PumpUntilWaitsThroughTimersInVirtualTime) {
    const WindowHandle a = topLevel(u"a", WS_POPUP);
    int ticks = 0;
    Recorder::instance().handler = [&](WindowHandle, uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (m == WM_TIMER) {
            ++ticks;
        }
        return std::nullopt;
    };
    setTimer(a, 1, 500);
    const uint32_t start = getTickCount();
    EXPECT_TRUE(pumpUntil([&] { return ticks == 3; }));
    // Three ticks of 500 ms move the clock by exactly 1500. An exact comparison is possible
    // because the time is virtual.
    EXPECT_EQ(getTickCount(), start + 1500);
    postQuitMessage(0);
    // The condition can never hold, so it is the quit that ends the wait, with false.
    EXPECT_FALSE(pumpUntil([] { return false; }));
}

TEST_F(MessagesTest, WorkerSendBlocksUntilTheOwnerPumpsAndGetsTheResult) {
    const WindowHandle a = topLevel(u"a", WS_POPUP);
    const uint32_t uiThread = platform::currentThreadId();
    // These values are written on one thread and read on another, hence the atomics.
    std::atomic<uint32_t> handledOn{0};
    Recorder::instance().handler = [&](WindowHandle, uint32_t m, WParam w, LParam) -> std::optional<LResult> {
        if (m == WM_USER + 5) {
            handledOn = platform::currentThreadId();
            return static_cast<LResult>(w * 2);
        }
        return std::nullopt;
    };
    std::atomic<bool> returned{false};
    std::atomic<LResult> result{0};
    std::thread worker([&] {
        result = sendMessage(a, WM_USER + 5, 617);
        returned = true;
    });
    // The send arrives as input; nothing answers it until this thread takes messages.
    EXPECT_EQ(waitForEventsOrInput({}, platform::kInfinite), platform::kWaitObject0);
    // The send has arrived but has not been answered, so the worker must still be inside
    // sendMessage.
    EXPECT_FALSE(returned.load());
    // Pumping has to come before the join. The worker waits for this thread's answer, and joining
    // first would leave both waiting. The answer is 617 * 2 = 1234.
    pumpPending();
    worker.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(result.load(), 1234);
    EXPECT_EQ(handledOn.load(), uiThread);
}

TEST_F(MessagesTest, ThreadsSendingToEachOtherDoNotBlock) {
    const WindowHandle mine = topLevel(u"mine", WS_POPUP);
    std::atomic<WindowHandle> theirs{nullptr};
    NativeHandle ready = platform::createEvent(true);
    std::thread worker([&] {
        // The window belongs to the thread that creates it, so messages for it are handled in the
        // worker's loop below.
        theirs = createWindow(0, kTestClass, u"theirs", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
        // Signalled after the handle is stored, so the main thread does not read it while it is
        // still null.
        platform::setEvent(ready);
        Message m;
        while (getMessage(m)) {
            dispatchMessage(m);
        }
        destroyWindow(theirs);
    });
    platform::waitForObject(ready, platform::kInfinite);
    // The outer send runs on the worker, which sends back to the main thread while that one is
    // still waiting in its own send. The main thread must answer 41 during the wait, and the
    // worker adds 1 to give 42.
    Recorder::instance().handler = [&](WindowHandle w, uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (w == theirs.load() && m == WM_USER) {
            return sendMessage(mine, WM_USER + 1) + 1;  // back to the sender's thread
        }
        if (w == mine && m == WM_USER + 1) {
            return 41;
        }
        return std::nullopt;
    };
    EXPECT_EQ(sendMessage(theirs, WM_USER), 42);
    // getMessage returns false for WM_QUIT, which ends the worker's loop so that the join can
    // finish.
    postThreadMessage(getWindowThreadId(theirs), WM_QUIT);
    worker.join();
    platform::closeHandle(ready);
}

TEST_F(MessagesTest, SendToAWindowOfAnEndedThreadFails) {
    WindowHandle orphan = nullptr;
    uint32_t threadId = 0;
    std::thread([&] {
        orphan = createWindow(0, kTestClass, u"orphan", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
        threadId = platform::currentThreadId();
    }).join();
    // The thread's windows went with it.
    EXPECT_FALSE(isWindow(orphan));
    // Clears the error first, so that the value read afterwards must come from the send.
    setLastError(0);
    EXPECT_EQ(sendMessage(orphan, WM_USER), 0);
    EXPECT_EQ(getLastError(), kErrorInvalidWindowHandle);
    EXPECT_FALSE(postThreadMessage(threadId, WM_USER));
    EXPECT_EQ(getLastError(), kErrorInvalidThreadId);
}

TEST_F(MessagesTest, SendWaitingWhenTheOwnerEndsFails) {
    NativeHandle release = platform::createEvent(true);
    NativeHandle created = platform::createEvent(true);
    NativeHandle sending = platform::createEvent(true);
    std::atomic<WindowHandle> window{nullptr};
    std::thread owner([&] {
        window = createWindow(0, kTestClass, u"owner", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
        platform::setEvent(created);
        platform::waitForObject(release, platform::kInfinite);  // never takes its messages
    });
    platform::waitForObject(created, platform::kInfinite);
    // Starts at -1 so that the 0 of a failed send can be told from a send that never returned.
    std::atomic<LResult> result{-1};
    std::atomic<uint32_t> error{0};
    std::thread sender([&] {
        // The signal comes just before the send, so the owner may end before or during it. Both
        // orders must give 0 and the same error.
        platform::setEvent(sending);
        result = sendMessage(window, WM_USER);
        error = getLastError();
    });
    platform::waitForObject(sending, platform::kInfinite);
    // Lets the owner thread end without having taken a message. Its window goes with it, which is
    // what releases the sender.
    platform::setEvent(release);
    owner.join();
    sender.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(error.load(), kErrorInvalidWindowHandle);
    for (NativeHandle h : {release, created, sending}) {
        platform::closeHandle(h);
    }
}

}  // namespace

/*
 * Checks timers, and the wait that combines events with input, mostly on a virtual clock the tests
 * move themselves. Advancing the clock delivers each due WM_TIMER at its own time, where the
 * recorder's handler or a timer procedure notes it. The wait answers with the index of a signalled
 * handle, with the handle count for input, or with a time-out, which on the virtual clock moves
 * the tick count without sleeping. Worker threads supply the events and posts that end the
 * infinite waits. The real-time switch has to be turned back by the test that sets it.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/os/HandleTable.h"
#include "platform/os/SyncObjects.h"
#include "platform/os/SystemError.h"
#include "platform/os/Threads.h"
#include "platform/os/Wait.h"
#include "platform/ui/core/Wait.h"
#include "platform/ui/tests/UiTestSupport.h"

using namespace uitest;
using platform::NativeHandle;

namespace {

using TimersTest = UiTest;

TEST_F(TimersTest, AdvanceFiresEachDueTimerInOrderAndAKilledOneNever) {
    const WindowHandle w = topLevel(u"w", WS_POPUP);
    std::vector<std::pair<WParam, uint32_t>> fires;
    // The handler only records and gives no answer of its own. Reading the tick count inside it
    // shows the time at which each timer was delivered.
    Recorder::instance().handler = [&](WindowHandle, uint32_t m, WParam id,
                                       LParam) -> std::optional<LResult> {
        if (m == WM_TIMER) {
            fires.emplace_back(id, getTickCount());
        }
        return std::nullopt;
    };
    const uint32_t start = getTickCount();
    ASSERT_EQ(setTimer(w, 1, 250), 1u);
    ASSERT_EQ(setTimer(w, 2, 400), 2u);
    ASSERT_EQ(setTimer(w, 3, 100), 3u);
    ASSERT_TRUE(killTimer(w, 3));
    advance(1000);
    // Each timer repeats from the moment it was set: 1 at 250, 500, 750 and 1000, 2 at 400 and
    // 800. One due exactly at the end of the advance still fires, and the clock reads the due time
    // during each call, not the final 1000.
    const std::vector<std::pair<WParam, uint32_t>> expected{{1, start + 250}, {2, start + 400},
                                                            {1, start + 500}, {1, start + 750},
                                                            {2, start + 800}, {1, start + 1000}};
    EXPECT_EQ(fires, expected);
    EXPECT_EQ(getTickCount(), start + 1000);
    EXPECT_FALSE(killTimer(w, 3));

    // Killing a timer inside its own handler ends it; resetting restarts the interval.
    fires.clear();
    Recorder::instance().handler = [&](WindowHandle window, uint32_t m, WParam id,
                                       LParam) -> std::optional<LResult> {
        if (m == WM_TIMER) {
            fires.emplace_back(id, getTickCount() - start);
            killTimer(window, id);
        }
        return std::nullopt;
    };
    // Left alone, timer 2 would be due at 1200. Setting it again at 1000 counts 400 from now,
    // while timer 1 keeps its place at 1250.
    setTimer(w, 2, 400);  // due at 1400 again
    advance(1000);
    // The advance runs on to 2000, so a timer that outlived its kill would show again, timer 1 at
    // 1500 for example.
    EXPECT_EQ(fires, (std::vector<std::pair<WParam, uint32_t>>{{1, 1250}, {2, 1400}}));
}

TEST_F(TimersTest, TimerProceduresThreadTimersAndTheShortestInterval) {
    // Static because the timer procedure is a lambda without captures; cleared because a static
    // keeps its content when the test is repeated in one process.
    static std::vector<uintptr_t> called;
    called.clear();
    // With no window and id 0 the function picks the id itself, and the result is needed to kill
    // the timer.
    const uintptr_t id =
        setTimer(nullptr, 0, 1, [](WindowHandle, uint32_t message, uintptr_t timer, uint32_t) {
            EXPECT_EQ(message, WM_TIMER);
            called.push_back(timer);
        });
    ASSERT_NE(id, 0u);
    advance(9);
    EXPECT_TRUE(called.empty());  // 1 ms counts as 10
    advance(1);
    EXPECT_EQ(called, std::vector<uintptr_t>{id});
    EXPECT_TRUE(killTimer(nullptr, id));
    // A timer of another thread's window is refused.
    WindowHandle foreign = nullptr;
    NativeHandle made = platform::createEvent(true);
    NativeHandle done = platform::createEvent(true);
    // The thread that creates the window owns it, and waits so that the window still exists when
    // the test tries its timer.
    std::thread owner([&] {
        foreign = createWindow(0, kTestClass, u"f", WS_POPUP, 0, 0, 1, 1, nullptr, 0);
        platform::setEvent(made);
        platform::waitForObject(done, platform::kInfinite);
    });
    // The wait also orders the threads: foreign is written before the event is set and read only
    // afterwards.
    platform::waitForObject(made, platform::kInfinite);
    EXPECT_EQ(setTimer(foreign, 1, 100), 0u);
    // Must come before the join, or the owner would wait forever and the join with it.
    platform::setEvent(done);
    owner.join();
    platform::closeHandle(made);
    platform::closeHandle(done);
}

TEST_F(TimersTest, WaitWakesOnAnEventSetByAWorker) {
    NativeHandle workDone = platform::createEvent(false);
    NativeHandle other = platform::createEvent(true);
    std::thread worker([&] {
        platform::sleepMilliseconds(20);
        platform::setEvent(workDone);
    });
    // The event that gets set is second, so the result must name index 1 and not merely report a
    // wake.
    const NativeHandle handles[] = {other, workDone};
    EXPECT_EQ(waitForEventsOrInput(handles, platform::kInfinite), platform::kWaitObject0 + 1);
    worker.join();
    // The auto-reset event was taken by the wait.
    EXPECT_EQ(platform::waitForObject(workDone, 0), platform::kWaitTimeout);
    platform::closeHandle(workDone);
    platform::closeHandle(other);
}

TEST_F(TimersTest, WaitWakesOnAPostedMessageFromAnotherThread) {
    NativeHandle never = platform::createEvent(true);
    // Taken here because inside the poster the same call would name the poster's own thread.
    const uint32_t self = platform::currentThreadId();
    std::thread poster([&] {
        platform::sleepMilliseconds(20);
        postThreadMessage(self, WM_APP);
    });
    // With one handle, index 1 lies past the handles and means input.
    EXPECT_EQ(waitForEventsOrInput({&never, 1}, platform::kInfinite), platform::kWaitObject0 + 1);
    poster.join();
    Message m;
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(m.message, WM_APP);
    platform::closeHandle(never);
}

TEST_F(TimersTest, WaitTimesOutInVirtualTimeWithoutSleeping) {
    NativeHandle never = platform::createEvent(true);
    const uint32_t start = getTickCount();
    EXPECT_EQ(waitForEventsOrInput({&never, 1}, 2000), platform::kWaitTimeout);
    EXPECT_EQ(getTickCount(), start + 2000);
    // A timer due before the time-out wakes the wait as input, at its time.
    const WindowHandle w = topLevel(u"w", WS_POPUP);
    setTimer(w, 7, 500);
    // The clock stands at start + 2000 and the timer is due 500 later, so the wait ends at start +
    // 2500 and not at its own limit of start + 4000.
    EXPECT_EQ(waitForEventsOrInput({&never, 1}, 2000), platform::kWaitObject0 + 1);
    EXPECT_EQ(getTickCount(), start + 2500);
    Message m;
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 7u);
    // A signalled object comes before queued input; bad handles fail.
    platform::setEvent(never);
    postMessage(w, WM_USER);
    EXPECT_EQ(waitForEventsOrInput({&never, 1}, 0), platform::kWaitObject0);
    NativeHandle closed = platform::createEvent(true);
    platform::closeHandle(closed);
    EXPECT_EQ(waitForEventsOrInput({&closed, 1}, 0), platform::kWaitFailed);
    EXPECT_EQ(getLastError(), platform::kErrorInvalidHandle);
    platform::closeHandle(never);
}

TEST_F(TimersTest, RealTimeWaitsSleep) {
    setRealTime(true);
    const uint64_t start = getTickCount64();
    // With no handles and no input only the time-out can end this wait.
    EXPECT_EQ(waitForEventsOrInput({}, 30), platform::kWaitTimeout);
    const uint64_t waited = getTickCount64() - start;
    setRealTime(false);
    // A lower bound only, since a real sleep may last longer than asked.
    EXPECT_GE(waited, 30u);
}

}  // namespace

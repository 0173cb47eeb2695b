/*
 * Exercises the waiting layer: events, semaphores, mutexes and threads reached through handles,
 * waited for singly or as a group. The first tests pin down single answers, such as which index is
 * reported, what a wait takes from an object and how errors come back. Two contention tests then
 * run many threads over shared objects and compare totals at the end, where a lost wake-up would
 * show as a hang. The last ones cover thread start, priority and end, and values kept per thread.
 * Most tests keep their handles in a Handles object, declared before the threads that use them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/os/SyncObjects.h"
#include "platform/os/SystemError.h"
#include "platform/os/ThreadSlots.h"
#include "platform/os/Threads.h"
#include "platform/os/Wait.h"

using namespace platform;

namespace {

// Closes the handles it holds at the end of a test.
struct Handles {
    std::vector<NativeHandle> list;
    // Passes the handle through, so that creating and registering it fit in one expression. Don't
    // add a handle that the test closes itself, or it would be closed a second time.
    NativeHandle add(NativeHandle h) {
        list.push_back(h);
        return h;
    }
    ~Handles() {
        for (NativeHandle h : list) {
            closeHandle(h);
        }
    }
};

TEST(Wait, AnyAnswersTheLowestSignalledIndex) {
    struct Case {
        std::vector<int> signalled;
        uint32_t expected;
    };
    const Case cases[] = {
        {{}, kWaitTimeout}, {{0}, 0}, {{2}, 2}, {{1, 2}, 1}, {{0, 1, 2}, 0}, {{3}, 3},
    };
    for (const Case& c : cases) {
        Handles h;
        NativeHandle events[4];
        for (auto& e : events) {
            // Manual-reset events, so the wait being tested doesn't change which of them are set.
            e = h.add(createEvent(true));
        }
        for (int i : c.signalled) {
            ASSERT_EQ(setEvent(events[i]), 0u);
        }
        // With a limit of 0 the call only looks, and four events with none set give a timeout at
        // once. If 1 and 2 are both set, the answer is 1.
        EXPECT_EQ(waitForObjects(events, 4, false, 0), c.expected) << c.signalled.size();
    }
}

TEST(Wait, AutoResetLetsOneWaitThroughManualResetStays) {
    Handles h;
    // The first argument chooses manual reset and the second the initial state, so both events
    // start out set.
    NativeHandle autoEvent = h.add(createEvent(false, true));
    NativeHandle manual = h.add(createEvent(true, true));
    // The successful wait itself clears the auto-reset event, which is why the second look times
    // out.
    EXPECT_EQ(waitForObject(autoEvent, 0), kWaitObject0);
    EXPECT_EQ(waitForObject(autoEvent, 0), kWaitTimeout);
    EXPECT_EQ(waitForObject(manual, 0), kWaitObject0);
    EXPECT_EQ(waitForObject(manual, 0), kWaitObject0);
    EXPECT_EQ(resetEvent(manual), 0u);
    EXPECT_EQ(waitForObject(manual, 1), kWaitTimeout);
}

TEST(Wait, AllTakesEverythingAtOnceOrNothing) {
    Handles h;
    NativeHandle autoEvent = h.add(createEvent(false, true));
    NativeHandle semaphore = h.add(createSemaphore(0, 10));
    NativeHandle both[] = {autoEvent, semaphore};

    // The semaphore is not signalled: nothing is taken, the event stays set.
    EXPECT_EQ(waitForObjects(both, 2, true, 20), kWaitTimeout);
    int32_t previous = -1;
    ASSERT_EQ(releaseSemaphore(semaphore, 1, &previous), 0u);
    EXPECT_EQ(previous, 0);
    EXPECT_EQ(waitForObjects(both, 2, true, 0), kWaitObject0);
    // Both were taken together.
    EXPECT_EQ(waitForObject(autoEvent, 0), kWaitTimeout);
    EXPECT_EQ(waitForObject(semaphore, 0), kWaitTimeout);

    // A wait for all that another thread completes later.
    std::atomic<uint32_t> result{0xDEAD};
    std::thread waiter([&] { result = waitForObjects(both, 2, true, kInfinite); });
    // Half of what the waiter needs. It must go on waiting and must not keep the event for itself,
    // which the next checks show.
    setEvent(autoEvent);
    sleepMilliseconds(10);
    // The marker value is still there, so the wait has not returned.
    EXPECT_EQ(result.load(), 0xDEADu);
    EXPECT_EQ(waitForObject(autoEvent, 0), kWaitObject0);  // a wait for any may still take the event
    // The event was just taken by this thread and has to be set again before the waiter can
    // finish.
    setEvent(autoEvent);
    releaseSemaphore(semaphore, 1);
    waiter.join();
    EXPECT_EQ(result.load(), kWaitObject0);
}

TEST(Wait, MutexIsRecursiveAndOwned) {
    Handles h;
    NativeHandle mutex = h.add(createMutex());
    ASSERT_EQ(waitForObject(mutex, 0), kWaitObject0);
    ASSERT_EQ(waitForObject(mutex, 0), kWaitObject0);
    std::atomic<uint32_t> other{0};
    // A new thread is needed because the owner could enter again. It gives the mutex back when it
    // gets it, since ending as its owner would leave the mutex abandoned and spoil later checks.
    auto tryFromOtherThread = [&] {
        std::thread([&] {
            other = waitForObject(mutex, 0);
            if (other == kWaitObject0) {
                releaseMutex(mutex);
            }
        }).join();
    };
    tryFromOtherThread();
    EXPECT_EQ(other.load(), kWaitTimeout);
    std::thread([&] { other = releaseMutex(mutex); }).join();
    EXPECT_EQ(other.load(), kErrorNotOwner);
    // Two waits need two releases: after this first one the other thread still times out.
    EXPECT_EQ(releaseMutex(mutex), 0u);
    tryFromOtherThread();
    EXPECT_EQ(other.load(), kWaitTimeout);  // still held once
    EXPECT_EQ(releaseMutex(mutex), 0u);
    tryFromOtherThread();
    EXPECT_EQ(other.load(), kWaitObject0);
    EXPECT_EQ(releaseMutex(mutex), kErrorNotOwner);
}

TEST(Wait, AbandonedMutexIsReportedOnceWithItsIndex) {
    Handles h;
    NativeHandle event = h.add(createEvent(true));
    NativeHandle mutex = h.add(createMutex());
    // The thread ends without releasing the mutex, and the join makes sure that has happened
    // before the wait below.
    std::thread([&] { ASSERT_EQ(waitForObject(mutex, 0), kWaitObject0); }).join();
    NativeHandle both[] = {event, mutex};
    // The abandoned code carries the index as well, so the mutex at position 1 gives
    // kWaitAbandoned0 + 1. The caller owns the mutex all the same and must release it.
    EXPECT_EQ(waitForObjects(both, 2, false, 1000), kWaitAbandoned0 + 1);
    EXPECT_EQ(releaseMutex(mutex), 0u);
    // The report was used up by the previous wait; from here on the mutex answers like any other.
    EXPECT_EQ(waitForObjects(both, 2, false, 0), kWaitObject0 + 1);
    EXPECT_EQ(releaseMutex(mutex), 0u);

    // A thread of the layer that ends holding it; a wait for all reports it too.
    ThreadRoutine takeAndLeave = [](void* m) -> uint32_t { return waitForObject(m, kInfinite); };
    NativeHandle thread = h.add(createThread(takeAndLeave, mutex, 0, false));
    ASSERT_EQ(waitForObject(thread, kInfinite), kWaitObject0);
    // A wait for all needs the event too, and it was left unset until now.
    setEvent(event);
    EXPECT_EQ(waitForObjects(both, 2, true, 0), kWaitAbandoned0 + 1);
}

TEST(Wait, FailuresAndTimeOut) {
    Handles h;
    NativeHandle event = h.add(createEvent(true));
    NativeHandle twice[] = {event, event};
    uint32_t error = 0;
    // The same handle twice is refused in a wait for all, but accepted below in a wait for any.
    EXPECT_EQ(waitForObjects(twice, 2, true, 0, &error), kWaitFailed);
    EXPECT_EQ(error, kErrorInvalidParameter);
    EXPECT_EQ(waitForObjects(twice, 2, false, 0, &error), kWaitTimeout);
    // One more than the 64 objects a single wait takes; an empty list is refused as well.
    std::vector<NativeHandle> many(65, event);
    EXPECT_EQ(waitForObjects(many.data(), 65, false, 0, &error), kWaitFailed);
    EXPECT_EQ(waitForObjects(many.data(), 0, false, 0, &error), kWaitFailed);
    EXPECT_EQ(waitForObjects(many.data(), 64, false, 0, &error), kWaitTimeout);

    // Not added to the Handles object, because it is closed on the next line.
    NativeHandle closed = createEvent(true, true);
    ASSERT_EQ(closeHandle(closed), 0u);
    EXPECT_EQ(waitForObjects(&closed, 1, false, 0, &error), kWaitFailed);
    EXPECT_EQ(error, kErrorInvalidHandle);
    EXPECT_EQ(setEvent(closed), kErrorInvalidHandle);
    EXPECT_EQ(releaseMutex(event), kErrorInvalidHandle);  // an event is no mutex

    // A handle can also hold a file descriptor, and this one, holding -1, is refused as something
    // to wait for.
    NativeHandle file = registerDescriptor(-1);
    EXPECT_EQ(waitForObjects(&file, 1, false, 0, &error), kWaitFailed);
    EXPECT_EQ(error, kErrorInvalidHandle);
    closeHandle(file);

    // A steady clock is used so that a change of the system time can't disturb the measurement.
    // Just the lower limit is checked, as a busy machine may wake the thread late.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(waitForObject(event, 30), kWaitTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(Wait, SemaphoreCountsAndRefusesPastItsMaximum) {
    Handles h;
    // The starting count may not exceed the maximum.
    EXPECT_EQ(createSemaphore(3, 2), nullptr);
    NativeHandle semaphore = h.add(createSemaphore(1, 2));
    int32_t previous = -1;
    // 1 + 2 would pass the maximum of 2, so nothing is added at all. The count of 1 reported by
    // the next successful release confirms it.
    EXPECT_EQ(releaseSemaphore(semaphore, 2, &previous), kErrorTooManyPosts);
    EXPECT_EQ(releaseSemaphore(semaphore, 0), kErrorInvalidParameter);
    EXPECT_EQ(releaseSemaphore(semaphore, 1, &previous), 0u);
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(waitForObject(semaphore, 0), kWaitObject0);
    EXPECT_EQ(waitForObject(semaphore, 0), kWaitObject0);
    EXPECT_EQ(waitForObject(semaphore, 0), kWaitTimeout);
}

// Threads taking one mutex every way a wait can: alone without limit and
// recursively, alone with a short limit, among several objects for any and for
// all. Nobody is ever inside with another, and nobody is left asleep.
TEST(Wait, MutexKeepsOneOwnerWhileThreadsSpinSleepAndWaitOnSeveralObjects) {
    Handles h;
    NativeHandle mutex = h.add(createMutex());
    NativeHandle never = h.add(createEvent(true));
    NativeHandle always = h.add(createEvent(true, true));
    constexpr int kRounds = 2000;
    std::atomic<bool> inside{false};
    std::atomic<int> overlaps{0};
    int64_t counter = 0;  // guarded by the mutex alone
    // Runs with the mutex held. The flag shows a second thread inside at the same time, and the
    // plain counter would lose steps if two threads raised it together.
    auto enter = [&] {
        // exchange gives the old value, so true means that another thread has not left yet.
        if (inside.exchange(true)) {
            ++overlaps;
        }
        if (++counter % 32 == 0) {
            std::this_thread::yield();  // others spin out and sleep meanwhile
        }
        inside = false;
    };
    NativeHandle any[] = {never, mutex};
    NativeHandle all[] = {mutex, always};
    // Each way returns with the mutex held exactly once, and the thread loop below does the
    // matching release.
    std::vector<std::function<uint32_t()>> ways = {
        [&] {
            // Enters twice and releases once here, so one hold is left for the caller.
            uint32_t first = waitForObject(mutex, kInfinite);
            uint32_t again = waitForObject(mutex, kInfinite);
            enter();
            releaseMutex(mutex);
            // kWaitObject0 is zero, so the combined value equals it only if both waits succeeded.
            return first | again;
        },
        [&] {
            // Limits of 1 ms make this thread join and leave the waiters again and again while
            // others hold the mutex.
            uint32_t result = kWaitTimeout;
            while ((result = waitForObject(mutex, 1)) == kWaitTimeout) {
            }
            enter();
            return result;
        },
        [&] {
            uint32_t result = waitForObjects(any, 2, false, kInfinite);
            enter();
            // The mutex sits at index 1; mapping that to kWaitObject0 lets the loop treat all four
            // ways alike.
            return result == kWaitObject0 + 1 ? kWaitObject0 : result;
        },
        [&] {
            uint32_t result = waitForObjects(all, 2, true, kInfinite);
            enter();
            return result;
        },
    };
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Two threads for each way, so every way also competes with itself.
    for (size_t i = 0; i < 2 * ways.size(); ++i) {
        // The function is copied into the thread's closure, so no two threads share one function
        // object.
        threads.emplace_back([&, way = ways[i % ways.size()]] {
            for (int round = 0; round < kRounds; ++round) {
                if (way() != kWaitObject0) {
                    ++failures;
                }
                releaseMutex(mutex);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(overlaps.load(), 0);
    // 8 threads of 2000 rounds each make 16000.
    EXPECT_EQ(counter, static_cast<int64_t>(threads.size()) * kRounds);
    EXPECT_EQ(waitForObject(mutex, 0), kWaitObject0);
    EXPECT_EQ(releaseMutex(mutex), 0u);

    // Waits whose limit ends while the mutex is held leave without it; two
    // without limit, both asleep, each get it in turn when it is let go.
    ASSERT_EQ(waitForObject(mutex, 0), kWaitObject0);
    std::atomic<uint32_t> timed[2] = {{0}, {0}};
    std::atomic<uint32_t> patient[2] = {{0}, {0}};
    std::thread a([&] { timed[0] = waitForObject(mutex, 20); });
    std::thread b([&] { timed[1] = waitForObject(mutex, 30); });
    std::vector<std::thread> sleepers;
    for (auto& result : patient) {
        sleepers.emplace_back([&] {
            result = waitForObject(mutex, kInfinite);
            releaseMutex(mutex);
        });
    }
    // Both limited waits are joined before the release, so the mutex is held for their whole
    // duration.
    a.join();
    b.join();
    EXPECT_EQ(timed[0].load(), kWaitTimeout);
    EXPECT_EQ(timed[1].load(), kWaitTimeout);
    // A single release has to reach both sleepers: the first one to wake lets the mutex go again
    // for the second.
    EXPECT_EQ(releaseMutex(mutex), 0u);
    for (auto& t : sleepers) {
        t.join();
    }
    EXPECT_EQ(patient[0].load(), kWaitObject0);
    EXPECT_EQ(patient[1].load(), kWaitObject0);
}

// Counts posted by several threads are each taken once, whether the takers
// wait alone, look without waiting or wait among several objects; auto-reset
// events handed back and forth lose no signal.
TEST(Wait, SemaphoreCountsAndEventSignalsSurviveContention) {
    Handles h;
    constexpr int kPosts = 4000;
    // The maximum lies far above the 12000 posts in total, so no release can be refused for being
    // too many.
    NativeHandle semaphore = h.add(createSemaphore(0, 1000000));
    NativeHandle never = h.add(createEvent(true));
    NativeHandle either[] = {never, semaphore};
    std::vector<std::function<bool()>> takes = {
        [&] { return waitForObject(semaphore, kInfinite) == kWaitObject0; },
        [&] { return waitForObject(semaphore, 0) == kWaitObject0; },
        [&] { return waitForObjects(either, 2, false, kInfinite) == kWaitObject0 + 1; },
    };
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < takes.size(); ++i) {
        threads.emplace_back([&, take = takes[i]] {
            // Counts successes, not attempts, since the taker that only looks will often come back
            // with nothing.
            for (int got = 0; got < kPosts;) {
                if (take()) {
                    ++got;
                    ++taken;
                }
            }
        });
    }
    // As many posters as takers, with kPosts each, so the blocking takers are sure to find enough
    // counts to end.
    for (size_t i = 0; i < takes.size(); ++i) {
        threads.emplace_back([&] {
            for (int i = 0; i < kPosts; ++i) {
                releaseSemaphore(semaphore, 1);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(taken.load(), static_cast<int>(takes.size()) * kPosts);
    // No count is left over, so none was posted twice or missed.
    EXPECT_EQ(waitForObject(semaphore, 0), kWaitTimeout);

    // Auto-reset events, so each signal lets one wait through and the two threads take strict
    // turns. A lost signal would leave both waiting for ever.
    NativeHandle ping = h.add(createEvent(false));
    NativeHandle pong = h.add(createEvent(false));
    NativeHandle pingOrNever[] = {never, ping};
    std::atomic<int> answered{0};
    std::thread partner([&] {
        for (int i = 0; i < kPosts; ++i) {
            if (waitForObjects(pingOrNever, 2, false, kInfinite) == kWaitObject0 + 1) {
                ++answered;
            }
            setEvent(pong);
        }
    });
    for (int i = 0; i < kPosts; ++i) {
        setEvent(ping);
        ASSERT_EQ(waitForObject(pong, kInfinite), kWaitObject0);
    }
    partner.join();
    EXPECT_EQ(answered.load(), kPosts);
}

TEST(Threads, SuspendedThreadRunsOnlyAfterResume) {
    // Static because the routine is a plain function pointer, and a lambda that captures locals
    // can't become one.
    static std::atomic<bool> ran{false};
    // Set again here since a static keeps its value if the test is repeated in the same process.
    ran = false;
    ThreadRoutine routine = [](void* argument) -> uint32_t {
        ran = true;
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument));
    };
    Handles h;
    // Starts at a value other than zero, so the check below shows that success writes 0.
    uint32_t error = 99;
    NativeHandle thread =
        h.add(createThread(routine, reinterpret_cast<void*>(uintptr_t{42}), 0, true, &error));
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(error, 0u);
    // 50 ms gives a thread that had wrongly started time to show itself.
    EXPECT_EQ(waitForObject(thread, 50), kWaitTimeout);
    EXPECT_FALSE(ran.load());
    uint32_t code = 0;
    ASSERT_TRUE(getThreadExitCode(thread, code));
    EXPECT_EQ(code, kStillActive);

    // The answer is the suspend count before the call: 1 for the suspended thread, and 0 below
    // once it has nothing to resume.
    EXPECT_EQ(resumeThread(thread), 1u);
    EXPECT_EQ(waitForObject(thread, kInfinite), kWaitObject0);
    EXPECT_TRUE(ran.load());
    ASSERT_TRUE(getThreadExitCode(thread, code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(resumeThread(thread), 0u);
    // An ended thread stays signalled for every waiter.
    EXPECT_EQ(waitForObject(thread, 0), kWaitObject0);

    NativeHandle copy = nullptr;
    ASSERT_EQ(duplicateHandle(thread, copy), 0u);
    // The copy is a handle of its own and is closed separately from the first.
    h.add(copy);
    EXPECT_EQ(waitForObject(copy, 0), kWaitObject0);
    EXPECT_EQ(resumeThread(nullptr), kResumeFailed);
}

TEST(Threads, StackSizeAndPriorities) {
    Handles h;
    // The 200000-byte buffer must fit into the requested stack of 1 << 20, that is 1048576 bytes.
    // Reading it through a volatile pointer keeps the compiler from dropping it.
    ThreadRoutine routine = [](void*) -> uint32_t {
        char buffer[200000];
        buffer[0] = 1;
        return static_cast<uint32_t>(reinterpret_cast<volatile char*>(buffer)[0]);
    };
    NativeHandle thread = h.add(createThread(routine, nullptr, 1 << 20, false));
    ASSERT_EQ(waitForObject(thread, kInfinite), kWaitObject0);
    uint32_t code = 0;
    getThreadExitCode(thread, code);
    EXPECT_EQ(code, 1u);

    // The thread has ended by now, yet its priority can still be read and set through the handle.
    EXPECT_EQ(getThreadPriority(thread), 0);
    EXPECT_EQ(setThreadPriority(thread, 15), 0u);
    EXPECT_EQ(getThreadPriority(thread), 15);
    // 7 is not an accepted level, and the refusal leaves the 15 in place.
    EXPECT_EQ(setThreadPriority(thread, 7), kErrorInvalidParameter);
    EXPECT_EQ(getThreadPriority(thread), 15);
    EXPECT_EQ(getThreadPriority(nullptr), kThreadPriorityErrorReturn);

    // Works on a thread of its own, so the changed priority goes away with it; the last check
    // confirms that the test's own thread kept 0.
    std::thread([] {
        EXPECT_EQ(setThreadPriority(kCurrentThread, 2), 0u);
        EXPECT_EQ(getThreadPriority(kCurrentThread), 2);
        EXPECT_NE(currentThreadId(), 0u);
    }).join();
    EXPECT_EQ(getThreadPriority(kCurrentThread), 0);
}

TEST(Threads, WaitOnAThreadTheLayerDidNotStart) {
    std::atomic<NativeHandle> self{nullptr};
    Handles h;
    NativeHandle go = h.add(createEvent(true));
    NativeHandle mutex = h.add(createMutex());
    std::thread other([&] {
        ASSERT_EQ(waitForObject(mutex, 0), kWaitObject0);
        // A std::thread has no handle from createThread, so it registers its own object and
        // publishes the handle through the atomic. It holds the mutex by then and never releases
        // it.
        self = registerObject(currentThreadObject());
        waitForObject(go, kInfinite);
    });
    // Waits until the handle is there; the thread blocks on the event afterwards, so it can't end
    // before the checks below.
    while (self.load() == nullptr) {
        sleepMilliseconds(1);
    }
    h.add(self.load());
    EXPECT_EQ(waitForObject(self.load(), 0), kWaitTimeout);
    // Blocked on the thread and on its mutex while its thread-local data is torn down.
    std::atomic<uint32_t> onMutex{0};
    std::thread mutexWaiter([&] { onMutex = waitForObject(mutex, kInfinite); });
    setEvent(go);
    EXPECT_EQ(waitForObject(self.load(), kInfinite), kWaitObject0);
    mutexWaiter.join();
    other.join();
    // The waiter gets the mutex only because its owner ended, and is told so.
    EXPECT_EQ(onMutex.load(), kWaitAbandoned0);
}

TEST(ThreadSlots, ValuesArePerThreadAndGoWithTheIndex) {
    uint32_t slot = allocateThreadSlot();
    ASSERT_NE(slot, kNoThreadSlot);
    int mine = 1;
    int theirs = 2;
    EXPECT_EQ(getThreadSlotValue(slot), nullptr);
    EXPECT_TRUE(setThreadSlotValue(slot, &mine));
    std::thread([&] {
        // The new thread sees null although the slot is already set in the other thread.
        EXPECT_EQ(getThreadSlotValue(slot), nullptr);
        setThreadSlotValue(slot, &theirs);
        EXPECT_EQ(getThreadSlotValue(slot), &theirs);
    }).join();
    EXPECT_EQ(getThreadSlotValue(slot), &mine);
    EXPECT_TRUE(freeThreadSlot(slot));
    // The value that stands for no slot is refused, not used as an index.
    EXPECT_FALSE(setThreadSlotValue(kNoThreadSlot, &mine));
}

}  // namespace

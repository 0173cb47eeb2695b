/*
 * Checks the thread primitives: events, mutexes, threads, thread-local slots, critical sections,
 * the message queue and waits on several handles. Besides normal use, the tests pin down what an
 * object does before it is created, which is mostly nothing, and what happens when copies share
 * one handle. Other threads are started where the calling thread could not show the effect, for
 * instance because a mutex lets its owner in again. Several checks would hang rather than fail if
 * a rule were broken, since they wait without a limit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "base/CriticalSection.h"
#include "base/Event.h"
#include "base/Exception.h"
#include "base/MessageQueue.h"
#include "base/MultiHandleWait.h"
#include "base/Mutex.h"
#include "base/SystemLibraries.h"
#include "base/Thread.h"
#include "base/ThreadLocalStorage.h"
#include "platform/os/SyncObjects.h"
#include "platform/os/ThreadSlots.h"
#include "platform/os/Threads.h"
#include "platform/os/Wait.h"

namespace {

TEST(Event, CreateOnceAndEmptyEventsDoNothing) {
    Event empty;
    EXPECT_FALSE(empty.isSignaled());
    empty.set();
    empty.reset();
    // Returns at once; an event without a handle has nothing that could ever end the wait.
    empty.wait();
    // The time is given in microseconds, so this asks for a full second, yet an empty event
    // answers false.
    EXPECT_FALSE(empty.waitFor(1000000));

    Event event;
    ASSERT_TRUE(event.create(true));
    platform::NativeHandle first = event.getHandle().get();
    // A second create is refused and leaves the existing handle in place, so those who already
    // hold it are not cut off.
    EXPECT_FALSE(event.create(false));
    EXPECT_EQ(event.getHandle().get(), first);
    EXPECT_FALSE(event.waitFor(999));  // 0 ms: a poll
    event.set();
    EXPECT_TRUE(event.isSignaled());
    EXPECT_TRUE(event.isSignaled());  // manual reset stays set
    event.reset();
    EXPECT_FALSE(event.isSignaled());

    // Copies share one handle: closing through `event` empties `copy` as well.
    Event copy = event;
    event.close();
    EXPECT_EQ(event.getHandle().get(), nullptr);
    EXPECT_EQ(copy.getHandle().get(), nullptr);
    EXPECT_FALSE(copy.isSignaled());
}

TEST(Event, AutoResetIsTakenByOneWaitAndWakesAnotherThread) {
    Event event;
    ASSERT_TRUE(event.create(false));
    event.set();
    // Asking is itself a wait, so with automatic reset the first question uses up the signal and
    // the second finds none.
    EXPECT_TRUE(event.isSignaled());
    EXPECT_FALSE(event.isSignaled());

    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        event.wait();
        woke = true;
    });
    // Gives the waiter time to reach its wait. The check that follows holds even if it has not got
    // there, because nothing has set the event yet.
    Thread::sleep(5000);
    EXPECT_FALSE(woke.load());
    event.set();
    waiter.join();
    EXPECT_TRUE(woke.load());
}

TEST(Mutex, ProcessMutexIsReentrantAndFreedAfterAsManyUnlocks) {
    processMutex.lock();
    processMutex.lock();  // does not block its owner
    // Tries the mutex from a fresh thread, because a try by the owner would always succeed. The
    // zero timeout makes it a poll that can't block.
    auto otherGetsIt = [] {
        std::atomic<bool> got{false};
        std::thread([&] {
            got = platform::waitForObject(processMutex.getHandle().get(), 0) == platform::kWaitObject0;
            if (got) {
                // A mutex belongs to the thread that took it, so the unlock has to happen here and
                // not after the join.
                processMutex.unlock();
            }
        }).join();
        return got.load();
    };
    EXPECT_FALSE(otherGetsIt());
    processMutex.unlock();
    // Two locks need two unlocks: after the first one the mutex is still held.
    EXPECT_FALSE(otherGetsIt());
    processMutex.unlock();
    EXPECT_TRUE(otherGetsIt());

    Mutex never;
    never.lock();  // no mutex: nothing happens
    never.unlock();
    Mutex mutex;
    ASSERT_TRUE(mutex.create());
    EXPECT_FALSE(mutex.create());
    try {
        MutexLock lock(mutex);
        // Leaves the block by an exception, so only the destructor of MutexLock can free the
        // mutex.
        throwException(RuntimeException(u"x"));
    } catch (const RuntimeException&) {
    }
    std::atomic<bool> free{false};
    // Another thread must do this, as the same thread could lock again even if the mutex had been
    // left held.
    std::thread([&] {
        MutexLock lock(mutex);
        free = true;
    }).join();
    EXPECT_TRUE(free.load());
}

// Counts the calls of count(), and is set to zero by the test that uses it.
std::atomic<int> runs{0};

// Returns its argument as a number, so that the test can follow it from create() to the exit code.
uint64_t count(void* argument) {
    ++runs;
    return reinterpret_cast<uintptr_t>(argument);
}

uint64_t throwing(void*) { throwException(RuntimeException(u"lost")); }

uint64_t waitForEvent(void* event) {
    static_cast<Event*>(event)->wait();
    return 7;
}

// A new thread stays suspended until resume(), which is why `runs` is still 0 after the pause. The
// 5 passed as a pointer comes back as the exit code.
TEST(Thread, CreatedSuspendedResumedAndWaited) {
    runs = 0;
    Thread thread;
    ASSERT_TRUE(thread.create(count, reinterpret_cast<void*>(uintptr_t{5})));
    EXPECT_FALSE(thread.create(count));
    Thread::sleep(20000);
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(thread.resume(), 1u);
    thread.wait();
    EXPECT_EQ(runs.load(), 1);
    uint32_t code = 0;
    ASSERT_TRUE(platform::getThreadExitCode(thread.getHandle().get(), code));
    EXPECT_EQ(code, 5u);

    Thread failing;
    ASSERT_TRUE(failing.create(throwing, nullptr, 256 * 1024));
    failing.resume();
    failing.wait();
    ASSERT_TRUE(platform::getThreadExitCode(failing.getHandle().get(), code));
    // An exception that leaves the thread function ends that thread with code 0 instead of ending
    // the process.
    EXPECT_EQ(code, 0u);

    Thread empty;
    EXPECT_EQ(empty.resume(), 0xFFFFFFFFu);
    EXPECT_EQ(empty.getPriority(), 0x7FFFFFFF);
    EXPECT_FALSE(empty.setPriority(1));
    empty.wait();
    empty.close();
}

TEST(Thread, CloseLeavesTheThreadRunning) {
    Event release;
    ASSERT_TRUE(release.create(true));
    Thread thread;
    ASSERT_TRUE(thread.create(waitForEvent, &release));
    uint32_t error = 0;
    // The duplicate is made before close(), since afterwards `thread` has no handle left through
    // which the running thread could be watched.
    Handle kept = thread.getHandle().duplicate(false, error);
    thread.resume();
    thread.close();
    EXPECT_EQ(thread.getHandle().get(), nullptr);
    uint32_t code = 0;
    ASSERT_TRUE(platform::getThreadExitCode(kept.get(), code));
    // The thread can't have finished, as it waits for an event that is set further down.
    EXPECT_EQ(code, platform::kStillActive);
    release.set();
    // The thread uses `release` through a pointer to this function's local, so the function must
    // not return before it has ended.
    platform::waitForObject(kept.get(), platform::kInfinite);
    platform::getThreadExitCode(kept.get(), code);
    EXPECT_EQ(code, 7u);
}

TEST(Thread, CurrentThreadAndScopedPriority) {
    Thread current = Thread::getCurrent();
    // The handle is a constant that stands for whichever thread uses it, so `current` also sees
    // the changes made by the scopes below.
    EXPECT_EQ(current.getHandle().get(), platform::kCurrentThread);
    EXPECT_NE(Thread::getCurrentId(), 0u);
    int32_t before = current.getPriority();
    {
        ScopedThreadPriority raised(2);
        EXPECT_EQ(Thread::getCurrent().getPriority(), 2);
        {
            ScopedThreadPriority critical(15);
            EXPECT_EQ(current.getPriority(), 15);
        }
        // Each scope puts back the priority that it found, so nested scopes unwind from 15 to 2
        // and then to the starting value.
        EXPECT_EQ(current.getPriority(), 2);
    }
    EXPECT_EQ(current.getPriority(), before);
    current.close();
    Thread::getCurrent().close();
    EXPECT_EQ(Thread::getCurrent().getPriority(), before);  // the pseudo handle still works
    Thread::sleep(0);
    Thread::sleep(1);
}

TEST(ThreadLocalStorage, SlotPerThreadFreedWithTheLastCopy) {
    ThreadLocalStorage storage;
    EXPECT_EQ(storage.getValue(), nullptr);
    storage.setValue(&storage);  // no slot: nothing
    ASSERT_TRUE(storage.create());
    EXPECT_FALSE(storage.create());
    int value = 3;
    storage.setValue(&value);
    EXPECT_EQ(storage.getValue(), &value);
    // The slot is shared but its value is kept per thread, so a new thread starts with null.
    std::thread([&] { EXPECT_EQ(storage.getValue(), nullptr); }).join();

    // Find the index through a copy, then drop every copy.
    uint32_t index = platform::kNoThreadSlot;
    {
        ThreadLocalStorage copy = storage;
        // Drops one of the two owners. The slot has to survive, because `copy` still uses it.
        storage = ThreadLocalStorage();
        EXPECT_EQ(copy.getValue(), &value);
        // The class does not give out its index here, so the slot is found by the address stored
        // in it.
        for (uint32_t i = 0; i < 1024; ++i) {
            if (platform::getThreadSlotValue(i) == &value) {
                index = i;
                break;
            }
        }
    }
    ASSERT_NE(index, platform::kNoThreadSlot);
    // Destroying `copy` at the end of the block released the last owner, and the slot no longer
    // yields the old pointer.
    EXPECT_EQ(platform::getThreadSlotValue(index), nullptr);
}

TEST(CriticalSection, ReentrantAndInertUntilCreated) {
    CriticalSection section;
    { CriticalSectionLock lock(section); }  // not created: nothing
    section.create();
    {
        CriticalSectionLock outer(section);
        // A second lock by the same thread; a section that was not reentrant would block here for
        // good.
        CriticalSectionLock inner(section);
    }
    section.destroy();
    EXPECT_FALSE(section.exists());
}

// Popping an empty queue gives an invalid result instead of waiting, and messages leave in the
// order they came.
TEST(MessageQueue, EmptyPopIsInvalid) {
    MessageQueue queue;
    EXPECT_FALSE(queue.pop().isValid());
    queue.push({u"a", 1, 0});
    queue.push({u"b", 0, 2});
    EXPECT_EQ(queue.getCount(), 2u);
    EXPECT_EQ(*queue.pop(), (QueuedMessage{u"a", 1, 0}));
    EXPECT_EQ(*queue.pop(), (QueuedMessage{u"b", 0, 2}));
    EXPECT_FALSE(queue.pop().isValid());
    EXPECT_EQ(queue.getCount(), 0u);
}

// Messages of different producers may mix freely, but those of one producer must keep their order.
// Each carries its producer in `kind` and a running number in `flag`.
TEST(MessageQueue, ProducersArriveInOrderEach) {
    constexpr int kProducers = 4;
    constexpr int kMessages = 10000;
    MessageQueue queue;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < kMessages; ++i) {
                queue.push({std::u16string(1, static_cast<char16_t>(u'0' + p)), i, p});
            }
        });
    }
    int next[kProducers] = {};
    int received = 0;
    while (received < kProducers * kMessages) {
        // This thread is the only one that pops, so a count above zero can't fall before the pop
        // below, which must therefore succeed.
        if (queue.getCount() == 0) {
            std::this_thread::yield();
            continue;
        }
        Validified<QueuedMessage> message = queue.pop();
        ASSERT_TRUE(message.isValid());
        int p = message->kind;
        ASSERT_EQ(message->text, std::u16string(1, static_cast<char16_t>(u'0' + p)));
        // next[p] is the number due from producer p, so a lost, repeated or overtaken message
        // shows up at once.
        ASSERT_EQ(message->flag, next[p]) << "producer " << p;
        ++next[p];
        ++received;
    }
    for (auto& producer : producers) {
        producer.join();
    }
    EXPECT_EQ(queue.getCount(), 0u);
}

// The answer is one plus the index of the signalled handle. 0 is left for a timeout or for
// arguments that can't be waited on.
TEST(MultiHandleWait, AnswersOnePlusTheIndex) {
    Event first;
    Event second;
    ASSERT_TRUE(first.create(true));
    ASSERT_TRUE(second.create(true));
    platform::NativeHandle handles[64];
    // Fills the array with one valid handle, so that the checks at 63 and 64 differ in the count
    // alone.
    for (auto& h : handles) {
        h = second.getHandle().get();
    }
    handles[0] = first.getHandle().get();

    MultiHandleWait wait;
    wait.timeout = 999;  // 0 ms
    EXPECT_EQ(wait.wait(handles, 2), 0u);
    second.set();
    EXPECT_EQ(wait.wait(handles, 2), 2u);
    first.set();
    // Both events are signalled now, and the lower index wins.
    EXPECT_EQ(wait.wait(handles, 2), 1u);
    EXPECT_EQ(wait.wait(handles, 63), 1u);
    // 63 handles are accepted and 64 are not, although each of them is valid.
    EXPECT_EQ(wait.wait(handles, 64), 0u);
    EXPECT_EQ(wait.wait(handles, 0), 0u);
    EXPECT_EQ(wait.wait(nullptr, 1), 0u);
    wait.waitForAll = true;
    // When waiting for all handles, success gives 1 rather than the index of a particular handle.
    EXPECT_EQ(wait.wait(handles, 2), 1u);
    first.reset();
    wait.timeout = 1500;  // 1 ms
    EXPECT_EQ(wait.wait(handles, 2), 0u);

    // An abandoned mutex counts as signalled.
    Mutex mutex;
    ASSERT_TRUE(mutex.create());
    // The thread ends while it holds the mutex, which leaves it abandoned.
    std::thread([&] { mutex.lock(); }).join();
    platform::NativeHandle abandoned[] = {mutex.getHandle().get(), first.getHandle().get()};
    wait.waitForAll = false;
    wait.timeout = -1;
    EXPECT_EQ(wait.wait(abandoned, 2), 1u);
    // The wait above made this thread the owner, so it has to give the mutex back.
    mutex.unlock();

    Event closed;
    ASSERT_TRUE(closed.create(true));
    // Keeps the raw value past close(), so that the wait is given a handle that no longer exists
    // and has to answer 0.
    platform::NativeHandle stale = closed.getHandle().get();
    closed.close();
    EXPECT_EQ(wait.wait(&stale, 1), 0u);
}

// Calls the handler directly as a plain function, without raising a console event, and expects
// true for each of the five codes.
TEST(SystemLibraries, ConsoleHandlerAnswersTrue) {
    for (uint32_t type : {0u, 1u, 2u, 5u, 6u}) {
        EXPECT_TRUE(consoleControlHandler(type));
    }
}

}  // namespace

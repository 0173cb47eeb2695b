/*
 * Checks which outcome a TaskManager reports for its tasks, and in what order, when they finish,
 * throw or are cancelled by a stop. RecordingManager notes the calls of onTaskEnd under a lock,
 * and TestTask holds its worker between the events started and release, so a test can act at a
 * known moment. The tests of the order use a single worker: they queue tasks, add the worker, act,
 * then join and compare. The last test uses four workers and checks only that each task ends once
 * with the fitting outcome.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/Event.h"
#include "base/Exception.h"
#include "base/TaskManager.h"

namespace {

// Records every task end, in order, and counts hook calls.
class RecordingManager : public TaskManager {
public:
    // Workers call the overridden hooks, which use members of this class. They must be finished
    // here, before those members are destroyed; the base destructor runs too late for that.
    ~RecordingManager() override {
        stopWorkers();
        shutdown();
    }

    std::vector<std::pair<TaskManager::Task*, int32_t>> ends() {
        std::lock_guard<std::mutex> lock(recordLock);
        return ends_;
    }
    int allDone() {
        std::lock_guard<std::mutex> lock(recordLock);
        return allDone_;
    }

    std::atomic<int> created{0}, starts{0}, exits{0};
    std::atomic<bool> throwFromEnd{false};
    std::atomic<bool> throwNative{false};

protected:
    void onWorkerCreated(Thread&) override { ++created; }
    void onWorkerStart(Thread&) override { ++starts; }
    void onWorkerExit(Thread&) override { ++exits; }
    void onTaskEnd(Task* task, int32_t outcome) override {
        {
            std::lock_guard<std::mutex> lock(recordLock);
            ends_.emplace_back(task, outcome);
        }
        // The end is recorded before the throw, so a second call for the same task would show in
        // ends(). The exchange lets only the first call throw, and the tasks cancelled afterwards
        // are recorded normally.
        if (throwFromEnd.exchange(false)) {
            if (throwNative) {
                NativeException failure;
                failure.address = 0x1234;
                throw failure;
            }
            throw std::runtime_error("hook");
        }
    }
    void onAllTasksDone() override {
        std::lock_guard<std::mutex> lock(recordLock);
        ++allDone_;
    }

private:
    std::mutex recordLock;
    std::vector<std::pair<TaskManager::Task*, int32_t>> ends_;
    int allDone_ = 0;
};

// A task that can hold its worker until released, and can throw.
class TestTask : public TaskManager::Task {
public:
    // release starts out set, so a task runs straight through unless the test resets it before
    // queueing it.
    explicit TestTask(bool throws = false) : throws_(throws) {
        started.create(true);
        release.create(true);
        release.set();
    }
    void run() override {
        started.set();
        release.wait();
        ++runs;
        if (throws_) {
            throw std::runtime_error("task");
        }
    }
    Event started, release;
    std::atomic<int> runs{0};

private:
    bool throws_;
};

using Ends = std::vector<std::pair<TaskManager::Task*, int32_t>>;

TEST(TaskManager, StartsOnceAndNeverAgainAfterShutdown) {
    TaskManager manager;
    // Workers can be added only between start() and shutdown(); before that the call adds none and
    // returns 0.
    EXPECT_EQ(manager.addWorkers(1), 0u);  // not started
    manager.join();                        // never started: returns at once
    ASSERT_TRUE(manager.start());
    EXPECT_TRUE(manager.isStarted());
    EXPECT_FALSE(manager.start());
    EXPECT_TRUE(manager.getIdleEvent().isSignaled());
    EXPECT_TRUE(manager.getNoWorkersEvent().isSignaled());
    EXPECT_FALSE(manager.getStopEvent().isSignaled());
    EXPECT_EQ(manager.addWorkers(0), 0u);
    manager.shutdown();
    EXPECT_FALSE(manager.isStarted());
    EXPECT_FALSE(manager.start());
    manager.shutdown();  // not started: nothing
}

TEST(TaskManager, AFailedTaskEndsWithOneAndTheQueuedOnesAreCancelledInOrder) {
    RecordingManager manager;
    ASSERT_TRUE(manager.start());
    TestTask failing(true), second, third, fourth;
    // Holds the first task, so the other three are surely still queued when it throws.
    failing.release.reset();
    manager.addTask(&failing);
    manager.addTask(&second);
    manager.addTask(&third);
    manager.addTask(&fourth);
    EXPECT_FALSE(manager.getIdleEvent().isSignaled());
    ASSERT_EQ(manager.addWorkers(1), 1u);
    EXPECT_EQ(manager.created, 1);
    failing.started.wait();
    failing.release.set();

    manager.getNoWorkersEvent().wait();  // the failure ends the worker
    manager.join();
    // Outcome 0 is a finished task, 1 one that threw and 2 one cancelled without running. The
    // worker cancels what is left of the queue before it ends.
    EXPECT_EQ(manager.ends(), (Ends{{&failing, 1}, {&second, 2}, {&third, 2}, {&fourth, 2}}));
    EXPECT_EQ(second.runs + third.runs + fourth.runs, 0);
    EXPECT_TRUE(manager.getIdleEvent().isSignaled());
    EXPECT_EQ(manager.allDone(), 1);
    EXPECT_EQ(manager.starts, 1);
    EXPECT_EQ(manager.exits, 1);
}

TEST(TaskManager, AStopDuringATaskLetsItFinishAndCancelsTheQueue) {
    RecordingManager manager;
    ASSERT_TRUE(manager.start());
    TestTask running, queued1, queued2;
    running.release.reset();
    manager.addTask(&running);
    manager.addTask(&queued1);
    manager.addTask(&queued2);
    ASSERT_EQ(manager.addWorkers(1), 1u);
    running.started.wait();
    // The stop has to come before release is set, or the worker could finish the task and take
    // queued1 first.
    manager.stopWorkers();
    running.release.set();
    manager.join();
    EXPECT_EQ(manager.ends(), (Ends{{&running, 0}, {&queued1, 2}, {&queued2, 2}}));
    EXPECT_TRUE(manager.getIdleEvent().isSignaled());
    EXPECT_TRUE(manager.getNoWorkersEvent().isSignaled());

    // After clearStop new workers run new tasks.
    manager.clearStop();
    TestTask later;
    manager.addTask(&later);
    ASSERT_EQ(manager.addWorkers(1), 1u);
    manager.getIdleEvent().wait();
    EXPECT_EQ(later.runs, 1);
    // later is declared after the manager and so is destroyed before it. Joining here makes sure
    // no worker still uses it.
    manager.stopWorkers();
    manager.join();
    EXPECT_EQ(manager.ends().back(), std::make_pair(static_cast<TaskManager::Task*>(&later), 0));
}

TEST(TaskManager, AStopSeenBeforeAnyTaskCancelsThemAll) {
    RecordingManager manager;
    ASSERT_TRUE(manager.start());
    TestTask a, b;
    manager.addTask(&a);
    manager.addTask(&b);
    // The stop is set before there is a worker, so the worker meets it before its first task. It
    // still has to start, as it is the one that reports the two as cancelled.
    manager.stopWorkers();
    ASSERT_EQ(manager.addWorkers(1), 1u);
    manager.join();
    EXPECT_EQ(manager.ends(), (Ends{{&a, 2}, {&b, 2}}));
    EXPECT_EQ(a.runs + b.runs, 0);
}

TEST(TaskManager, AThrowingEndHookEndsTheTaskOnceAndKeepsANativeFailure) {
    for (bool native : {false, true}) {
        RecordingManager manager;
        manager.throwFromEnd = true;
        manager.throwNative = native;
        ASSERT_TRUE(manager.start());
        TestTask first, second;
        first.release.reset();
        manager.addTask(&first);
        manager.addTask(&second);
        ASSERT_EQ(manager.addWorkers(1), 1u);
        first.started.wait();
        first.release.set();
        manager.getNoWorkersEvent().wait();  // the throw ends the worker
        manager.join();
        // The first task keeps outcome 0 because its run() had succeeded; only the hook threw. The
        // worker ends all the same and the second task is cancelled. A NativeException leaves its
        // address as the last failure, a std::runtime_error leaves 0.
        EXPECT_EQ(manager.ends(), (Ends{{&first, 0}, {&second, 2}})) << native;
        EXPECT_EQ(manager.getLastFailure().address, native ? 0x1234u : 0u);
    }
}

TEST(TaskManager, TheDestructorStopsAndJoinsWorkersTheOwnerLeft) {
    std::atomic<int> ran{0};
    struct CountingTask : TaskManager::Task {
        std::atomic<int>* ran;
        void run() override { ++*ran; }
    } task;
    task.ran = &ran;
    {
        TaskManager manager;
        ASSERT_TRUE(manager.start());
        ASSERT_EQ(manager.addWorkers(3), 3u);
        manager.addTask(&task);
        // Without this wait the stop in the destructor could cancel the task before it ran, and
        // the count would be 0.
        manager.getIdleEvent().wait();
    }
    EXPECT_EQ(ran, 1);
}

TEST(TaskManager, RunTaskGuardedCatchesEveryException) {
    struct Throws : TaskManager::Task {
        int kind = 0;
        void run() override {
            if (kind == 1) {
                throwException(Exception(u"x"));
            }
            if (kind == 2) {
                // An int belongs to no exception class, so only a handler for everything catches
                // it.
                throw 42;
            }
        }
    } task;
    EXPECT_TRUE(runTaskGuarded(&task));
    task.kind = 1;
    EXPECT_FALSE(runTaskGuarded(&task));
    task.kind = 2;
    EXPECT_FALSE(runTaskGuarded(&task));
    // The base run() does nothing and counts as success.
    TaskManager::Task plain;
    EXPECT_TRUE(runTaskGuarded(&plain));
}

// Four workers, failing tasks that end their worker, a stop in the middle and
// more workers after it: every task ends exactly once, nothing deadlocks.
TEST(TaskManager, FourWorkersWithFailuresAndStopsEndEveryTaskOnce) {
    constexpr int kTasks = 2000;
    class CountingManager : public TaskManager {
    public:
        ~CountingManager() override {
            stopWorkers();
            shutdown();
        }
        // Built at full size because atomics can be neither copied nor moved, so the vector could
        // not grow later.
        std::vector<std::atomic<int>> endCount = std::vector<std::atomic<int>>(kTasks);
        std::vector<std::atomic<int>> outcome = std::vector<std::atomic<int>>(kTasks);
        std::atomic<int> ended{0};
        std::vector<TaskManager::Task*>* tasks = nullptr;

    protected:
        void onTaskEnd(Task* task, int32_t result) override {
            // Searches the list without a lock. That works because the list is filled before the
            // workers start and does not change afterwards.
            size_t index =
                static_cast<size_t>(std::find(tasks->begin(), tasks->end(), task) - tasks->begin());
            ++endCount[index];
            outcome[index] = result;
            ++ended;
        }
    };
    struct StressTask : TaskManager::Task {
        bool fails = false;
        std::atomic<int> runs{0};
        void run() override {
            ++runs;
            if (fails) {
                throw std::runtime_error("fail");
            }
        }
    };
    std::vector<StressTask> storage(kTasks);
    std::vector<TaskManager::Task*> tasks;
    for (int i = 0; i < kTasks; ++i) {
        // Tasks 13, 110, 207 and so on fail, spread over the whole run.
        storage[i].fails = i % 97 == 13;
        tasks.push_back(&storage[i]);
    }
    CountingManager manager;
    manager.tasks = &tasks;
    ASSERT_TRUE(manager.start());
    ASSERT_EQ(manager.addWorkers(4), 4u);
    for (int i = 0; i < kTasks; ++i) {
        manager.addTask(tasks[i]);
        if (i % 250 == 125) {
            // The order matters: clearing the stop before the join could let a worker miss it, and
            // the join would then wait on.
            manager.stopWorkers();
            manager.join();
            manager.clearStop();
            ASSERT_EQ(manager.addWorkers(4), 4u);
        } else if (i % 50 == 0) {
            manager.addWorkers(1);  // replaces workers that failing tasks ended
        }
    }
    // Tasks still queued at this point end as cancelled, which is why the idle event must be set
    // below.
    manager.stopWorkers();
    manager.join();
    EXPECT_TRUE(manager.getIdleEvent().isSignaled());
    EXPECT_EQ(manager.ended, kTasks);
    for (int i = 0; i < kTasks; ++i) {
        ASSERT_EQ(manager.endCount[i], 1) << i;
        // A task that never ran must have been cancelled; one that ran ends with 1 or 0 as it
        // throws or not.
        int expected = storage[i].runs == 0 ? 2 : (storage[i].fails ? 1 : 0);
        // Runs and cancellation add up to one: the task ran once or was cancelled, not both and
        // not twice.
        ASSERT_EQ(storage[i].runs + (manager.outcome[i] == 2 ? 1 : 0), 1) << i;
        ASSERT_EQ(manager.outcome[i], expected) << i;
    }
}

}  // namespace

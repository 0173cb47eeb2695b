#pragma once
// A pool of worker threads that run tasks from one first-in-first-out queue.
// A counting semaphore holds the number of queued tasks and a stop event ends
// the workers; two more events tell the owner when no task is pending and when
// no worker is left. Subclasses act on workers and tasks through the hooks;
// the base hooks do nothing.
//
// Each task ends exactly once through onTaskEnd: 0 when it ran to its end, 1
// when something escaped its run, 2 when it was cancelled without running. A
// failed task ends its worker, and every worker that leaves cancels what is
// still queued. No operation throws.

#include <cstdint>
#include <deque>
#include <list>

#include "base/Event.h"
#include "base/Exception.h"
#include "base/Handle.h"
#include "base/Mutex.h"
#include "base/Thread.h"

class TaskManager {
public:
    // A unit of work. The manager neither copies nor deletes tasks: the
    // submitter keeps a task alive until its onTaskEnd has been called.
    class Task {
    public:
        virtual ~Task() = default;
        virtual bool reservedQuery() { return false; }
        virtual void reservedHook() {}
        virtual void run() {}
    };

    static constexpr int32_t kMaximumQueuedTasks = 999999;
    // Outcomes passed to onTaskEnd.
    static constexpr int32_t kTaskCompleted = 0;
    static constexpr int32_t kTaskFailed = 1;
    static constexpr int32_t kTaskCancelled = 2;

    TaskManager() = default;
    // Stops and joins workers the owner left running, so none outlives the
    // manager. Owners still stop and shut down first: the hooks of a subclass
    // are gone by the time this runs.
    virtual ~TaskManager();
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;

    // Creates the mutex, the semaphore and the events. False when started
    // already, after a shutdown (the mutex of the first start stays), or when
    // a creation fails (what this call created is closed again).
    bool start();
    // Starts `count` workers; answers how many were started (0 on a manager
    // that is not started).
    uint32_t addWorkers(uint32_t count);
    void addTask(Task* task);
    void stopWorkers() { stopEvent.set(); }
    void clearStop() { stopEvent.reset(); }
    // Waits until no worker is left, then for each ended worker's thread.
    // Call it after stopWorkers: running workers are waited for without limit.
    void join();
    // join, then closes the events and the semaphore; nothing when not started.
    void shutdown();

    bool isStarted() const { return started; }
    Event& getStopEvent() { return stopEvent; }
    Event& getIdleEvent() { return idleEvent; }
    Event& getNoWorkersEvent() { return noWorkersEvent; }
    // A copy of the last NativeException that an onTaskEnd hook threw.
    NativeException getLastFailure();

protected:
    // On the owner's thread under the mutex, before the worker runs.
    virtual void onWorkerCreated(Thread& /*worker*/) {}
    // First and last thing on the worker's own thread.
    virtual void onWorkerStart(Thread& /*worker*/) {}
    virtual void onWorkerExit(Thread& /*worker*/) {}
    virtual void onReserved() {}
    // On the worker, outside the mutex.
    virtual void onTaskStart(Task* /*task*/) {}
    // Once per task: on the worker after the run, or under the mutex when the
    // queue is cancelled. It may throw; the worker then leaves.
    virtual void onTaskEnd(Task* /*task*/, int32_t /*outcome*/) {}
    // Under the mutex, each time the pending count drops to 0.
    virtual void onAllTasksDone() {}

    bool started = false;
    uint32_t stackSize = 0;
    Event stopEvent;
    Event idleEvent;
    Event noWorkersEvent;
    Handle taskSemaphore;
    Mutex mutex;
    std::list<Thread*> workers;
    std::list<Thread*> endedWorkers;
    std::deque<Task*> queue;
    int32_t pendingTasks = 0;
    NativeException lastFailure;

private:
    struct WorkerStart;
    static uint64_t workerEntry(void* start);
    void workerLoop(Thread& worker);
    // The worker's wait for the stop event or a task: true when it took a
    // task's count, false to leave (stop, or the wait failed) or, without
    // `block`, when no count is there at once.
    bool waitForTask(bool block);
    // Under the mutex, after waitForTask: the task at the front, or null when
    // a leaving worker cancelled the one the count was for.
    Task* takeQueued();
    // Calls onTaskEnd; false when it threw.
    bool endTask(Task* task, int32_t outcome);
    // Under the mutex.
    void taskFinished();
    uint32_t cancelQueue();
    bool workersRemain();
};

// Calls the task's run; true when it returned, false when anything escaped
// it, which is then dropped. Only C++ exceptions are caught: a processor
// fault (a bad address, a division by zero) is a signal on this system and
// still ends the process.
bool runTaskGuarded(TaskManager::Task* task);

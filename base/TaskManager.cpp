#include "base/TaskManager.h"

#include <memory>

#include "base/KernelHandle.h"
#include "platform/os/SyncObjects.h"
#include "platform/os/Wait.h"

bool runTaskGuarded(TaskManager::Task* task) {
    try {
        task->run();
        return true;
    } catch (...) {
        return false;
    }
}

// What a new worker's thread starts with.
struct TaskManager::WorkerStart {
    TaskManager* manager;
    Thread* worker;
};

TaskManager::~TaskManager() {
    if (workersRemain()) {
        stopWorkers();
        shutdown();
    }
}

bool TaskManager::workersRemain() {
    MutexLock lock(mutex);
    return !workers.empty() || !endedWorkers.empty();
}

bool TaskManager::start() {
    if (started || !mutex.create()) {
        return false;
    }
    if (taskSemaphore.isOpen()) {
        return false;
    }
    // Kept with its object, so that the task paths need no handle look-up.
    taskSemaphore = KernelHandleImpl::make(platform::createSemaphore(0, kMaximumQueuedTasks));
    if (!taskSemaphore.isOpen()) {
        return false;
    }
    if (!stopEvent.create(true)) {
        taskSemaphore.close();
        return false;
    }
    if (!idleEvent.create(true)) {
        stopEvent.close();
        taskSemaphore.close();
        return false;
    }
    idleEvent.set();
    if (!noWorkersEvent.create(true)) {
        idleEvent.close();
        stopEvent.close();
        taskSemaphore.close();
        return false;
    }
    noWorkersEvent.set();
    started = true;
    return true;
}

uint32_t TaskManager::addWorkers(uint32_t count) {
    // Without a start there is no mutex to guard the lists.
    if (count == 0 || !started) {
        return 0;
    }
    MutexLock lock(mutex);
    for (uint32_t i = 0; i < count; ++i) {
        auto worker = std::make_unique<Thread>();
        auto start = std::make_unique<WorkerStart>(WorkerStart{this, worker.get()});
        if (!worker->create(workerEntry, start.get(), stackSize)) {
            return i;
        }
        start.release();  // the worker frees it
        noWorkersEvent.reset();
        Thread* thread = worker.release();
        workers.push_back(thread);
        onWorkerCreated(*thread);
        thread->resume();
    }
    return count;
}

void TaskManager::addTask(Task* task) {
    MutexLock lock(mutex);
    queue.push_back(task);
    ++pendingTasks;
    platform::releaseSemaphore(KernelHandleImpl::objectOf(taskSemaphore), 1);
    idleEvent.reset();
}

void TaskManager::join() {
    noWorkersEvent.wait();
    MutexLock lock(mutex);
    while (!endedWorkers.empty()) {
        Thread* worker = endedWorkers.front();
        endedWorkers.pop_front();
        worker->wait();
        delete worker;
    }
}

void TaskManager::shutdown() {
    if (!started) {
        return;
    }
    join();
    idleEvent.close();
    noWorkersEvent.close();
    taskSemaphore.close();
    stopEvent.close();
    started = false;
}

NativeException TaskManager::getLastFailure() {
    MutexLock lock(mutex);
    return lastFailure;
}

uint64_t TaskManager::workerEntry(void* raw) {
    std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(raw));
    start->manager->workerLoop(*start->worker);
    return 0;
}

void TaskManager::workerLoop(Thread& worker) {
    onWorkerStart(worker);
    bool leaving = false;
    Task* task = nullptr;
    while (!leaving) {
        if (task == nullptr) {
            if (!waitForTask(true)) {
                break;
            }
            MutexLock lock(mutex);
            // A worker that leaves may have cancelled the task this count was
            // for while this one waited for the mutex: go back to waiting.
            task = takeQueued();
            if (task == nullptr) {
                continue;
            }
        }
        onTaskStart(task);
        bool completed = runTaskGuarded(task);
        if (!endTask(task, completed ? kTaskCompleted : kTaskFailed) || !completed) {
            leaving = true;
        }
        MutexLock lock(mutex);
        taskFinished();
        // A task whose count is there at once is taken in the same hold of the
        // mutex; one that takes waiting is waited for outside it.
        task = !leaving && waitForTask(false) ? takeQueued() : nullptr;
    }
    cancelQueue();
    onWorkerExit(worker);
    // One locked step: were the event set under a second lock, join could
    // hold the mutex waiting for this thread while it waits for the mutex.
    MutexLock lock(mutex);
    workers.remove(&worker);
    endedWorkers.push_back(&worker);
    if (workers.empty()) {
        noWorkersEvent.set();
    }
}

bool TaskManager::waitForTask(bool block) {
    platform::KernelObject* const objects[2] = {KernelHandleImpl::objectOf(stopEvent.getHandle()),
                                                KernelHandleImpl::objectOf(taskSemaphore)};
    // Looks that need no lock first; the wait on both objects only when the
    // worker must block. The stop event comes first, so it wins when both are
    // signalled: a count taken while the stop was set is given back.
    if (platform::waitForObject(objects[0], 0) != platform::kWaitTimeout) {
        return false;
    }
    if (platform::waitForObject(objects[1], 0) == platform::kWaitObject0) {
        if (platform::waitForObject(objects[0], 0) == platform::kWaitTimeout) {
            return true;
        }
        platform::releaseSemaphore(objects[1], 1);
        return false;
    }
    return block &&
           platform::waitForObjects(objects, 2, false, platform::kInfinite) == platform::kWaitObject0 + 1;
}

TaskManager::Task* TaskManager::takeQueued() {
    if (queue.empty()) {
        return nullptr;
    }
    Task* task = queue.front();
    queue.pop_front();
    return task;
}

bool TaskManager::endTask(Task* task, int32_t outcome) {
    try {
        onTaskEnd(task, outcome);
        return true;
    } catch (const NativeException& failure) {
        MutexLock lock(mutex);
        lastFailure = failure;
    } catch (...) {
    }
    return false;
}

void TaskManager::taskFinished() {
    if (--pendingTasks == 0) {
        onAllTasksDone();
        idleEvent.set();
    }
}

uint32_t TaskManager::cancelQueue() {
    MutexLock lock(mutex);
    uint32_t cancelled = 0;
    while (!queue.empty()) {
        Task* task = queue.front();
        queue.pop_front();
        // Never blocks: when a worker holds this task's count it is waiting
        // for the mutex, and will find the queue without the task.
        platform::waitForObject(KernelHandleImpl::objectOf(taskSemaphore), 0);
        endTask(task, kTaskCancelled);
        taskFinished();
        ++cancelled;
    }
    return cancelled;
}

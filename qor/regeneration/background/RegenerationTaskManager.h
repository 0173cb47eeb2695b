#pragma once
// The worker pool of one regeneration. Its workers run at normal priority
// (recorded, as every thread priority on this system) with COM started
// apartment-threaded for their lifetime, so the computation sees the same
// thread state whichever thread started the regeneration.
//
// The pool owns the tasks handed to it: each is deleted when it ends, after
// its run or cancelled without running, or with the pool when it is still
// queued then; submitters allocate them with new and never touch them after
// addTask.

#include "base/TaskManager.h"
#include "qor/regeneration/Regenerate.h"

class Regenerate::RegenerationTaskManager final : public TaskManager {
public:
    RegenerationTaskManager() = default;
    // Stops and joins workers left running while the hooks still exist, and
    // deletes the tasks still queued.
    ~RegenerationTaskManager() override;

    // A counted copy of the handle of the work-done event, signalled while no
    // task is pending: what the interface thread waits on beside its input.
    Handle getWaitHandle() const { return idleEvent.getHandle(); }

protected:
    void onWorkerCreated(Thread& worker) override;
    void onWorkerStart(Thread& worker) override;
    void onWorkerExit(Thread& worker) override;
    void onTaskEnd(Task* task, int32_t outcome) override;
};

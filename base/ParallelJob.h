#pragma once
// Divisible work: a job says into how many parts it may split, and execute
// runs it. There is no worker pool here, so execute runs a job once on the
// calling thread (worker index 0); jobs are still written so that their run
// claims parts until none is left, and any number of callers could share them.

#include <cstdint>
#include <string>

#include "base/Event.h"
#include "base/Mutex.h"

class ParallelJob {
public:
    // Creates the job's mutex (a failure leaves it empty, and locking it then
    // does nothing).
    ParallelJob();
    ParallelJob(const ParallelJob&) = delete;
    ParallelJob& operator=(const ParallelJob&) = delete;

    // As many parts as there are workers.
    virtual uint32_t getParallelism() { return 0xFFFFFFFFu; }
    virtual bool isFinished() { return false; }
    virtual bool isFailed() { return failed; }
    virtual void run(uint32_t workerIndex) = 0;
    virtual double getProgress() { return 0.0; }

    // True at once for a finished job, false for a failed one; otherwise runs
    // the job on the calling thread unless it is finished, and answers whether
    // it is finished now. An exception from run passes through.
    bool execute();

protected:
    // Not virtual: jobs are destroyed through their own (final) type, never
    // through a base.
    ~ParallelJob() = default;

    bool failed = false;
    // Completion signal and part count of a job split over a pool; unused here.
    Event doneEvent;
    int32_t pendingParts = 0;
    std::string name;
    uint32_t preferredProcessor = 0;
    Mutex mutex;
};

// A job over a fixed number of parts, claimed one at a time by nextPart.
class SimpleParallelJob : public ParallelJob {
public:
    explicit SimpleParallelJob(uint64_t totalParts) : total_(totalParts) {}

    uint32_t getParallelism() override { return static_cast<uint32_t>(total_); }
    // Once the last part has been claimed, whether or not it is done.
    bool isFinished() override;
    // The number of parts claimed.
    double getProgress() override;

    // Under the job's mutex: the next part's index, or -1 when every part is taken.
    int64_t nextPart();

protected:
    ~SimpleParallelJob() = default;

private:
    uint64_t total_;
    uint64_t claimed_ = 0;
};

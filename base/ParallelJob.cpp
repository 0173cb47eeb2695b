#include "base/ParallelJob.h"

#include <algorithm>

#include "base/ProcessorManager.h"

namespace {

ProcessorManager builtInProcessorManager;

// Workers of a pool; nothing starts one on this system.
constexpr uint32_t kPoolWorkers = 0;

}  // namespace

ParallelJob::ParallelJob() { mutex.create(); }

bool ParallelJob::execute() {
    if (isFinished()) {
        return true;
    }
    if (isFailed()) {
        return false;
    }
    ProcessorManager* policy = processorManager != nullptr ? processorManager : &builtInProcessorManager;
    uint32_t parts =
        std::min({getParallelism(), kPoolWorkers, policy->getProcessorCount(preferredProcessor)});
    (void)parts;  // with no pool every job runs here, whatever it could split into
    if (!isFinished()) {
        run(0);
    }
    return isFinished();
}

bool SimpleParallelJob::isFinished() {
    MutexLock lock(mutex);
    return claimed_ >= total_;
}

double SimpleParallelJob::getProgress() {
    MutexLock lock(mutex);
    return static_cast<double>(claimed_);
}

int64_t SimpleParallelJob::nextPart() {
    MutexLock lock(mutex);
    if (claimed_ >= total_) {
        return -1;
    }
    return static_cast<int64_t>(claimed_++);
}

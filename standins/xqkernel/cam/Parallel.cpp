/*
 * Runs numbered work items on short-lived threads that draw their indices from one shared counter,
 * so slow items don't hold up the rest. The calling thread works too, and a shared flag makes the
 * others quit before their next item after a stop or a failure. Work and stop test are called from
 * several threads at once, in no fixed order between threads.
 */
#include "standins/xqkernel/cam/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/Processors.h"

namespace xqk::cam {

namespace {

std::atomic<unsigned> workerLimit{0};

// The processors the process may run on (its affinity), not the machine's.
unsigned processorCount() { return std::clamp<unsigned>(platform::processorCount(), 1, 64); }

}  // namespace

void setWorkerLimit(unsigned limit) { workerLimit = limit; }

unsigned getWorkerCount() {
    unsigned limit = workerLimit.load();
    return limit > 0 ? limit : processorCount();
}

namespace {

// False when a worker stopped early: the stop test said so, or a work item threw
// (rethrown here once every thread has stopped).
bool runItems(size_t count, unsigned threads, const StopTest& stop, const std::function<void(size_t)>& work) {
    std::atomic<size_t> next{0};
    std::atomic<bool> stopped{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto worker = [&] {
        // Each fetch_add hands out a different index; running past the count merely ends the loop.
        for (size_t i; (i = next.fetch_add(1)) < count;) {
            if (stopped || (stop && stop())) {
                stopped = true;
                return;
            }
            try {
                work(i);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                // Keeps the first failure; later ones are dropped.
                failure = failure ? failure : std::current_exception();
                stopped = true;
                return;
            }
        }
    };
    threads = static_cast<unsigned>(std::min<size_t>(threads, count));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is one of the workers.
    for (unsigned t = 1; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    worker();
    for (auto& thread : pool) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return !stopped;
}

}  // namespace

bool parallelFor(size_t count, const std::function<void(size_t)>& work, const StopTest& stop) {
    // Asks once more at the end, so a stop that comes during the last items also answers false;
    // the other overload leaves this out.
    return runItems(count, getWorkerCount(), stop, work) && !(stop && stop());
}

bool parallelFor(size_t count, unsigned threads, const StopTest& stop,
                 const std::function<void(size_t)>& work) {
    return runItems(count, threads == 0 ? processorCount() : threads, stop, work);
}

}  // namespace xqk::cam

/*
 * Shares numbered pieces of work among threads that draw indices from one counter, so pieces may
 * run in any order and at the same time. The calling thread works too, and the call returns only
 * after the others have joined. A piece that throws keeps further ones from starting, and the
 * first exception is rethrown to the caller.
 */
#include "platform/xqkernel/cam/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace xqk::cam {

namespace {
std::atomic<unsigned> workerLimit{0};
}

void setWorkerLimit(unsigned limit) { workerLimit = limit; }

unsigned getWorkerCount() {
    unsigned limit = workerLimit.load();
    // hardware_concurrency may return 0 when unknown, hence the lower bound of 1.
    return limit > 0 ? limit : std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 64);
}

bool parallelFor(size_t count, const std::function<void(size_t)>& work, const StopTest& stop) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorMutex;
    auto stopped = [&] { return failed.load() || (stop && stop()); };
    auto worker = [&] {
        for (size_t i; (i = next.fetch_add(1)) < count;) {
            if (stopped()) {
                return;
            }
            try {
                work(i);
            } catch (...) {
                std::lock_guard lock(errorMutex);
                if (!error) {
                    error = std::current_exception();
                }
                failed = true;
                return;
            }
        }
    };
    unsigned threads = static_cast<unsigned>(std::min<size_t>(getWorkerCount(), count));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    worker();
    for (auto& thread : pool) {
        thread.join();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    // Asks once more, so a stop after the last piece also gives false.
    return !(stop && stop());
}

}  // namespace xqk::cam

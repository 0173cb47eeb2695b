// The work spread over the processors the process may use: a process pinned
// to fewer processors than the machine has starts no more threads than those.

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "standins/xqkernel/cam/Parallel.h"

namespace xqk::cam::test {
namespace {

// Pins the calling thread (and the threads it starts) to one of its
// processors for the scope; threads started before keep theirs.
class OneProcessor {
public:
    OneProcessor() {
        CPU_ZERO(&saved_);
        pinned_ = ::sched_getaffinity(0, sizeof saved_, &saved_) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        pinned_ = pinned_ && ::sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneProcessor() {
        if (pinned_) {
            ::sched_setaffinity(0, sizeof saved_, &saved_);
        }
    }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

    bool isPinned() const { return pinned_; }
    int savedCount() const { return CPU_COUNT(&saved_); }

private:
    cpu_set_t saved_;
    bool pinned_ = false;
};

TEST(Parallel, ThreadsFollowTheProcessorsTheProcessMayUse) {
    setWorkerLimit(0);
    const unsigned before = getWorkerCount();
    {
        OneProcessor scope;
        ASSERT_TRUE(scope.isPinned());
        EXPECT_EQ(before, static_cast<unsigned>(scope.savedCount()));
        EXPECT_EQ(getWorkerCount(), 1u);
        // Every item runs, all on the calling thread: no thread is started
        // to wait for the one processor.
        std::mutex mutex;
        std::set<std::thread::id> threads;
        std::atomic<size_t> done{0};
        auto work = [&](size_t) {
            ++done;
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        };
        EXPECT_TRUE(parallelFor(64, work));
        EXPECT_TRUE(parallelFor(64, 0, {}, work));
        EXPECT_EQ(done.load(), 128u);
        EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    }
    EXPECT_EQ(getWorkerCount(), before);
    // A limit still caps the count.
    setWorkerLimit(1);
    EXPECT_EQ(getWorkerCount(), 1u);
    setWorkerLimit(0);
}

}  // namespace
}  // namespace xqk::cam::test

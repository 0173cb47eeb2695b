/*
 * Runs small jobs through SimpleParallelJob and checks how parts are claimed, how progress is
 * counted and what execute() answers. Control goes from execute() to run(), which takes part
 * numbers from nextPart() until it answers -1. The last tests cover the processor count and the
 * global processorManager pointer that execute() consults. A test that sets the pointer must set
 * it back to null.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/ParallelJob.h"
#include "base/ProcessorManager.h"

namespace {

// Claims parts until none is left, recording which worker did each and the
// progress seen when it was claimed.
class PartsJob final : public SimpleParallelJob {
public:
    // With the default of -1 the size of done never matches, so the job runs until no part is
    // left.
    explicit PartsJob(uint64_t parts, int64_t stopAfter = -1)
        : SimpleParallelJob(parts), stopAfter_(stopAfter) {}

    // The vectors have no lock, so run() is for one thread at a time. The concurrent test calls
    // nextPart() directly and gives each thread its own list.
    void run(uint32_t workerIndex) override {
        ++runs;
        for (int64_t part; (part = nextPart()) != -1;) {
            done.push_back(part);
            workers.push_back(workerIndex);
            progress.push_back(getProgress());
            // Returning early leaves parts unclaimed, which makes execute() answer false without
            // the job having failed.
            if (static_cast<int64_t>(done.size()) == stopAfter_) {
                return;
            }
        }
    }
    void fail() { failed = true; }

    int runs = 0;
    std::vector<int64_t> done;
    std::vector<uint32_t> workers;
    std::vector<double> progress;

private:
    int64_t stopAfter_;
};

TEST(ParallelJob, ExecuteClaimsEveryPartInOneRunOnTheCallingThread) {
    PartsJob job(4);
    EXPECT_EQ(job.getParallelism(), 4u);
    EXPECT_FALSE(job.isFinished());
    EXPECT_EQ(job.getProgress(), 0.0);
    EXPECT_TRUE(job.execute());
    EXPECT_EQ(job.runs, 1);
    EXPECT_EQ(job.done, (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(job.workers, (std::vector<uint32_t>{0, 0, 0, 0}));
    // Progress counts claimed parts: it reaches the total as the last part is claimed.
    EXPECT_EQ(job.progress, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_TRUE(job.isFinished());
    EXPECT_EQ(job.nextPart(), -1);

    // A finished job runs nothing again.
    EXPECT_TRUE(job.execute());
    EXPECT_EQ(job.runs, 1);
}

TEST(ParallelJob, FailedAndUnfinishedJobsAnswerFalse) {
    PartsJob failed(4);
    failed.fail();
    EXPECT_FALSE(failed.execute());
    EXPECT_EQ(failed.runs, 0);

    PartsJob stopped(4, 2);
    EXPECT_FALSE(stopped.execute());
    EXPECT_EQ(stopped.done, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(stopped.getProgress(), 2.0);
    // The next execute runs the job again, which claims the rest.
    EXPECT_TRUE(stopped.execute());
    // The claim counter survives the first execute(): it stopped after parts 0 and 1, and the
    // second run goes on with 2 and 3.
    EXPECT_EQ(stopped.runs, 2);
    EXPECT_EQ(stopped.done, (std::vector<int64_t>{0, 1, 2, 3}));

    // A job without parts is finished from the start, so execute() answers true without calling
    // run().
    PartsJob empty(0);
    EXPECT_TRUE(empty.execute());
    EXPECT_EQ(empty.runs, 0);
}

TEST(ParallelJob, AnExceptionFromRunReachesTheCaller) {
    struct Throwing final : SimpleParallelJob {
        Throwing() : SimpleParallelJob(2) {}
        void run(uint32_t) override { throw std::runtime_error("part"); }
    } job;
    EXPECT_THROW(job.execute(), std::runtime_error);
}

TEST(ParallelJob, PartsAreSharedByConcurrentCallers) {
    PartsJob job(100000);
    std::vector<std::vector<int64_t>> claimed(4);
    std::vector<std::thread> threads;
    for (auto& list : claimed) {
        threads.emplace_back([&job, &list] {
            for (int64_t part; (part = job.nextPart()) != -1;) {
                list.push_back(part);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    std::vector<int> seen(100000);
    for (auto& list : claimed) {
        for (int64_t part : list) {
            ++seen[static_cast<size_t>(part)];
        }
    }
    // A lost part would leave 0 in its place and a part claimed twice would leave 2, so counting
    // the ones catches both.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 100000);
    EXPECT_TRUE(job.isFinished());
}

TEST(ProcessorManager, CountsProcessorsAndSpreadsWorkersOverThem) {
    ProcessorManager manager;
    uint32_t count = manager.getProcessorCount(0);
    EXPECT_GE(count, 1u);
    EXPECT_EQ(manager.getProcessorCount(7), count);
    // The index wraps round: with 4 processors 5 selects 1, and with a single one 2 selects 0,
    // which is why the expected value is also reduced.
    EXPECT_EQ(manager.selectProcessor(count + 1, 3), 1u % count);
    EXPECT_EQ(processorManager, nullptr);
}

TEST(ProcessorManager, ExecuteAsksTheInstalledPolicy) {
    struct Policy : ProcessorManager {
        // Starts at a value other than the 0 execute() passes, so a policy that was never asked
        // would be noticed.
        uint32_t asked = 0xFFFFFFFF;
        uint32_t getProcessorCount(uint32_t preferred) override {
            asked = preferred;
            return 1;
        }
    } policy;
    processorManager = &policy;
    PartsJob job(3);
    EXPECT_TRUE(job.execute());
    // The policy is a local object; the global pointer must be cleared before the test returns or
    // later jobs would call into a dead object.
    processorManager = nullptr;
    EXPECT_EQ(policy.asked, 0u);
    EXPECT_EQ(job.done.size(), 3u);
}

}  // namespace

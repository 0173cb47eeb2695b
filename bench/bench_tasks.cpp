// Task dispatch through the task manager beside a plain thread with a
// std::mutex / std::condition_variable queue: the latency of one task handed
// to an idle worker and back, and the rate of empty tasks through the pool.
// CPU times are the whole process's, so that the workers' share is counted.

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/TaskManager.h"
#include "bench/BenchSupport.h"

namespace {

// The caller's completion signal, the same on both sides, so that only the
// dispatch differs.
using Done = qorbench::StdSignal;

// The signal is borrowed and must be assigned before the task is queued, because a worker
// dereferences it without a check.
struct SignalTask : TaskManager::Task {
    Done* done = nullptr;
    void run() override { done->set(); }
};

// All tasks of a batch share one counter, so with several workers the increment has to be atomic.
// Relaxed order is enough, as no other data is published through the count.
struct EmptyTask : TaskManager::Task {
    std::atomic<int64_t>* count = nullptr;
    void run() override { count->fetch_add(1, std::memory_order_relaxed); }
};

// A plain pool: threads taking std::function items from one queue.
class PlainPool {
public:
    // The threads start in the constructor body, when the lock, the conditions and the queue
    // already exist; a worker may enter its loop before the next one is created.
    explicit PlainPool(int threads) {
        for (int i = 0; i < threads; ++i) {
            threads_.emplace_back([this] { loop(); });
        }
    }
    // The flag is set under the lock so that a worker about to sleep cannot miss the wake-up.
    // Workers test it before the queue, so tasks still queued are dropped.
    ~PlainPool() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        for (auto& t : threads_) {
            t.join();
        }
    }
    void add(TaskManager::Task* task) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            // The pool keeps only the pointer, so the task must live until it has run. The pending
            // count covers queued and running tasks, which the queue's size alone would not.
            queue_.push_back(task);
            ++pending_;
        }
        // Notifying after the lock is released spares the woken worker from blocking on it at
        // once.
        changed_.notify_one();
    }
    void waitIdle() {
        std::unique_lock<std::mutex> guard(lock_);
        idle_.wait(guard, [this] { return pending_ == 0; });
    }

private:
    void loop() {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            changed_.wait(guard, [this] { return stop_ || !queue_.empty(); });
            if (stop_) {
                return;
            }
            TaskManager::Task* task = queue_.front();
            queue_.pop_front();
            // The task runs without the lock, so other workers can take tasks and callers can add
            // more meanwhile.
            guard.unlock();
            task->run();
            guard.lock();
            // The task is not touched after it has run: in the latency test the caller may already
            // have queued the same object again, taking the count from 1 to 2 before this line
            // brings it back to 1.
            if (--pending_ == 0) {
                idle_.notify_all();
            }
        }
    }

    std::mutex lock_;
    std::condition_variable changed_, idle_;
    std::deque<TaskManager::Task*> queue_;
    int64_t pending_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

void BM_TaskManagerLatency(benchmark::State& state) {
    TaskManager manager;
    manager.start();
    manager.addWorkers(1);
    Done done;
    SignalTask task;
    task.done = &done;
    for (auto _ : state) {
        // The same task object goes round each time; waiting for its signal keeps it from being
        // queued twice at once.
        manager.addTask(&task);
        done.wait();
    }
    manager.stopWorkers();
    manager.shutdown();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TaskManagerLatency)->UseRealTime()->MeasureProcessCPUTime();

void BM_PlainQueueLatency(benchmark::State& state) {
    PlainPool pool(1);
    Done done;
    SignalTask task;
    task.done = &done;
    for (auto _ : state) {
        pool.add(&task);
        done.wait();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainQueueLatency)->UseRealTime()->MeasureProcessCPUTime();

constexpr int kBatch = 10000;

void BM_TaskManagerThroughput(benchmark::State& state) {
    TaskManager manager;
    manager.start();
    manager.addWorkers(static_cast<uint32_t>(state.range(0)));
    std::atomic<int64_t> count{0};
    // The tasks are built once at their final number, so their addresses stay valid and the timed
    // loop creates none.
    std::vector<EmptyTask> tasks(kBatch);
    for (auto& t : tasks) {
        t.count = &count;
    }
    for (auto _ : state) {
        for (auto& t : tasks) {
            manager.addTask(&t);
        }
        // The whole batch has to finish before the next pass queues the same objects again.
        manager.getIdleEvent().wait();
    }
    manager.stopWorkers();
    manager.shutdown();
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_TaskManagerThroughput)->Arg(1)->Arg(4)->UseRealTime()->MeasureProcessCPUTime();

void BM_PlainQueueThroughput(benchmark::State& state) {
    PlainPool pool(static_cast<int>(state.range(0)));
    std::atomic<int64_t> count{0};
    std::vector<EmptyTask> tasks(kBatch);
    for (auto& t : tasks) {
        t.count = &count;
    }
    for (auto _ : state) {
        for (auto& t : tasks) {
            pool.add(&t);
        }
        pool.waitIdle();
    }
    // Items are tasks, not batches: a pass of 2 ms would show as 5 million per second.
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PlainQueueThroughput)->Arg(1)->Arg(4)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

// Event ping-pong and mutex lock/unlock through the kernel-object layer, beside
// the same work on raw std primitives.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/CriticalSection.h"
#include "base/Event.h"
#include "base/Mutex.h"
#include "bench/BenchSupport.h"

namespace {

// glibc's locks skip their atomic steps until the process starts its first
// thread; the host process always has several, so the comparisons run as there.
const bool startedAThread = [] {
    std::thread([] {}).join();
    return true;
}();

// Two threads hand a turn back and forth through two auto-reset signals.
template <class Signal>
void pingPong(benchmark::State& state, Signal& ping, Signal& pong) {
    bool stop = false;
    std::thread partner([&] {
        for (;;) {
            ping.wait();
            if (stop) {
                break;
            }
            pong.set();
        }
    });
    for (auto _ : state) {
        ping.set();
        pong.wait();
    }
    stop = true;
    ping.set();
    partner.join();
    state.SetItemsProcessed(state.iterations());
}

// Through two auto-reset events of the kernel-object layer.
void BM_EventPingPong(benchmark::State& state) {
    Event ping;
    Event pong;
    ping.create(false);
    pong.create(false);
    pingPong(state, ping, pong);
}
BENCHMARK(BM_EventPingPong)->UseRealTime();

// The same hand-over with a flag per direction under std::mutex and
// std::condition_variable.
void BM_StdPingPong(benchmark::State& state) {
    qorbench::StdSignal ping;
    qorbench::StdSignal pong;
    pingPong(state, ping, pong);
}
BENCHMARK(BM_StdPingPong)->UseRealTime();

void BM_MutexLockUnlock(benchmark::State& state) {
    static Mutex mutex;
    if (state.thread_index() == 0) {
        mutex.create();
    }
    for (auto _ : state) {
        MutexLock lock(mutex);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MutexLockUnlock)->Threads(1)->Threads(4)->UseRealTime();

void BM_StdRecursiveMutexLockUnlock(benchmark::State& state) {
    static std::recursive_mutex mutex;
    for (auto _ : state) {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StdRecursiveMutexLockUnlock)->Threads(1)->Threads(4)->UseRealTime();

void BM_CriticalSectionEnterLeave(benchmark::State& state) {
    static CriticalSection section;
    if (state.thread_index() == 0) {
        section.create();
    }
    for (auto _ : state) {
        CriticalSectionLock lock(section);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CriticalSectionEnterLeave)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

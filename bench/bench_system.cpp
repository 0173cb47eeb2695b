// System information beside plain code: the measured copy bandwidth of 32 MiB
// against a memcpy loop timed by the benchmark library (the measured stretch
// should agree within a small factor), and the cost of the installation
// identifier once it is known.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/system/InstallationIdentifier.h"
#include "base/system/ProcessorInformation.h"

namespace {

constexpr uint64_t kSize = 32u << 20;

void BM_MeasureMemoryCopyBandwidth(benchmark::State& state) {
    uint64_t bandwidth = 0;
    for (auto _ : state) {
        bandwidth = measureMemoryCopyBandwidth(kSize, 32);
    }
    state.counters["measured_GBps"] = static_cast<double>(bandwidth) / 1e9;
}
BENCHMARK(BM_MeasureMemoryCopyBandwidth)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Memcpy32MiB(benchmark::State& state) {
    std::vector<uint8_t> source(kSize, 1);
    std::vector<uint8_t> target(kSize, 0);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_Memcpy32MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InstallationIdentifier(benchmark::State& state) {
    getInstallationIdentifier();  // the first call does the hardware queries
    for (auto _ : state) {
        benchmark::DoNotOptimize(getInstallationIdentifier());
    }
}
BENCHMARK(BM_InstallationIdentifier);

}  // namespace

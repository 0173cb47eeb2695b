// The system report measures memory bandwidth itself; its copy figure beside a
// plain memcpy of the same 32 MiB buffer shows whether the measurement is sound.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/system/ProcessorInformation.h"

namespace {

constexpr size_t kBuffer = 32u << 20;

void MemcpyOf32MiB(benchmark::State& state) {
    std::vector<char> from(kBuffer, 1);
    std::vector<char> to(kBuffer);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBuffer);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBuffer));
}
BENCHMARK(MemcpyOf32MiB)->Unit(benchmark::kMillisecond);

// The report's own measurement: 32 passes over 32 MiB, as its copy line asks.
void ReportCopyBandwidth(benchmark::State& state) {
    uint64_t rate = 0;
    for (auto _ : state)
        rate = measureMemoryCopyBandwidth(kBuffer, 32);
    state.counters["bytes_per_second"] = static_cast<double>(rate);
}
BENCHMARK(ReportCopyBandwidth)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

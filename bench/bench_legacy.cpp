// Legacy import: the migration of a build-24 image through all 32 steps to the
// current layout (target: 20 us), and the conversion of a record into a
// parameter set.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "qor/legacy/LegacyLayoutMigration.h"
#include "qor/legacy/LegacyParameterRecord.h"

namespace {

std::vector<uint8_t> build24Image(int32_t strategy) {
    std::vector<uint8_t> image(342);
    for (size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<uint8_t>(1 + (37 * i + 11) % 251);
    }
    std::memcpy(image.data() + 75, &strategy, 4);
    return image;
}

void BM_LegacyChainFromBuild24(benchmark::State& state) {
    const std::vector<uint8_t> image = build24Image(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<uint8_t> copy = image;
        benchmark::DoNotOptimize(migrateLegacyImage(copy, 24, true));
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_LegacyChainFromBuild24)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_LegacyRecordToParameters(benchmark::State& state) {
    LegacyParameterRecord record;
    record.strategy = 0;
    for (auto _ : state) {
        Parameters parameters;
        benchmark::DoNotOptimize(record.toParameters(parameters));
        benchmark::DoNotOptimize(parameters.size());
    }
}
BENCHMARK(BM_LegacyRecordToParameters)->Unit(benchmark::kMicrosecond);

}  // namespace

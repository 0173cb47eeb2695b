// Legacy import: the migration of a build-24 image through all 32 steps to the
// current layout (target: 20 us), the same record found in and read from a
// data area, and the conversion of a record into a parameter set.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "qor/legacy/LegacyLayoutMigration.h"
#include "qor/legacy/LegacyParameterRecord.h"
#include "qor/legacy/LegacyRecordImport.h"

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

// A data area holding the record in the oldest arrangement, 1,247 bytes, so
// the import first searches for the tag.
class OldArea final : public LegacyDataArea {
public:
    explicit OldArea(const std::vector<uint8_t>& record) : bytes_(1247, 0) {
        std::memcpy(bytes_.data(), record.data(), record.size());
    }
    bool read(void* buffer, size_t size, int arrangement) const override {
        const size_t capacity = arrangement == 3 ? 1247 : arrangement == 0 ? 3895 : 895;
        if (size > capacity) {
            return false;
        }
        std::memset(buffer, 0, size);
        if (arrangement == 3) {
            std::memcpy(buffer, bytes_.data(), size);
        }
        return true;
    }

private:
    std::vector<uint8_t> bytes_;
};

void BM_LegacyReadFromBuild24Area(benchmark::State& state) {
    std::vector<uint8_t> record = build24Image(0);
    std::memcpy(record.data(), kLegacyRecordTag, 8);
    record[12] = 1;
    record[15] = 24;
    const OldArea area(record);
    LegacyImage image;
    for (auto _ : state) {
        benchmark::DoNotOptimize(readLegacyImage(area, true, image));
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_LegacyReadFromBuild24Area)->Unit(benchmark::kMicrosecond);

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

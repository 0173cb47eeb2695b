// Stored defaults: loading one (settings text, document read, built-in
// completion) beside building the built-in set alone, saving one, and the JSON
// export and import of a unit's defaults of all 19 strategies.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/CodePage.h"
#include "platform/os/Environment.h"
#include "qor/document/DefaultParameters.h"
#include "qor/document/DefaultsExchange.h"
#include "qor/parameters/Parameters.h"

namespace {

// A settings folder of the process's own holding the millimetre defaults of every strategy.
struct Settings {
    std::filesystem::path folder;
    Settings() {
        folder =
            std::filesystem::temp_directory_path() / ("qor-bench-defaults-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ::setenv("QOR_HOME", folder.c_str(), 1);
        platform::environmentChanged();
        for (Strategy::Type strategy : Strategy::ALL) {
            saveDefaultParameters(Parameters(strategy, UNIT_MILLIMETERS), UNIT_MILLIMETERS);
        }
    }
    ~Settings() { std::filesystem::remove_all(folder); }
};

void BM_BuiltInSet(benchmark::State& state) {
    for (auto _ : state) {
        Parameters set(Strategy::POCKET, UNIT_MILLIMETERS);
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_BuiltInSet)->Unit(benchmark::kMicrosecond);

void BM_LoadDefaults(benchmark::State& state) {
    static Settings settings;
    for (auto _ : state) {
        Parameters set = loadDefaultParameters(Strategy::POCKET, UNIT_MILLIMETERS);
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_LoadDefaults)->Unit(benchmark::kMicrosecond);

void BM_SaveDefaults(benchmark::State& state) {
    static Settings settings;
    const Parameters set(Strategy::POCKET, UNIT_MILLIMETERS);
    for (auto _ : state) {
        benchmark::DoNotOptimize(saveDefaultParameters(set, UNIT_MILLIMETERS));
    }
}
BENCHMARK(BM_SaveDefaults)->Unit(benchmark::kMicrosecond);

void BM_ExportImportDefaults(benchmark::State& state) {
    static Settings settings;
    const std::u16string file = fromUTF8((settings.folder / "all.qordefaults").string());
    for (auto _ : state) {
        benchmark::DoNotOptimize(exportDefaultsToFile(UNIT_MILLIMETERS, file));
        benchmark::DoNotOptimize(importDefaultsFromFile(UNIT_MILLIMETERS, file));
    }
}
BENCHMARK(BM_ExportImportDefaults)->Unit(benchmark::kMillisecond);

}  // namespace

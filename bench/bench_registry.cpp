// Settings reads over hives of 1,000 values: the user's key lacks the value,
// the machine's key has it, so every read opens both keys.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/CodePage.h"
#include "base/system/Registry.h"
#include "platform/os/Environment.h"

namespace {

const std::u16string kPath = u"Software\\VARNO Integration\\Lumaro for Mastercam";

struct Hives {
    std::filesystem::path folder;
    Hives() {
        folder =
            std::filesystem::temp_directory_path() / ("qor-bench-registry-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "user");
        std::filesystem::create_directories(folder / "machine");
        ::setenv("QOR_HOME", (folder / "user").c_str(), 1);
        ::setenv("QOR_MACHINE_HOME", (folder / "machine").c_str(), 1);
        platform::environmentChanged();
        RegistryKey user = RegistryKey::open(RegistryKey::kCurrentUser, kPath, RegistryKey::kWrite, 0);
        RegistryKey machine = RegistryKey::open(RegistryKey::kLocalMachine, kPath, RegistryKey::kWrite, 2);
        for (int i = 0; i < 1000; ++i) {
            std::u16string name = u"user value " + toWideASCII(std::to_string(i));
            user.setText(name, u"some text of a setting");
            machine.setText(u"machine value " + toWideASCII(std::to_string(i)), u"some text of a setting");
        }
        machine.setText(u"installation folder", u"/opt/qor");
    }
    ~Hives() { std::filesystem::remove_all(folder); }
};

void BM_GetSettingUserMissMachineHit(benchmark::State& state) {
    static Hives hives;
    const Validified<std::u16string> fallback(u"fallback");
    for (auto _ : state) {
        Validified<std::u16string> value = getSetting(kPath, u"installation folder", fallback, 2);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GetSettingUserMissMachineHit);

void BM_SetTextWriteThrough(benchmark::State& state) {
    static Hives hives;
    RegistryKey user = RegistryKey::open(RegistryKey::kCurrentUser, kPath, RegistryKey::kWrite, 0);
    for (auto _ : state) {
        user.setText(u"user value 1", u"changed text");
    }
}
BENCHMARK(BM_SetTextWriteThrough);

}  // namespace

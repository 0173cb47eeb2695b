// Settings reads over hives of 1,000 values: the user's key lacks the value,
// the machine's key has it, so every read looks at both hives. Beside it: the
// same read through opened keys (open, read, close for each root, as settings
// were read before) and the floor, one stat per hive plus a hash look-up.

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>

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

// Made once for every benchmark of the program.
const Hives& hives() {
    static Hives made;
    return made;
}

void BM_GetSettingUserMissMachineHit(benchmark::State& state) {
    hives();
    const Validified<std::u16string> fallback(u"fallback");
    for (auto _ : state) {
        Validified<std::u16string> value = getSetting(kPath, u"installation folder", fallback, 2);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GetSettingUserMissMachineHit);

// The same answer through keys opened and closed on each root.
void BM_GetSettingThroughKeys(benchmark::State& state) {
    hives();
    const Validified<std::u16string> fallback(u"fallback");
    for (auto _ : state) {
        Validified<std::u16string> value;
        {
            RegistryKey user = RegistryKey::open(RegistryKey::kCurrentUser, kPath, RegistryKey::kRead, 0);
            value = user.getText(u"installation folder");
        }
        if (!value.isValid()) {
            RegistryKey machine = RegistryKey::open(RegistryKey::kLocalMachine, kPath, RegistryKey::kRead, 2);
            value = machine.getText(u"installation folder");
        }
        if (!value.isValid()) {
            value = fallback;
        }
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GetSettingThroughKeys);

// Floor: a stat of each hive's file and a hash look-up that copies the text.
void BM_StatPerHivePlusHash(benchmark::State& state) {
    const std::string userFile = (hives().folder / "user" / "user.registry").string();
    const std::string machineFile = (hives().folder / "machine" / "machine.registry").string();
    std::unordered_map<std::u16string, std::u16string> values;
    for (int i = 0; i < 1000; ++i) {
        values.emplace(u"machine value " + toWideASCII(std::to_string(i)), u"some text of a setting");
    }
    values.emplace(u"installation folder", u"/opt/qor");
    for (auto _ : state) {
        struct stat info {};
        benchmark::DoNotOptimize(::stat(userFile.c_str(), &info));
        benchmark::DoNotOptimize(::stat(machineFile.c_str(), &info));
        auto found = values.find(u"installation folder");
        Validified<std::u16string> value(found->second);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_StatPerHivePlusHash);

void BM_SetTextWriteThrough(benchmark::State& state) {
    hives();
    RegistryKey user = RegistryKey::open(RegistryKey::kCurrentUser, kPath, RegistryKey::kWrite, 0);
    for (auto _ : state) {
        user.setText(u"user value 1", u"changed text");
    }
}
BENCHMARK(BM_SetTextWriteThrough);

}  // namespace

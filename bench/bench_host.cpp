// The host binding's per-call costs: the operation table's reload (a copy of
// every 12,104-byte record at each hook call) beside a plain memcpy of the same
// bytes, and the kernel trace's cost per line (the file is opened and closed
// for every line).

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "standins/mastercam/Globals.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/OperationTable.h"

namespace {

constexpr int kOperations = 1000;

void seedOperations() {
    for (int i = 0; i < kOperations; ++i) {
        auto record = std::make_unique<mastercam::operation>();
        std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::operation));
        record->opcode = mastercam::OP_TYPE_CHOOK;
        record->program_number = i;
        std::memset(record->addin_7180, i & 0xFF, sizeof record->addin_7180);
        mastercam::control::addOperation(*record);
    }
}

void BM_OperationTableReload(benchmark::State& state) {
    mastercam::control::HostScope host;
    seedOperations();
    mastercam::OperationTable& table = mastercam::OperationTable::getInstance();
    for (auto _ : state) {
        table.reload();
        benchmark::DoNotOptimize(table.size());
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
    state.SetBytesProcessed(state.iterations() * kOperations * int64_t{sizeof(mastercam::operation)});
    table.reload();
}
BENCHMARK(BM_OperationTableReload)->Unit(benchmark::kMicrosecond);

// The floor: the same records copied with memcpy into blocks that already exist.
void BM_MemcpyOfTheSameRecords(benchmark::State& state) {
    std::vector<mastercam::operation> source(kOperations);
    std::vector<mastercam::operation> target(kOperations);
    std::memset(static_cast<void*>(source.data()), 1, source.size() * sizeof(mastercam::operation));
    for (auto _ : state) {
        for (int i = 0; i < kOperations; ++i) {
            std::memcpy(static_cast<void*>(&target[i]), &source[i], sizeof(mastercam::operation));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
    state.SetBytesProcessed(state.iterations() * kOperations * int64_t{sizeof(mastercam::operation)});
}
BENCHMARK(BM_MemcpyOfTheSameRecords)->Unit(benchmark::kMicrosecond);

// One kernel trace line into the current operation's file.
void BM_KernelTraceLine(benchmark::State& state) {
    mastercam::control::HostScope host;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "qor-bench-trace";
    std::filesystem::create_directories(folder);
    std::u16string prefix = (folder.u16string() + u"/");
    std::memcpy(mastercam::globals().chook_prefix, prefix.data(), prefix.size() * sizeof(char16_t));
    resetTraceLog();
    for (auto _ : state) {
        traceLog(TRACE_KERNEL, "SetParameter(%d, %g)\n", 42, 0.25);
    }
    state.SetItemsProcessed(state.iterations());
    resetTraceLog();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_KernelTraceLine);

// A switched-off category costs only the switch test.
void BM_SwitchedOffTraceLine(benchmark::State& state) {
    for (auto _ : state) {
        traceLog(TRACE_CHAINS, "chain %d\n", 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SwitchedOffTraceLine);

}  // namespace

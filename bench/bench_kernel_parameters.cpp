// Kernel parameter writing: one parallel finishing set written into a kernel
// operation with the kernel trace on (every write leaves a line in the trace
// file, which is opened and closed per line), with the trace switched on but
// no trace folder (the lines are formatted, nothing is written), and the same
// kernel calls replayed without any trace. The trace categories are fixed at
// build time: every write of the parameter writer is in the kernel category
// (bit 28), so a build with every category on writes the same lines.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "geometry/BoundingBox3D.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"
#include "standins/xqkernel/XQKernel.h"
#include "qor/kernel/KernelParameterWriter.h"
#include "qor/parameters/Parameters.h"
#include "qor/kernel/TraceLog.h"

namespace {

struct Call {
    int kind;  // 0 int, 1 real, 2 holder
    int number;
    double value;
};

// A kernel that keeps the last value of each number, as a real one would.
std::vector<double> store(512);
std::vector<Call> recorded;
bool recording = false;

void setInt(int, int number, int value) {
    store[static_cast<size_t>(number) % store.size()] = value;
    if (recording) {
        recorded.push_back({0, number, static_cast<double>(value)});
    }
}
void setDouble(int, int number, double value) {
    store[static_cast<size_t>(number) % store.size()] = value;
    if (recording) {
        recorded.push_back({1, number, value});
    }
}
std::vector<XQHolderSection> holder;
void recordHolder(int, const XQHolderSection* sections, int count) {
    holder.assign(sections, sections + count);
    if (recording) {
        recorded.push_back({2, count, 0});
    }
}

KernelParameterWriter::Calls calls() {
    KernelParameterWriter::Calls result;
    result.setParameterInt = setInt;
    result.setParameterDouble = setDouble;
    result.setToolHolder = recordHolder;
    return result;
}

const Parameters& parameterSet() {
    static const Parameters set = [] {
        Parameters result(Strategy::PARALLEL, UNIT_MILLIMETERS);
        result.tool.type = TOOL_BALL_END_MILL;
        result.tool.diameter = 6;
        result.tool.cornerRadius = 3;
        result.tool.shaftSections = {{0, 6}, {20, 6}};
        result.tool.holderSections = {{0, 30}, {40, 30}};
        return result;
    }();
    return set;
}

const BoundingBox3D box(Vector3D(-50, -50, 0), Vector3D(50, 50, 30));

void writeOnce() {
    KernelParameterWriter::Output output;
    KernelParameterWriter(calls(), 0, 24)
        .writeParameters(parameterSet(), 0, box, UNIT_MILLIMETERS, false, output);
    benchmark::DoNotOptimize(output);
}

void setTraceFolder(const std::string& folder) {
    std::u16string wide = fromUTF8(folder);
    std::memset(mastercam::globals().chook_prefix, 0, sizeof mastercam::globals().chook_prefix);
    std::memcpy(mastercam::globals().chook_prefix, wide.data(), wide.size() * sizeof(char16_t));
    mastercam::cur_op()->op_idn = 7;
    resetTraceLog();
}

void BM_SetParametersTraced(benchmark::State& state) {
    mastercam::control::HostScope host;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qor-bench-trace-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setTraceFolder(folder.string() + "/");
    for (auto _ : state) {
        writeOnce();
        state.PauseTiming();
        resetTraceLog();  // keeps the file from growing across iterations
        state.ResumeTiming();
    }
    setTraceFolder("");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SetParametersTraced)->Unit(benchmark::kMicrosecond);

void BM_SetParametersNoTraceFolder(benchmark::State& state) {
    mastercam::control::HostScope host;
    setTraceFolder("");
    for (auto _ : state) {
        writeOnce();
    }
}
BENCHMARK(BM_SetParametersNoTraceFolder)->Unit(benchmark::kMicrosecond);

void BM_SameWritesUntraced(benchmark::State& state) {
    mastercam::control::HostScope host;
    setTraceFolder("");
    recorded.clear();
    recording = true;
    writeOnce();
    recording = false;
    const std::vector<XQHolderSection> holderRecords = holder;
    for (auto _ : state) {
        for (const Call& call : recorded) {
            if (call.kind == 0) {
                setInt(0, call.number, static_cast<int>(call.value));
            } else if (call.kind == 1) {
                setDouble(0, call.number, call.value);
            } else {
                recordHolder(0, holderRecords.data(), call.number);
            }
        }
        benchmark::DoNotOptimize(store.data());
    }
    state.counters["writes"] = static_cast<double>(recorded.size());
}
BENCHMARK(BM_SameWritesUntraced)->Unit(benchmark::kMicrosecond);

}  // namespace

// Stock simulation: cell updates per second on one and on every core beside a
// memset-bound pass over the same grid, output triangles per cell after
// merging, a 1,000 x 1,000 grid cut by 100k moves, a finishing raster into its
// thinned stock, and how soon a stop ends a long run (the worst of 20 stops),
// also on two processors kept busy by other work.

#include <sched.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/os/Processors.h"
#include "standins/xqsimulation/XQSimulation.h"

namespace {

constexpr double kSide = 100;  // mm, a 1,000 x 1,000 grid at 0.1 mm
constexpr double kCell = 0.1;
constexpr double kRadius = 3;

XQSegment line(double x, double y, double z) { return XQSegment{XQ_TYPE_LINE, 0, x, y, z, 0, 0, 0}; }

// A zig-zag over the whole box at `stepover`, each pass cut into `pieces`
// moves, the depth falling slowly from pass to pass and by `slope` along X.
std::vector<XQSegment> raster(double stepover, int pieces, double z, double slope = 0) {
    std::vector<XQSegment> path;
    for (int k = 0; k * stepover <= kSide; ++k) {
        double y = k * stepover;
        for (int p = 0; p <= pieces; ++p) {
            double s = static_cast<double>(p) / pieces;
            double x = k % 2 ? kSide * (1 - s) : kSide * s;
            path.push_back(line(x, y, z - 0.002 * k - slope * x));
        }
    }
    return path;
}

int makeSimulation(int toolType, const std::vector<XQSegment>& path, bool parallel, double heightStep,
                   double surfaceTolerance = 0) {
    int simulation = XQSimulation_createOperation(0);
    double lo[3] = {0, 0, 0}, hi[3] = {kSide, kSide, 20};
    XQSimulation_setStockBox(simulation, lo, hi);
    XQSimulation_setParameterDouble(simulation, XQ_SIMULATION_CELL_SIZE, kCell);
    XQSimulation_setParameterDouble(simulation, XQ_SIMULATION_HEIGHT_STEP, heightStep);
    XQSimulation_setParameterInt(simulation, XQ_SIMULATION_PARALLEL, parallel ? 1 : 0);
    if (surfaceTolerance > 0)
        XQSimulation_setParameterDouble(simulation, XQ_SIMULATION_SURFACE_TOLERANCE, surfaceTolerance);
    int section = XQSimulation_addSection(simulation, nullptr, 0);
    XQSimulationTool tool{toolType, 0, kRadius, 0, 0, 0, {0, 0}};
    XQSimulation_setSectionTool(simulation, section, &tool, kRadius);
    XQSimulationPath record{const_cast<XQSegment*>(path.data()), static_cast<uint32_t>(path.size()), 0, 0, 0};
    XQSimulation_addSectionPath(simulation, section, &record, 0);
    return simulation;
}

// Cells the tool passes over along a path: the swept area over a cell's area.
double sweptCells(const std::vector<XQSegment>& path) {
    double area = 0;
    for (size_t i = 1; i < path.size(); ++i)
        area += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y) * 2 * kRadius +
                3.141592653589793 * kRadius * kRadius;
    return area / (kCell * kCell);
}

// Whole runs (fill, cut, mesh) of a ball raster on one core (0) or all (1).
void BM_CellUpdates(benchmark::State& state) {
    bool parallel = state.range(0) != 0;
    std::vector<XQSegment> path = raster(1.0, 20, 18);
    int simulation = makeSimulation(2, path, parallel, 0);
    for (auto _ : state)
        XQSimulation_process(simulation, 0);
    state.counters["cells/s"] =
        benchmark::Counter(sweptCells(path) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["threads"] = parallel ? platform::processorCount() : 1;
    XQSimulation_deleteOperation(simulation);
}
BENCHMARK(BM_CellUpdates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bound: writing every cell of the same grid once, as often as the raster
// above touches cells.
void BM_MemsetPass(benchmark::State& state) {
    std::vector<float> grid(1000 * 1000);
    double passes = sweptCells(raster(1.0, 20, 18)) / grid.size();
    for (auto _ : state) {
        for (int k = 0; k < static_cast<int>(passes); ++k) {
            std::fill(grid.begin(), grid.end(), static_cast<float>(k));
            benchmark::DoNotOptimize(grid.data());
        }
    }
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(grid.size()) * static_cast<int>(passes) * state.iterations(),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemsetPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// Triangles per cell of the output: flat-mill passes (0) and a ball-mill
// finish down a slope with exact heights (1) and with heights in steps of
// 0.05 mm (2).
void BM_TrianglesPerCell(benchmark::State& state) {
    int kind = static_cast<int>(state.range(0));
    std::vector<XQSegment> path = kind == 0 ? raster(4.0, 1, 15) : raster(0.5, 200, 18, 0.05);
    int simulation = makeSimulation(kind == 0 ? 1 : 2, path, true, kind == 2 ? 0.05 : 0);
    XQTriangles out{};
    for (auto _ : state) {
        XQSimulation_process(simulation, 0);
        XQSimulation_getOutputTriangles(simulation, &out);
    }
    state.counters["triangles/cell"] = out.count / 1e6;
    state.counters["MB"] = out.count * 72.0 / 1e6;
    XQSimulation_deleteOperation(simulation);
}
BENCHMARK(BM_TrianglesPerCell)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,000 x 1,000 cells, 100k short ball moves, every core.
void BM_Grid1000With100kMoves(benchmark::State& state) {
    std::vector<XQSegment> path = raster(0.5, 497, 18, 0.05);
    path.resize(100000);
    int simulation = makeSimulation(2, path, true, 0.05);
    for (auto _ : state)
        XQSimulation_process(simulation, 0);
    state.counters["moves"] = static_cast<double>(path.size());
    XQSimulation_deleteOperation(simulation);
}
BENCHMARK(BM_Grid1000With100kMoves)->Unit(benchmark::kMillisecond)->UseRealTime();

// A ball finishing raster over a wavy part (passes and points 1 mm apart)
// into its 1,000 x 1,000 stock, thinned to 0.02 mm as after machining, on
// one core.
void BM_FinishingIntoItsStock(benchmark::State& state) {
    std::vector<XQSegment> path;
    for (int k = 0; k <= 100; ++k) {
        double y = k;
        for (int p = 0; p <= 100; ++p) {
            double x = k % 2 ? kSide - p : p;
            path.push_back(line(x, y, 15 + 2 * std::sin(x / 9) * std::cos(y / 13)));
        }
    }
    int simulation = makeSimulation(2, path, false, 0, 0.02);
    XQTriangles out{};
    for (auto _ : state) {
        XQSimulation_process(simulation, 0);
        XQSimulation_getOutputTriangles(simulation, &out);
    }
    state.counters["moves"] = static_cast<double>(path.size());
    state.counters["triangles"] = out.count;
    XQSimulation_deleteOperation(simulation);
}
BENCHMARK(BM_FinishingIntoItsStock)->Unit(benchmark::kMillisecond)->UseRealTime();

// From XQSimulation_stop to the Finished status, in the middle of a long run.
void BM_StopLatency(benchmark::State& state) {
    std::vector<XQSegment> path = raster(0.05, 200, 18);
    int simulation = makeSimulation(2, path, true, 0);
    double worst = 0;
    for (auto _ : state) {
        XQSimulation_process(simulation, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        auto start = std::chrono::steady_clock::now();
        XQSimulation_stop(simulation);
        XQSimulationState s{};
        do {
            XQSimulation_getSimulationState(simulation, &s);
        } while (s.status != XQ_SIMULATION_STATUS_FINISHED);
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worst ms"] = worst;
    XQSimulation_deleteOperation(simulation);
}
BENCHMARK(BM_StopLatency)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same stop with the process pinned to two of its processors while two
// threads of other work keep both busy the whole time, as on a loaded
// machine: the simulation starts a band thread per processor it may use, and
// each waits its turn beside the other work. The wait for the end sleeps
// between looks, so as not to be a third busy thread.
void BM_StopLatencyOnTwoBusyProcessors(benchmark::State& state) {
    cpu_set_t own;
    CPU_ZERO(&own);
    if (::sched_getaffinity(0, sizeof own, &own) != 0 || CPU_COUNT(&own) < 2) {
        state.SkipWithError("the process may not use two processors");
        return;
    }
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &own)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    // Threads started from here on inherit the two processors.
    if (::sched_setaffinity(0, sizeof two, &two) != 0) {
        state.SkipWithError("cannot pin the process to two processors");
        return;
    }
    std::atomic<bool> busy{true};
    std::vector<std::thread> otherWork;
    for (int k = 0; k < 2; ++k) {
        otherWork.emplace_back([&busy] {
            volatile uint64_t spin = 0;
            while (busy.load(std::memory_order_relaxed)) {
                spin = spin + 1;
            }
        });
    }
    std::vector<XQSegment> path = raster(0.05, 200, 18);
    int simulation = makeSimulation(2, path, true, 0);
    double worst = 0;
    for (auto _ : state) {
        XQSimulation_process(simulation, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        auto start = std::chrono::steady_clock::now();
        XQSimulation_stop(simulation);
        XQSimulationState s{};
        for (;;) {
            XQSimulation_getSimulationState(simulation, &s);
            if (s.status == XQ_SIMULATION_STATUS_FINISHED) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
    }
    XQSimulation_deleteOperation(simulation);
    busy = false;
    for (std::thread& t : otherWork) {
        t.join();
    }
    ::sched_setaffinity(0, sizeof own, &own);
    state.counters["worst ms"] = worst;
}
BENCHMARK(BM_StopLatencyOnTwoBusyProcessors)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Level machining units of the toolpath kernel on a wavy 100 x 100 mm surface
// of 100k triangles (relief 6 mm), flat cutter of radius 3, tolerance 0.01,
// on one thread and on every processor (the second argument).
//
// HeightMapBuild: the cutter-location grid the three strategies share.
// ZLevel: the loops at levels 0.5 mm apart, pinned and turned into moves.
// Pocket: levels 1 mm apart, each level's region cleared by rings at a 2 mm
// stepover. Adaptive: the same levels, rings grown at a 1 mm load.
// Counters: moves and output bytes (56 per move, the kernel's segment record).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/GridMesh.h"
#include "standins/xqkernel/cam/AreaClearing.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/HeightMap.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/PathBuilder.h"
#include "standins/xqkernel/cam/Regions.h"

namespace {

using namespace xqk::cam;

constexpr double kTolerance = 0.01;

const MeshIndex& wavyIndex() {
    // 2 x 224^2 = 100,352 triangles
    static const MeshIndex index(qorbench::gridMesh(224, 0, 100, qorbench::wavySurface), 3.0);
    return index;
}

const DropCutter& flatCutter() {
    static DropCutter cutter(wavyIndex(), {3, 0, 0, 0});
    return cutter;
}

unsigned threadsOf(const benchmark::State& state) {
    return state.range(0) == 0 ? 0 : static_cast<unsigned>(state.range(0));
}

void count(benchmark::State& state, const Toolpath& path) {
    size_t moves = 0;
    for (const Pass& pass : path) {
        moves += pass.moves.size();
    }
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["bytes"] = static_cast<double>(moves * 56);
}

std::vector<double> levelsOf(const HeightMap& map, double step) {
    std::vector<double> levels;
    for (double z = map.getHighest() - step; z > map.getLowest(); z -= step) {
        levels.push_back(z);
    }
    return levels;
}

void HeightMapBuild(benchmark::State& state) {
    setWorkerLimit(threadsOf(state));
    for (auto _ : state) {
        HeightMap map(flatCutter(), kTolerance);
        benchmark::DoNotOptimize(map.getHighest());
    }
    setWorkerLimit(0);
}

void ZLevel(benchmark::State& state) {
    setWorkerLimit(threadsOf(state));
    for (auto _ : state) {
        HeightMap map(flatCutter(), kTolerance);
        std::vector<double> levels = levelsOf(map, 0.5);
        std::vector<std::vector<Ring>> loops(levels.size());
        parallelFor(levels.size(), [&](size_t k) { loops[k] = map.levelLoops(levels[k]); });
        PathBuilder builder(Heights{20, 10, 1, false}, map.getHighest());
        for (size_t k = 0; k < levels.size(); ++k) {
            for (const Ring& loop : loops[k]) {
                builder.approach(Vector3D(loop[0].x, loop[0].y, levels[k]));
                builder.add(kCutting, ringToMoves(loop, 0, levels[k], kTolerance));
            }
        }
        Toolpath path = builder.finish();
        count(state, path);
    }
    setWorkerLimit(0);
}

void clearing(benchmark::State& state, bool adaptive) {
    setWorkerLimit(threadsOf(state));
    for (auto _ : state) {
        HeightMap map(flatCutter(), kTolerance);
        std::vector<double> levels = levelsOf(map, 1);
        std::vector<std::vector<Ring>> regions(levels.size()), rings(levels.size());
        Regions ops(kTolerance);
        parallelFor(levels.size(), [&](size_t k) {
            regions[k] = ops.difference({map.getBox()}, map.levelLoops(levels[k]));
            regions[k] = ops.intersection(regions[k], {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}});
            rings[k] = adaptive ? adaptiveRings(regions[k], 1, kTolerance)
                                : pocketRings(regions[k], 2, kTolerance, true);
        });
        ClearingParameters p;
        p.stepover = adaptive ? 1 : 2;
        p.entry = Entry::kHelix;
        p.rampAngleDegrees = 3;
        p.helixMaxDiameter = 4;
        PathBuilder builder(Heights{20, 10, 1, false}, map.getHighest());
        double zFrom = map.getHighest();
        for (size_t k = 0; k < levels.size(); ++k) {
            clearRegion(builder, p, regions[k], rings[k], levels[k], zFrom);
            zFrom = levels[k];
        }
        Toolpath path = builder.finish();
        count(state, path);
    }
    setWorkerLimit(0);
}

void Pocket(benchmark::State& state) { clearing(state, false); }
void Adaptive(benchmark::State& state) { clearing(state, true); }

}  // namespace

BENCHMARK(HeightMapBuild)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZLevel)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Pocket)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Adaptive)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

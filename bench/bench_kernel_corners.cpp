// Corner work of the toolpath kernel on a 100k-triangle terraced part, beside
// parallel finishing of the same part.
//
// The part: rings of terraces 4 high and 12 wide over [-50, 50]^2 (a grid of
// 100k triangles), whose risers leave concave corners all round. Ball of
// radius 3, tolerance 0.01. DoubleContacts: the chains pencil milling follows;
// Fillets: the rolled ball's surfaces in the corners; Scallop: passes at a
// 3D stepover of 1; ParallelFinishing: stepover 1 along X. Counters give the
// points (or triangles) made.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/GridMesh.h"
#include "standins/xqkernel/cam/DoubleContact.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/Fillets.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/Raster.h"
#include "standins/xqkernel/cam/Scallop.h"

namespace {

using namespace xqk::cam;

double terraces(double x, double y) { return 4 * std::floor(std::hypot(x, y) / 12); }

const MeshIndex& part() {
    // 2 x 224^2 = 100,352 triangles
    static const MeshIndex index(qorbench::gridMesh(224, -50, 100, terraces), 3.0);
    return index;
}

void DoubleContacts(benchmark::State& state) {
    DoubleContactParameters p;
    p.radius = 3;
    p.tolerance = 0.01;
    size_t points = 0;
    for (auto _ : state) {
        auto chains = doubleContactChains(part(), p);
        points = 0;
        for (const auto& chain : chains) {
            points += chain.size();
        }
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(DoubleContacts)->UseRealTime()->Unit(benchmark::kMillisecond);

void Fillets(benchmark::State& state) {
    size_t triangles = 0;
    for (auto _ : state) {
        triangles = filletSurfaces(part(), 3, 0.01).size();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(Fillets)->UseRealTime()->Unit(benchmark::kMillisecond);

void Scallop(benchmark::State& state) {
    DropCutter cutter(part(), {3, 3});
    ScallopParameters p;
    p.stepover = 1;
    p.tolerance = 0.01;
    p.ballRadius = 3;
    p.centreLift = 3;
    size_t points = 0;
    for (auto _ : state) {
        auto passes = scallopPasses(cutter, p);
        points = 0;
        for (const ScallopPass& pass : passes) {
            points += pass.points.size();
        }
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(Scallop)->UseRealTime()->Unit(benchmark::kMillisecond);

void ParallelFinishing(benchmark::State& state) {
    DropCutter cutter(part(), {3, 3});
    RasterParameters p;
    p.tolerance = 0.01;
    p.stepover = 1;
    p.heights = {30, 20, 2, false};
    size_t points = 0;
    for (auto _ : state) {
        Toolpath path = parallelFinishing(cutter, p);
        points = 0;
        for (const Pass& pass : path) {
            points += pass.kind == kCutting ? pass.moves.size() : 0;
        }
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(ParallelFinishing)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

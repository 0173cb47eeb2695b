// Finishing strategies of the toolpath kernel on a 100k-triangle part.
//
// The part: a rippled mound over [-50, 50]^2 (a grid of 100k triangles).
// Radial/<threads> and Spiral/<threads>: ball cutter of radius 3, tolerance
// 0.01, stepover 1, from the middle out to radius 70, dropped onto the part on
// one thread and on every processor, then ordered and linked (one thread);
// counters give the output moves and bytes (56 per move, the size of the
// kernel's segment record). Facing: a stock box 100 x 100 x 10 over the part,
// flat cutter of radius 10, stepover 15, zig-zag, five levels, linked.
// OrderingPieces: the ordering of many short pieces of passes (below).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "bench/GridMesh.h"
#include "platform/os/Processors.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/Facing.h"
#include "standins/xqkernel/cam/Finishing.h"
#include "standins/xqkernel/cam/Linking.h"
#include "standins/xqkernel/cam/MeshIndex.h"

namespace {

using namespace xqk::cam;

constexpr double kRecordBytes = 56;

double mound(double x, double y) {
    double r2 = x * x + y * y;
    return 20 * std::exp(-r2 / 900) + 0.8 * std::sin(x / 3) * std::sin(y / 4);
}

const MeshIndex& part() {
    // 2 x 224^2 = 100,352 triangles
    static const MeshIndex index(qorbench::gridMesh(224, -50, 100, mound), 3.0);
    return index;
}

LinkParameters linking() {
    LinkParameters p;
    p.tolerance = 0.01;
    p.heights.clearance = 50;
    p.heights.retract = 30;
    p.heights.safeDistance = 2;
    p.maxStaydown = 5;
    return p;
}

std::vector<Cut> cutsOf(const std::vector<std::vector<Vector3D>>& runs, bool reversible) {
    std::vector<Cut> cuts;
    for (const auto& run : runs) {
        Pass pass{kCutting, {}};
        for (const Vector3D& p : run) {
            pass.moves.push_back({kLine, p, {}});
        }
        cuts.push_back({{std::move(pass)}, 0, reversible});
    }
    return cuts;
}

void report(benchmark::State& state, const Toolpath& path) {
    double moves = 0;
    for (const Pass& pass : path) {
        moves += static_cast<double>(pass.moves.size());
    }
    state.counters["moves"] = moves;
    state.counters["bytes"] = moves * kRecordBytes;
}

unsigned threadsOf(const benchmark::State& state) {
    return state.range(0) ? static_cast<unsigned>(state.range(0)) : platform::processorCount();
}

void Radial(benchmark::State& state) {
    DropCutter cutter(part(), {3, 3});
    RadialParameters p;
    p.outerRadius = 70;
    p.stepover = 1;
    Toolpath path;
    for (auto _ : state) {
        std::vector<Cut> cuts = cutsOf(radialCuts(cutter, p, threadsOf(state)), true);
        orderCuts(cuts);
        path = linkCuts(cuts, linking(), &cutter);
        benchmark::DoNotOptimize(path.data());
    }
    report(state, path);
}
BENCHMARK(Radial)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

void Spiral(benchmark::State& state) {
    DropCutter cutter(part(), {3, 3});
    SpiralParameters p;
    p.outerRadius = 70;
    p.stepover = 1;
    Toolpath path;
    for (auto _ : state) {
        std::vector<Cut> cuts = cutsOf(spiralCuts(cutter, p, threadsOf(state)), false);
        path = linkCuts(cuts, linking(), &cutter);
        benchmark::DoNotOptimize(path.data());
    }
    report(state, path);
}
BENCHMARK(Spiral)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

void Facing(benchmark::State& state) {
    DropCutter cutter(part(), {10, 0});
    FacingParameters f;
    f.toolRadius = 10;
    f.stepover = 15;
    f.overlapAcross = 2;
    f.overlapAlong = 2;
    std::vector<Ring> stock{{{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}};
    Toolpath path;
    for (auto _ : state) {
        std::vector<Cut> cuts;
        for (int level = 0; level < 5; ++level) {
            for (Cut& cut : cutsOf(facingCuts(stock, f, 30 - 2 * level), false)) {
                cut.group = level;
                cuts.push_back(std::move(cut));
            }
        }
        orderCuts(cuts);
        path = linkCuts(cuts, linking(), &cutter);
        benchmark::DoNotOptimize(path.data());
    }
    report(state, path);
}
BENCHMARK(Facing)->Unit(benchmark::kMillisecond);

// Ordering about 3,700 pieces of passes, as pencil and scallop leave them: 60
// circles about the middle, each cut into 2 mm pieces 0.5 mm apart, every
// other one traced the other way and all listed in a shuffled order, ordered
// nearest first (join distance 0) and walking back to the head of each run
// (join distance 3). Counter: the pieces reached over a gap wider than 1 mm
// (more than the gap within a circle or to the next one).
void OrderingPieces(benchmark::State& state) {
    const double join = static_cast<double>(state.range(0));
    std::vector<std::vector<Vector3D>> pieces;
    for (int ring = 1; ring <= 60; ++ring) {
        const double r = ring * 0.8;
        const int count = static_cast<int>(2 * std::numbers::pi * r / 2.5);
        for (int k = 0; k < count; ++k) {
            double a0 = 2 * std::numbers::pi * k / count;
            double a1 = a0 + 2 * std::numbers::pi / count * 0.8;
            std::vector<Vector3D> piece;
            for (int i = 0; i <= 4; ++i) {
                double a = a0 + (a1 - a0) * i / 4;
                piece.emplace_back(r * std::cos(a), r * std::sin(a), 0);
            }
            if (k % 2 == 1) {
                std::reverse(piece.begin(), piece.end());
            }
            pieces.push_back(std::move(piece));
        }
    }
    std::mt19937 random(7);
    std::shuffle(pieces.begin(), pieces.end(), random);
    std::vector<Cut> cuts;
    for (auto _ : state) {
        cuts = cutsOf(pieces, true);
        orderCuts(cuts, join);
        benchmark::DoNotOptimize(cuts.data());
    }
    double entries = 1;
    for (size_t k = 1; k < cuts.size(); ++k) {
        const Vector3D& from = cuts[k - 1].passes.back().moves.back().end;
        const Vector3D& to = cuts[k].passes.front().moves.front().end;
        entries += std::hypot(to.x - from.x, to.y - from.y) > 1;
    }
    state.counters["pieces"] = static_cast<double>(cuts.size());
    state.counters["entries"] = entries;
}
BENCHMARK(OrderingPieces)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

// Machining units of the toolpath kernel.
//
// DropCutter/<triangles>/<shape>/<threads>/<order>: a ball (shape 0) of
// radius 3, a bull nose (shape 1) of radius 3 and corner 1 or a flat end mill
// (shape 2) of radius 3 over a wavy
// 100 x 100 mm surface of 10k, 100k or 1M triangles, on one thread and on
// every processor, at random points (order 0) or along a raster of 256 rows
// of 256 points (order 1, as a strategy asks); "points/s" is what a 3D
// strategy gets, "points/CPU-s" the points per second of processor time of
// the whole process, which stays fair when other programs share the machine,
// and "CPU-us/point" its inverse. DropCutterOracle is the brute-force
// reference (every triangle, every contact) on the same meshes and cutters.
// MeshIndexBuild: the index of each mesh, handed its triangles as the kernel
// does, with its processor time. MeshIndexBuildOverCorners/<triangles>/<floats>:
// the same over the mesh's corners where they lie, in doubles (0) or in floats
// (1, as the kernel keeps a part read from an STL file), rounded to floats in
// both so that the two indexes are the same.
// ParallelFinishing: the 100k-triangle surface at 0.01 mm tolerance, 1 mm
// stepover, zig-zag; counters give the cutter-location points and output bytes
// (56 per move, the size of the kernel's segment record).
// Pocket2D: a wavy outline of 10k vertices, radius 50 mm, tool radius 3, stepover 2,
// one level; counters give the rings' moves.

#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <memory>
#include <random>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "bench/GridMesh.h"
#include "platform/os/Processors.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/Machining2D.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/Raster.h"

namespace {

using namespace xqk::cam;

// A grid of about `count` triangles over [0, 100]^2.
const std::vector<Triangle>& wavyMesh(int count) {
    static std::vector<std::vector<Triangle>> cache(3);
    int slot = count <= 10000 ? 0 : count <= 100000 ? 1 : 2;
    auto& mesh = cache[slot];
    if (mesh.empty()) {
        mesh = qorbench::gridMesh(static_cast<int>(std::lround(std::sqrt(count / 2.0))), 0, 100,
                                  qorbench::wavySurface);
    }
    return mesh;
}

const MeshIndex& wavyIndex(int count) {
    static std::vector<std::unique_ptr<MeshIndex>> cache(3);
    int slot = count <= 10000 ? 0 : count <= 100000 ? 1 : 2;
    if (!cache[slot]) {
        cache[slot] = std::make_unique<MeshIndex>(wavyMesh(count), 3.0);
    }
    return *cache[slot];
}

// Shape 0: ball of radius 3; 1: bull nose of radius 3, corner 1; 2: flat end mill of radius 3.
Cutter cutterOf(int64_t shape) {
    return shape == 0 ? Cutter{3, 3} : shape == 1 ? Cutter{3, 1} : Cutter{3, 0};
}

// Processor time of the whole process, every thread included.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::vector<std::pair<double, double>> randomPoints(size_t count) {
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> coordinate(0, 100);
    std::vector<std::pair<double, double>> points(count);
    for (auto& p : points) {
        p = {coordinate(random), coordinate(random)};
    }
    return points;
}

// 256 rows of 256 points over the surface, row after row.
std::vector<std::pair<double, double>> rasterPoints() {
    std::vector<std::pair<double, double>> points;
    points.reserve(65536);
    for (int j = 0; j < 256; ++j) {
        for (int i = 0; i < 256; ++i) {
            points.emplace_back(100.0 * (i + 0.5) / 256, 100.0 * (j + 0.5) / 256);
        }
    }
    return points;
}

void DropCutter_(benchmark::State& state) {
    const MeshIndex& index = wavyIndex(static_cast<int>(state.range(0)));
    unsigned threads = state.range(2) ? static_cast<unsigned>(state.range(2)) : platform::processorCount();
    DropCutter cutter(index, cutterOf(state.range(1)));
    const size_t batch = 65536;
    auto points = state.range(3) ? rasterPoints() : randomPoints(batch);
    double cpu = 0;
    for (auto _ : state) {
        double start = processSeconds();
        std::vector<double> sums(threads, 0);
        auto work = [&](unsigned t) {
            for (size_t k = t; k < batch; k += threads) {
                sums[t] += cutter.getTipZ(points[k].first, points[k].second);
            }
        };
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t) {
            pool.emplace_back(work, t);
        }
        work(0);
        for (auto& thread : pool) {
            thread.join();
        }
        benchmark::DoNotOptimize(sums);
        cpu += processSeconds() - start;
    }
    double total = static_cast<double>(batch * state.iterations());
    state.counters["points/s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["points/CPU-s"] = total / cpu;
    state.counters["CPU-us/point"] = 1e6 * cpu / total;
    state.counters["threads"] = threads;
}
BENCHMARK(DropCutter_)
    ->Name("DropCutter")
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1, 2}, {1, 0}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void DropCutterOracle(benchmark::State& state) {
    const auto& mesh = wavyMesh(static_cast<int>(state.range(0)));
    Cutter cutter = cutterOf(state.range(1));
    auto points = randomPoints(64);
    size_t k = 0;
    double cpu = 0;
    for (auto _ : state) {
        double start = processSeconds();
        auto [x, y] = points[k++ % points.size()];
        benchmark::DoNotOptimize(dropCutterBruteForce(mesh, cutter, x, y));
        cpu += processSeconds() - start;
    }
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["points/CPU-s"] = static_cast<double>(state.iterations()) / cpu;
}
BENCHMARK(DropCutterOracle)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

void MeshIndexBuild(benchmark::State& state) {
    const auto& mesh = wavyMesh(static_cast<int>(state.range(0)));
    double cpu = 0;
    for (auto _ : state) {
        // The kernel hands its triangles over to the index: the copy made
        // for that here is not the index's work.
        state.PauseTiming();
        std::vector<Triangle> triangles = mesh;
        state.ResumeTiming();
        double start = processSeconds();
        MeshIndex index(std::move(triangles), 3.0);
        benchmark::DoNotOptimize(index.getCellSize());
        cpu += processSeconds() - start;
    }
    state.counters["CPU-s"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(MeshIndexBuild)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->MinWarmUpTime(1)
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

void MeshIndexBuildOverCorners(benchmark::State& state) {
    const auto& mesh = wavyMesh(static_cast<int>(state.range(0)));
    std::vector<Vector3F> floats;
    floats.reserve(3 * mesh.size());
    for (const Triangle& t : mesh) {
        floats.insert(floats.end(), {Vector3F(t.a), Vector3F(t.b), Vector3F(t.c)});
    }
    std::vector<Vector3D> doubles;
    doubles.reserve(floats.size());
    for (const Vector3F& c : floats) {
        doubles.push_back(c.toVector3D());
    }
    const bool inFloats = state.range(1) != 0;
    double cpu = 0;
    for (auto _ : state) {
        double start = processSeconds();
        MeshIndex index = inFloats ? MeshIndex(std::span<const Vector3F>(floats), {}, 3.0)
                                   : MeshIndex(std::span<const Vector3D>(doubles), {}, 3.0);
        benchmark::DoNotOptimize(index.getCellSize());
        cpu += processSeconds() - start;
    }
    state.counters["CPU-s"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(MeshIndexBuildOverCorners)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->MinWarmUpTime(1)
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

void ParallelFinishing(benchmark::State& state) {
    const MeshIndex& index = wavyIndex(100000);
    DropCutter cutter(index, {3, 3});
    RasterParameters p;
    p.tolerance = 0.01;
    p.stepover = 1;
    p.angleDegrees = 0;
    p.heights = {30, 20, 2, false};
    size_t moves = 0, cutting = 0;
    for (auto _ : state) {
        Toolpath path = parallelFinishing(cutter, p);
        moves = cutting = 0;
        for (const Pass& pass : path) {
            moves += pass.moves.size();
            cutting += pass.kind == kCutting ? pass.moves.size() : 0;
        }
    }
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["cutting points"] = static_cast<double>(cutting);
    state.counters["output bytes"] = static_cast<double>(moves * 56);
}
BENCHMARK(ParallelFinishing)->UseRealTime()->Unit(benchmark::kMillisecond);

void Pocket2D(benchmark::State& state) {
    std::vector<Vector3D> outline;
    const int vertices = 10000;
    for (int k = 0; k <= vertices; ++k) {
        double a = 2 * M_PI * (k % vertices) / vertices;
        double r = 50 + 4 * std::sin(12 * a) + 0.5 * std::sin(97 * a);
        outline.emplace_back(r * std::cos(a), r * std::sin(a), 0);
    }
    Parameters2D p;
    p.toolRadius = 3;
    p.tolerance = 0.01;
    p.stepover = 2;
    p.topZ = 0;
    p.bottomZ = -1;
    p.heights = {20, 10, 1, false};
    size_t moves = 0;
    for (auto _ : state) {
        Toolpath path = pocket2D({outline}, p);
        moves = 0;
        for (const Pass& pass : path) {
            moves += pass.moves.size();
        }
    }
    state.counters["moves"] = static_cast<double>(moves);
}
BENCHMARK(Pocket2D)->Unit(benchmark::kMillisecond);

}  // namespace

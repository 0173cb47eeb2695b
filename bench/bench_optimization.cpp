// Points per second of the toolpath optimisation filter on generated toolpaths,
// with the quality of its output (largest deviation both ways, segment ratio,
// share of arcs) and a digest of its every bit (read it with
// --benchmark_format=json, which prints it whole) as counters; beside it Douglas-Peucker simplification
// (Boost.Geometry) at the same tolerance when Boost is installed.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/ToolpathQuality.h"
#include "geometry/Math.h"
#include "nc/ToolpathStreamOptimizationFilter.h"

#if QOR_HAVE_BOOST_GEOMETRY
#include <boost/geometry.hpp>
#endif

namespace {

constexpr double TOLERANCE = 0.01;

enum Shape { RASTER, SPIRAL, ZIGZAG, SCALLOP };

// About 20,000 points of a kind a finishing or clearing strategy produces.
std::vector<Vector3D> makeToolpath(Shape shape) {
    std::vector<Vector3D> path;
    switch (shape) {
        case RASTER:  // parallel passes in 0.1 steps with rounded ends
            for (int pass = 0; pass < 40; ++pass) {
                double y = pass * 2.0;
                double dir = pass % 2 == 0 ? 1 : -1;
                for (int i = 0; i <= 400; ++i)
                    path.emplace_back(dir > 0 ? i * 0.1 : 40 - i * 0.1, y, -1);
                for (int k = 1; k < 90; ++k) {
                    double a = -Math::getPi() / 2 + k * Math::getPi() / 90;
                    path.emplace_back(dir > 0 ? 40 + std::cos(a) : -std::cos(a), y + 1 + std::sin(a), -1);
                }
            }
            break;
        case SPIRAL:  // Archimedean spiral, one degree per point
            for (int i = 0; i < 20000; ++i) {
                double a = i * Math::getPi() / 180;
                double r = 1 + 0.5 * a / (2 * Math::getPi());
                path.emplace_back(r * std::cos(a), r * std::sin(a), -2);
            }
            break;
        case ZIGZAG:  // short planar zigzag below the minimum arc length
            for (int i = 0; i < 20000; ++i)
                path.emplace_back(i * 0.05, (i % 2) * 0.05, 0);
            break;
        case SCALLOP:  // 3D waves: z changes along every pass
            for (int pass = 0; pass < 20; ++pass)
                for (int i = 0; i <= 1000; ++i) {
                    double x = pass % 2 == 0 ? i * 0.05 : 50 - i * 0.05;
                    path.emplace_back(x, pass * 0.5, std::sin(x * 0.7) * 2 + std::cos(pass * 0.3));
                }
            break;
    }
    return path;
}

// A digest of every bit of the output (FNV-1a folded to 48 bits, which a
// counter holds exactly), to tell one build's output from another's.
double digest(const std::vector<PathSegment>& out) {
    uint64_t hash = 1469598103934665603u;
    auto add = [&hash](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash = (hash ^ bytes[i]) * 1099511628211u;
        }
    };
    for (const PathSegment& s : out) {
        add(&s.isArc, sizeof s.isArc);
        add(&s.type, sizeof s.type);
        for (const Vector3D* v : {&s.start, &s.end, &s.center, &s.normal}) {
            const double xyz[3] = {v->x, v->y, v->z};
            add(xyz, sizeof xyz);
        }
    }
    return static_cast<double>((hash ^ (hash >> 48)) & ((uint64_t{1} << 48) - 1));
}

void setQuality(benchmark::State& state, const std::vector<Vector3D>& path,
                const std::vector<PathSegment>& out) {
    QualityScore score = scoreToolpath(path, out);
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(path.size()) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
    state.counters["deviation/T"] = std::max(score.inputDeviation, score.outputDeviation) / TOLERANCE;
    state.counters["segments"] = score.segmentRatio;
    state.counters["arcs"] = score.arcShare;
    state.counters["breaks"] = score.tangentBreaks;
    state.counters["digest"] = digest(out);
}

void BM_OptimizationFilter(benchmark::State& state) {
    auto path = makeToolpath(static_cast<Shape>(state.range(0)));
    OptimizationParameters parameters;
    parameters.tolerance = TOLERANCE;
    parameters.strategy = state.range(0) == SCALLOP ? 3 : 0;
    std::vector<PathSegment> out;
    for (auto _ : state) {
        SegmentCollector collector(path.front());
        ToolpathStreamOptimizationFilter filter(&collector);
        filter.configure(parameters);
        filter.begin();
        filter.move(path.front(), 0);
        for (size_t i = 1; i < path.size(); ++i)
            filter.move(path[i], 2);
        filter.end();
        out = std::move(collector.segments);
    }
    // The rapid to the start is no part of the comparison.
    if (!out.empty() && out.front().start == out.front().end)
        out.erase(out.begin());
    setQuality(state, path, out);
}
BENCHMARK(BM_OptimizationFilter)->DenseRange(RASTER, SCALLOP)->Unit(benchmark::kMillisecond);

#if QOR_HAVE_BOOST_GEOMETRY
void BM_DouglasPeucker(benchmark::State& state) {
    namespace bg = boost::geometry;
    using Point = bg::model::point<double, 3, bg::cs::cartesian>;
    auto path = makeToolpath(static_cast<Shape>(state.range(0)));
    bg::model::linestring<Point> line;
    for (const Vector3D& p : path)
        line.emplace_back(p.x, p.y, p.z);
    bg::model::linestring<Point> simplified;
    for (auto _ : state) {
        simplified.clear();
        bg::simplify(line, simplified, TOLERANCE);
        benchmark::DoNotOptimize(simplified.data());
    }
    std::vector<PathSegment> out;
    for (size_t i = 1; i < simplified.size(); ++i) {
        Vector3D a(bg::get<0>(simplified[i - 1]), bg::get<1>(simplified[i - 1]),
                   bg::get<2>(simplified[i - 1]));
        Vector3D b(bg::get<0>(simplified[i]), bg::get<1>(simplified[i]), bg::get<2>(simplified[i]));
        out.push_back({false, a, b, Vector3D(), Vector3D(), 2});
    }
    setQuality(state, path, out);
}
BENCHMARK(BM_DouglasPeucker)->DenseRange(RASTER, SCALLOP)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

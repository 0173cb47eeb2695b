// Contour nesting and point-in-contour tests.
//
// OrientByNesting: n contours of 200 lines each (n/2 wavy outer contours on a grid,
// each with a wavy island), in mixed directions; every iteration orients a fresh copy.
// The pair loop weighs n(n-1) pairs; "pairs" counts them per second (most are ruled
// out by the contours' boxes before any containment test runs). OrientByNestingConcentric is the worst
// case, where every test runs in full.
//
// Point-in-contour: a wavy contour of 200 or 10,000 vertices asked for 1024 points
// scattered over its box, through Boundary2D::contains (winding number, arcs aware),
// the even-odd isInside of the polygon operations, Clipper's PointInPolygon on the same
// polygon in integer units of 1e-9 and, when Boost's header is found, Boost.Geometry's
// `within`.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/Boundary2D.h"
#include "geometry/ContourNesting.h"
#include "geometry/Polygon.h"

#include <polyclipping/clipper.hpp>

#ifdef QOR_HAVE_BOOST_GEOMETRY
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#endif

namespace {

constexpr int ENTITIES = 200;
constexpr int QUERIES = 1024;

std::vector<Vector2D> wavyPoints(const Vector2D& center, double radius, bool ccw, int count = ENTITIES) {
    std::vector<Vector2D> points;
    for (int i = 0; i < count; ++i) {
        double a = 2 * M_PI * i / count;
        if (!ccw)
            a = -a;
        double r = radius * (1 + 0.2 * std::sin(7 * a));
        points.push_back(center + Vector2D(r * std::cos(a), r * std::sin(a)));
    }
    return points;
}

Boundary2D toContour(const std::vector<Vector2D>& points) {
    Boundary2D contour;
    for (size_t i = 0; i < points.size(); ++i)
        contour.add(Boundary2D::getLine(points[i], points[(i + 1) % points.size()]));
    return contour;
}

std::vector<Boundary2D> nestedLayout(int n) {
    std::vector<Boundary2D> contours;
    int cells = n / 2;
    int side = static_cast<int>(std::ceil(std::sqrt(cells)));
    for (int k = 0; k < cells; ++k) {
        Vector2D center(10.0 * (k % side), 10.0 * (k / side));
        contours.push_back(toContour(wavyPoints(center, 4, k % 2 == 0)));
        contours.push_back(toContour(wavyPoints(center, 1.5, k % 3 == 0)));
    }
    return contours;
}

std::vector<Vector2D> queryPoints() {
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> coordinate(-5, 5);
    std::vector<Vector2D> points;
    for (int i = 0; i < QUERIES; ++i)
        points.emplace_back(coordinate(random), coordinate(random));
    return points;
}

void BM_OrientByNesting(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    const std::vector<Boundary2D> input = nestedLayout(n);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Boundary2D> contours = input;
        state.ResumeTiming();
        orientByNesting(contours, false);
        benchmark::DoNotOptimize(contours.data());
    }
    state.counters["pairs"] =
        benchmark::Counter(double(n) * (n - 1) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OrientByNesting)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The worst case: n concentric contours, each inside all larger ones, so no pair can be
// ruled out by its box and every test walks all 200 entities.
void BM_OrientByNestingConcentric(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    std::vector<Boundary2D> input;
    for (int k = 0; k < n; ++k)
        input.push_back(toContour(wavyPoints(Vector2D(0, 0), 1000.0 - k, k % 2 == 0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Boundary2D> contours = input;
        state.ResumeTiming();
        orientByNesting(contours, false);
        benchmark::DoNotOptimize(contours.data());
    }
    state.counters["pairs"] =
        benchmark::Counter(double(n) * (n - 1) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OrientByNestingConcentric)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_ContainsPoint(benchmark::State& state) {
    Boundary2D contour = toContour(wavyPoints(Vector2D(0, 0), 4, true, static_cast<int>(state.range(0))));
    std::vector<Boundary2D> probes;
    for (const Vector2D& p : queryPoints()) {
        Boundary2D probe;
        probe.add(Boundary2D::getLine(p, p));
        probes.push_back(probe);
    }
    int inside = 0;
    for (auto _ : state) {
        for (const Boundary2D& probe : probes)
            inside += contour.contains(probe);
    }
    benchmark::DoNotOptimize(inside);
    state.SetItemsProcessed(state.iterations() * QUERIES);
    state.counters["insideShare"] = double(inside) / (double(state.iterations()) * QUERIES);
}
BENCHMARK(BM_ContainsPoint)->Arg(ENTITIES)->Arg(10000);

void BM_IsInsidePolygon(benchmark::State& state) {
    std::vector<Vector2D> polygon = wavyPoints(Vector2D(0, 0), 4, true, static_cast<int>(state.range(0)));
    std::vector<Vector2D> points = queryPoints();
    int inside = 0;
    for (auto _ : state) {
        for (const Vector2D& p : points)
            inside += isInside(p, polygon.data(), static_cast<int>(polygon.size()));
    }
    benchmark::DoNotOptimize(inside);
    state.SetItemsProcessed(state.iterations() * QUERIES);
    state.counters["insideShare"] = double(inside) / (double(state.iterations()) * QUERIES);
}
BENCHMARK(BM_IsInsidePolygon)->Arg(ENTITIES)->Arg(10000);

void BM_ClipperPointInPolygon(benchmark::State& state) {
    constexpr double UNITS = 1e9;
    auto toInt = [](const Vector2D& p) {
        return ClipperLib::IntPoint(std::llround(p.x * UNITS), std::llround(p.y * UNITS));
    };
    ClipperLib::Path polygon;
    for (const Vector2D& p : wavyPoints(Vector2D(0, 0), 4, true, static_cast<int>(state.range(0))))
        polygon.push_back(toInt(p));
    std::vector<ClipperLib::IntPoint> points;
    for (const Vector2D& p : queryPoints())
        points.push_back(toInt(p));
    int inside = 0;
    for (auto _ : state) {
        for (const ClipperLib::IntPoint& p : points)
            inside += ClipperLib::PointInPolygon(p, polygon) != 0;
    }
    benchmark::DoNotOptimize(inside);
    state.SetItemsProcessed(state.iterations() * QUERIES);
    state.counters["insideShare"] = double(inside) / (double(state.iterations()) * QUERIES);
}
BENCHMARK(BM_ClipperPointInPolygon)->Arg(ENTITIES)->Arg(10000);

#ifdef QOR_HAVE_BOOST_GEOMETRY
void BM_BoostWithin(benchmark::State& state) {
    namespace bg = boost::geometry;
    using Point = bg::model::d2::point_xy<double>;
    bg::model::polygon<Point> polygon;
    // Boost's default order is clockwise.
    for (const Vector2D& p : wavyPoints(Vector2D(0, 0), 4, false, static_cast<int>(state.range(0))))
        bg::append(polygon.outer(), Point(p.x, p.y));
    bg::correct(polygon);
    std::vector<Point> points;
    for (const Vector2D& p : queryPoints())
        points.emplace_back(p.x, p.y);
    int inside = 0;
    for (auto _ : state) {
        for (const Point& p : points)
            inside += bg::within(p, polygon);
    }
    benchmark::DoNotOptimize(inside);
    state.SetItemsProcessed(state.iterations() * QUERIES);
    state.counters["insideShare"] = double(inside) / (double(state.iterations()) * QUERIES);
}
BENCHMARK(BM_BoostWithin)->Arg(ENTITIES)->Arg(10000);
#endif

}  // namespace

// Chain conversion of a curve into points: points per second at tolerances
// 1e-2 to 1e-5 for a cubic NURBS wave, and the counters beside it: how many
// points the conversion makes, how many uniform parameter steps reach the
// same chordal deviation, and their ratio (aim: no more than 2).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "qor/mastercam/ChainManager.h"
#include "qor/mastercam/Entity.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationSnapshot.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/preparation/ChainListener.h"
#include "standins/mastercam/GeometryControl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Records.h"

namespace control = mastercam::control;

namespace {

// A wave of 40 control points with varying height, so that the curvature varies along it.
mastercam::DB_LIST_ENT* addWave() {
    std::vector<control::Xyz> points;
    for (int i = 0; i < 40; ++i) {
        points.push_back({double(i), (i % 2 == 0 ? 1.0 : -1.0) * (1 + (i % 7)), 0});
    }
    std::vector<double> knots(4, 0.0);
    for (int i = 1; i <= 36; ++i) {
        knots.push_back(i);
    }
    knots.insert(knots.end(), 4, 37.0);
    return control::addNurbs(3, points, knots);
}

// The largest distance of the curve's parameter midpoint from the chord, over n uniform steps.
double uniformDeviation(mastercam::Entity& curve, size_t steps) {
    const double a = curve.getStartParameter();
    const double b = curve.getEndParameter();
    double worst = 0;
    Vector3D p = curve.getPosition(a);
    for (size_t i = 1; i <= steps; ++i) {
        const double u = a + (b - a) * double(i - 1) / double(steps);
        const double v = a + (b - a) * double(i) / double(steps);
        const Vector3D q = curve.getPosition(v);
        const Vector3D m = curve.getPosition((u + v) / 2);
        const Vector3D chord = q - p;
        const double length = chord.getLength();
        const double distance = length > 0 ? chord.cross(m - p).getLength() / length : (m - p).getLength();
        worst = std::max(worst, distance);
        p = q;
    }
    return worst;
}

// The fewest uniform steps whose deviation is within the tolerance.
size_t uniformSteps(mastercam::Entity& curve, double tolerance) {
    size_t low = 1;
    size_t high = 2;
    while (uniformDeviation(curve, high) > tolerance) {
        low = high;
        high *= 2;
    }
    while (low + 1 < high) {
        const size_t middle = (low + high) / 2;
        (uniformDeviation(curve, middle) > tolerance ? low : high) = middle;
    }
    return high;
}

void BM_ChainLinearisation(benchmark::State& state) {
    const double tolerance = std::pow(10.0, -double(state.range(0)));
    control::HostScope host;
    mastercam::operation record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    const int32_t opId = control::addOperation(record);
    mastercam::DB_LIST_ENT* wave = addWave();
    Regenerate regeneration{OperationSnapshot(mastercam::Operation(static_cast<uint32_t>(opId)))};
    mastercam::ChainManager::Chain chain;
    chain.closed = true;

    size_t points = 0;
    for (auto _ : state) {
        ChainListener listener(&regeneration, tolerance);
        listener.onChain(chain);
        mastercam::Entity entity(wave);
        listener.onEntity(false, entity);
        points = listener.points.size();
        benchmark::DoNotOptimize(listener.points.data());
    }
    mastercam::Entity entity(wave);
    const size_t uniform = uniformSteps(entity, tolerance) + 1;
    state.SetItemsProcessed(state.iterations() * int64_t(points));
    state.counters["points"] = double(points);
    state.counters["uniform_points"] = double(uniform);
    state.counters["ratio"] = double(points) / double(uniform);
}
BENCHMARK(BM_ChainLinearisation)->DenseRange(2, 5)->Unit(benchmark::kMicrosecond);

}  // namespace

// Circle fits per second through LMFit beside a direct lmdif call with the same
// settings and preallocated work arrays, for 8, 32 and 128 points. The counter
// "allocations" is the number of heap allocations per fit after the warm-up fit;
// it must be 0 for LMFit.

#include <benchmark/benchmark.h>
#include <cminpack.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "geometry/LMFit.h"
#include "geometry/Vector2D.h"

namespace {
std::atomic<long> allocationCount{0};
}

// Counting replacements of the global allocation functions. GCC mistakes the
// free() in the replaced delete for a mismatch with the replaced new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

double circleResidual(const Vector2D& point, const double* p) {
    return std::hypot(point.x - p[0], point.y - p[1]) - p[2];
}

class CircleModel final : public LMFit {
public:
    void evaluate(double* residuals, const double* p, unsigned count, const void* data) override {
        const auto* points = static_cast<const Vector2D*>(data);
        for (unsigned i = 0; i < count; ++i)
            residuals[i] = circleResidual(points[i], p);
    }
};

// Points on an arc of radius 7 about (-3, 4), slightly off the circle as a
// toolpath's points are.
std::vector<Vector2D> arcPoints(int count) {
    std::vector<Vector2D> points;
    for (int i = 0; i < count; ++i) {
        double a = 1.5 * i / count;
        double r = 7 + 1e-4 * std::sin(17.0 * i);
        points.push_back(Vector2D(-3 + r * std::cos(a), 4 + r * std::sin(a)));
    }
    return points;
}

const double START[3] = {-2.5, 3.6, 6.5};
const double TOLERANCE = 5e-4;

void BM_LMFitCircle(benchmark::State& state) {
    std::vector<Vector2D> points = arcPoints(static_cast<int>(state.range(0)));
    unsigned count = static_cast<unsigned>(points.size());
    CircleModel model;
    double p[3] = {START[0], START[1], START[2]};
    model.fit(p, count, points.data(), TOLERANCE);  // warm-up: the working storage grows once
    long before = allocationCount.load();
    long evaluations = 0;
    for (auto _ : state) {
        p[0] = START[0];
        p[1] = START[1];
        p[2] = START[2];
        evaluations += model.fit(p, count, points.data(), TOLERANCE);
        benchmark::DoNotOptimize(p);
    }
    long allocations = allocationCount.load() - before;
    double fits = static_cast<double>(state.iterations());
    state.counters["allocations"] = allocations / fits;
    state.counters["evaluations"] = evaluations / fits;
    state.counters["fits"] = benchmark::Counter(fits, benchmark::Counter::kIsRate);
    if (allocations != 0)
        state.SkipWithError("LMFit allocated after the warm-up fit");
}

struct DirectState {
    const Vector2D* points;
};

int directResiduals(void* data, int m, int, const double* x, double* fvec, int) {
    const Vector2D* points = static_cast<DirectState*>(data)->points;
    for (int i = 0; i < m; ++i)
        fvec[i] = circleResidual(points[i], x);
    return 0;
}

void BM_DirectLmdifCircle(benchmark::State& state) {
    std::vector<Vector2D> points = arcPoints(static_cast<int>(state.range(0)));
    const int m = static_cast<int>(points.size());
    const int n = 3;
    std::vector<double> fvec(m), fjac(m * n), diag(n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(m);
    std::vector<int> ipvt(n);
    DirectState data{points.data()};
    long before = allocationCount.load();
    long evaluations = 0;
    for (auto _ : state) {
        double p[3] = {START[0], START[1], START[2]};
        int nfev = 0;
        lmdif(directResiduals, &data, m, n, p, fvec.data(), TOLERANCE, TOLERANCE, TOLERANCE, 20 * (n + 1),
              6.661338147750939e-15, diag.data(), 1, 100, 0, &nfev, fjac.data(), m, ipvt.data(), qtf.data(),
              wa1.data(), wa2.data(), wa3.data(), wa4.data());
        evaluations += nfev;
        benchmark::DoNotOptimize(p);
    }
    long allocations = allocationCount.load() - before;
    double fits = static_cast<double>(state.iterations());
    state.counters["allocations"] = allocations / fits;
    state.counters["evaluations"] = evaluations / fits;
    state.counters["fits"] = benchmark::Counter(fits, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_LMFitCircle)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_DirectLmdifCircle)->Arg(8)->Arg(32)->Arg(128);

#include "geometry/LMFit.h"

#include <cminpack.h>

#include <climits>
#include <cstddef>

namespace {
struct FitState {
    LMFit* model;
    const void* data;
};
}  // namespace

void LMFit::evaluate(double*, const double*, unsigned, const void*) {}

int LMFit::callback(void* state, int m, int, const double* x, double* residuals, int) {
    auto* s = static_cast<FitState*>(state);
    s->model->evaluate(residuals, x, static_cast<unsigned>(m), s->data);
    return 0;  // never asks the minimiser to stop
}

int32_t LMFit::fit(double* parameters, unsigned count, const void* data, double tolerance) {
    // The minimiser counts in int; a larger data set is as unusable as too small a one.
    if (count > static_cast<unsigned>(INT_MAX))
        return 0;
    const int m = static_cast<int>(count);
    const int n = parameterCount;
    const size_t columns = n > 0 ? static_cast<size_t>(n) : 0;

    // resize() keeps the capacity, so fits of sizes already seen do not allocate.
    residuals_.resize(count);
    jacobian_.resize(static_cast<size_t>(count) * columns);
    diagonal_.resize(columns);
    transformedResiduals_.resize(columns);
    work1_.resize(columns);
    work2_.resize(columns);
    work3_.resize(columns);
    work4_.resize(count);
    pivots_.resize(columns);

    const int maximumEvaluations = 20 * (n + 1);
    const double differenceStep = 6.661338147750939e-15;  // 30 times the machine epsilon
    const double stepBound = 100;
    const int scaleByColumnNorms = 1;
    FitState state{this, data};
    int evaluations = 0;
    lmdif(&LMFit::callback, &state, m, n, parameters, residuals_.data(), tolerance, tolerance, tolerance,
          maximumEvaluations, differenceStep, diagonal_.data(), scaleByColumnNorms, stepBound, 0,
          &evaluations, jacobian_.data(), m > 0 ? m : 1, pivots_.data(), transformedResiduals_.data(),
          work1_.data(), work2_.data(), work3_.data(), work4_.data());
    return evaluations;
}

/*
 * Computes the residuals of the circle fits: each evaluate() fills the array through
 * circleResiduals, and the held variants then scale the first, the last or both entries.
 */
#include "nc/CircleFitModels.h"

#include <cmath>

#include "geometry/Vector2D.h"

// circleResiduals casts the untyped data pointer to Vector2D, which fits packed doubles only while
// a point is exactly two of them.
static_assert(sizeof(Vector2D) == 2 * sizeof(double), "fit data are packed pairs of doubles");

namespace {

// Weight that holds a point on the fitted circle.
constexpr double HOLD_WEIGHT = 100.0;

// Centre (1, 2), radius 4 and point (4, 6) give sqrt(9 + 16) - 4 = 1; with a positive radius, a
// point inside the circle gives a negative residual.
void circleResiduals(double* residuals, const double* parameters, unsigned count, const void* data) {
    const auto* points = static_cast<const Vector2D*>(data);
    const double a = parameters[0];
    const double b = parameters[1];
    const double r = parameters[2];
    for (unsigned i = 0; i < count; ++i) {
        double du = points[i].x - a;
        double dv = points[i].y - b;
        residuals[i] = std::sqrt(du * du + dv * dv) - r;
    }
}

}  // namespace

void LMFitCircle::evaluate(double* residuals, const double* parameters, unsigned count, const void* data) {
    circleResiduals(residuals, parameters, count, data);
}

void LMFitCircleFixedStart::evaluate(double* residuals, const double* parameters, unsigned count,
                                     const void* data) {
    circleResiduals(residuals, parameters, count, data);
    if (count > 0)
        residuals[0] *= HOLD_WEIGHT;
}

void LMFitCircleFixedEnd::evaluate(double* residuals, const double* parameters, unsigned count,
                                   const void* data) {
    circleResiduals(residuals, parameters, count, data);
    // With no points, count - 1 would wrap around as an unsigned value, so the scaling is skipped.
    if (count > 0)
        residuals[count - 1] *= HOLD_WEIGHT;
}

void LMFitCircleFixed::evaluate(double* residuals, const double* parameters, unsigned count,
                                const void* data) {
    circleResiduals(residuals, parameters, count, data);
    if (count > 0) {
        residuals[0] *= HOLD_WEIGHT;
        residuals[count - 1] *= HOLD_WEIGHT;
    }
}

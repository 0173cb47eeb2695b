#pragma once
// Least-squares circle models for the arc fitting of the toolpath optimisation.
// Parameters: centre u, centre v, radius. Data: `count` Vector2D points in the
// plane of the fit. The residual of a point is its distance from the centre
// minus the radius; the held variants weight the first and/or last residual by
// 100, which pulls the circle through those points without a hard constraint.
// The sign of the radius is not constrained.

#include "geometry/LMFit.h"

class LMFitCircle final : public LMFit {
public:
    void evaluate(double* residuals, const double* parameters, unsigned count, const void* data) override;
};

// The first point is held.
class LMFitCircleFixedStart final : public LMFit {
public:
    void evaluate(double* residuals, const double* parameters, unsigned count, const void* data) override;
};

// The last point is held.
class LMFitCircleFixedEnd final : public LMFit {
public:
    void evaluate(double* residuals, const double* parameters, unsigned count, const void* data) override;
};

// Both ends are held; a single point is weighted twice.
class LMFitCircleFixed final : public LMFit {
public:
    void evaluate(double* residuals, const double* parameters, unsigned count, const void* data) override;
};

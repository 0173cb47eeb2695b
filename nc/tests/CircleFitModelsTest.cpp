/*
 * Checks the circle fit models in two ways: the residuals they compute for given parameters, and a
 * complete fit on noisy points. A residual is the distance to the centre minus the radius, and a
 * model that holds an end weights that end's residual by 100.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Vector2D.h"
#include "nc/CircleFitModels.h"

namespace {

struct Weights {
    double first;
    double last;
};

template <class Model>
void expectResiduals(const Vector2D* points, unsigned n, const double* parameters, Weights weights) {
    Model model;
    // The 7s are markers: entries from n on must keep them, which shows that evaluate writes no
    // more than n residuals.
    double residuals[4] = {7, 7, 7, 7};
    model.evaluate(residuals, parameters, n, points);
    for (unsigned i = 0; i < n; ++i) {
        double plain = std::hypot(points[i].x - parameters[0], points[i].y - parameters[1]) - parameters[2];
        // With a single point both factors apply, since it is first and last at once: 100 * 100 =
        // 10000.
        double weight = (i == 0 ? weights.first : 1) * (i == n - 1 ? weights.last : 1);
        EXPECT_NEAR(residuals[i], plain * weight, 1e-9) << "point " << i;
    }
    for (unsigned i = n; i < 4; ++i)
        EXPECT_EQ(residuals[i], 7) << "written past the points";
}

template <class Model>
void expectAll(const Vector2D* points, unsigned n, const double* parameters, Weights weights) {
    SCOPED_TRACE(n);
    expectResiduals<Model>(points, n, parameters, weights);
}

}  // namespace

TEST(CircleFitModelsTest, ResidualsAndEndWeights) {
    // Off the circle, on it, at the centre.
    const Vector2D points[3] = {Vector2D(4, 1), Vector2D(1, 3), Vector2D(1, 1)};
    // Centre (1, 1) and radius 2 give the points the plain residuals 1, 0 and -2.
    const double parameters[3] = {1, 1, 2};
    for (unsigned n : {0u, 1u, 2u, 3u}) {
        expectAll<LMFitCircle>(points, n, parameters, {1, 1});
        expectAll<LMFitCircleFixedStart>(points, n, parameters, {100, 1});
        expectAll<LMFitCircleFixedEnd>(points, n, parameters, {1, 100});
        expectAll<LMFitCircleFixed>(points, n, parameters, {100, 100});
    }
}

TEST(CircleFitModelsTest, SinglePointHeldTwiceAndCentreAndNegativeRadius) {
    const Vector2D centre(1, 1);
    double residual = 0;
    const double parameters[3] = {1, 1, 2};
    LMFitCircleFixed fixed;
    fixed.evaluate(&residual, parameters, 1, &centre);
    EXPECT_DOUBLE_EQ(residual, -2 * 10000.0);

    const Vector2D point(4, 1);
    const double negative[3] = {1, 1, -2};
    LMFitCircle plain;
    plain.evaluate(&residual, negative, 1, &point);
    // The radius is used with its sign: 3 - (-2) = 5.
    EXPECT_DOUBLE_EQ(residual, 5);
}

TEST(CircleFitModelsTest, FitPassesThroughHeldStart) {
    // Noisy points of a circle about (3, -2) with radius 5; the start is held.
    Vector2D points[12];
    for (int i = 0; i < 12; ++i) {
        double a = 0.2 * i;
        double noise = i % 2 == 0 ? 0.01 : -0.01;
        // The start gets no noise and lies on the true circle.
        points[i] = Vector2D(3 + (5 + (i == 0 ? 0 : noise)) * std::cos(a),
                             -2 + (5 + (i == 0 ? 0 : noise)) * std::sin(a));
    }
    double parameters[3] = {2.5, -1.5, 4.5};
    LMFitCircleFixedStart model;
    model.fit(parameters, 12, points, 1e-10);
    EXPECT_NEAR(parameters[0], 3, 0.02);
    EXPECT_NEAR(parameters[1], -2, 0.02);
    // Tighter than the 0.02 allowed for the centre, because the weight pulls the circle onto the
    // start.
    EXPECT_NEAR(std::hypot(points[0].x - parameters[0], points[0].y - parameters[1]), parameters[2], 1e-3);
}

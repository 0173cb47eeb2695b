#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/LMFit.h"
#include "geometry/Vector2D.h"

namespace {

// Fits a circle (centre x, centre y, radius) to points; counts its evaluations.
class CircleModel final : public LMFit {
public:
    int calls = 0;

    void evaluate(double* residuals, const double* p, unsigned count, const void* data) override {
        ++calls;
        const auto* points = static_cast<const Vector2D*>(data);
        for (unsigned i = 0; i < count; ++i) {
            residuals[i] = std::hypot(points[i].x - p[0], points[i].y - p[1]) - p[2];
        }
    }
};

// A minimum so flat (residuals p^5) that each step gains only a fifth: the fit
// runs into the evaluation limit long before it converges.
class FlatModel final : public LMFit {
public:
    int calls = 0;

    void evaluate(double* residuals, const double* p, unsigned count, const void*) override {
        ++calls;
        for (unsigned i = 0; i < count; ++i)
            residuals[i] = std::pow(p[i % 3], 5);
    }
};

const Vector2D POINTS[] = {{4, 2}, {1, 5}, {-2, 2}, {1, -1}};

TEST(LMFitTest, ExactStartStopsAfterTheFirstJacobian) {
    CircleModel model;
    EXPECT_EQ(3, model.getParameterCount());
    double p[3] = {1, 2, 3};
    EXPECT_EQ(4, model.fit(p, 4, POINTS, 1e-9));
    EXPECT_EQ(4, model.calls);
    EXPECT_EQ(1, p[0]);
    EXPECT_EQ(2, p[1]);
    EXPECT_EQ(3, p[2]);
}

TEST(LMFitTest, ConvergesFromAPerturbedStart) {
    CircleModel model;
    double p[3] = {1.5, 2.5, 2.5};
    int count = model.fit(p, 4, POINTS, 1e-9);
    EXPECT_NEAR(1, p[0], 1e-6);
    EXPECT_NEAR(2, p[1], 1e-6);
    EXPECT_NEAR(3, p[2], 1e-6);
    EXPECT_EQ(model.calls, count);
    EXPECT_GT(count, 4);
    EXPECT_LE(count, 80 + 3);

    // The object is reused: a second fit of another size gives the same answer.
    std::vector<Vector2D> many;
    for (int i = 0; i < 128; ++i) {
        double a = 0.05 * i;
        many.push_back(Vector2D(-3 + 7 * std::cos(a), 4 + 7 * std::sin(a)));
    }
    double q[3] = {-2, 3, 6};
    model.fit(q, static_cast<unsigned>(many.size()), many.data(), 1e-12);
    EXPECT_NEAR(-3, q[0], 1e-9);
    EXPECT_NEAR(4, q[1], 1e-9);
    EXPECT_NEAR(7, q[2], 1e-9);
    double r[3] = {1.5, 2.5, 2.5};
    model.fit(r, 4, POINTS, 1e-9);
    EXPECT_EQ(p[0], r[0]);
    EXPECT_EQ(p[2], r[2]);
}

TEST(LMFitTest, UnusableInputMakesNoEvaluation) {
    CircleModel model;
    double p[3] = {1.5, 2.5, 2.5};
    EXPECT_EQ(0, model.fit(p, 2, POINTS, 1e-9));  // fewer points than parameters
    EXPECT_EQ(0, model.fit(p, 0, nullptr, 1e-9));
    EXPECT_EQ(0, model.fit(p, 4, POINTS, -1));  // negative tolerance
    EXPECT_EQ(0, model.calls);
    EXPECT_EQ(1.5, p[0]);
    EXPECT_EQ(2.5, p[1]);
    EXPECT_EQ(2.5, p[2]);
}

TEST(LMFitTest, EvaluationLimitEndsTheFit) {
    FlatModel model;
    double p[3] = {1, 2, -3};
    int count = model.fit(p, 10, nullptr, 1e-15);
    EXPECT_EQ(model.calls, count);
    EXPECT_GE(count, 80);
    EXPECT_LE(count, 83);
}

}  // namespace

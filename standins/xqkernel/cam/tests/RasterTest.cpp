#include "standins/xqkernel/cam/Raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/tests/CamTestSupport.h"

namespace xqk::cam {
namespace {

constexpr double kSphere = 10;
constexpr double kBall = 2;
constexpr double kRasterTolerance = 0.01;

// A hemisphere of radius 10 standing on the square plane z = 0, 30 wide.
class HemisphereFinishing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<Triangle> triangles = test::hemisphere(kSphere, 256);
        // The floor as a ring of quads round the dome's foot, out to the square.
        for (int s = 0; s < 256; ++s) {
            double a0 = 2 * M_PI * s / 256, a1 = 2 * M_PI * (s + 1) / 256;
            auto square = [](double a) {
                double c = std::cos(a), s = std::sin(a);
                double scale = 15 / std::max(std::fabs(c), std::fabs(s));
                return Vector3D(c * scale, s * scale, 0);
            };
            test::addQuad(triangles, Vector3D(kSphere * std::cos(a0), kSphere * std::sin(a0), 0), square(a0),
                          square(a1), Vector3D(kSphere * std::cos(a1), kSphere * std::sin(a1), 0));
        }
        mesh_ = new MeshIndex(std::move(triangles), kBall);
        sag_ = kSphere * (1 - std::cos(M_PI / 256)) * 2;
    }
    static void TearDownTestSuite() { delete mesh_; }

    static RasterParameters parameters() {
        RasterParameters p;
        p.tolerance = kRasterTolerance;
        p.stepover = 1.5;
        p.angleDegrees = 30;
        p.heights = {40, 20, 2, false};
        return p;
    }

    static MeshIndex* mesh_;
    static double sag_;
};

MeshIndex* HemisphereFinishing::mesh_ = nullptr;
double HemisphereFinishing::sag_ = 0;

TEST_F(HemisphereFinishing, PointsLieOnTheOffsetSurfaceAndLinesAtTheStepover) {
    DropCutter cutter(*mesh_, {kBall, kBall});
    RasterParameters p = parameters();
    Toolpath path = parallelFinishing(cutter, p);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front().kind, kRapid);
    EXPECT_EQ(path.back().kind, kRapid);
    EXPECT_NEAR(path.back().moves.back().end.z, 40, 1e-12);
    std::set<long> lines;
    double angle = 30 * M_PI / 180;
    size_t cutting = 0;
    double v0 = 1e300;
    test::walk(path, 0.05, [&](const Vector3D& point, int kind) {
        if (kind != kCutting) {
            return;
        }
        ++cutting;
        if (std::max(std::fabs(point.x), std::fabs(point.y)) > 15 - kBall) {
            return;  // rolling off the plate's edge, below the plane
        }
        // Between points too (the walk steps along each line): within the
        // tolerance (plus the facets' own sag) of the offset dome or the floor,
        // measured along their normals, and inside neither.
        double toCentre = Vector3D(point.x, point.y, point.z + kBall).getLength() - (kSphere + kBall);
        EXPECT_GE(toCentre, -kRasterTolerance - sag_) << point.x << ", " << point.y;
        EXPECT_GE(point.z, -kRasterTolerance) << point.x << ", " << point.y;
        EXPECT_LE(std::min(std::fabs(toCentre), std::fabs(point.z)), kRasterTolerance + sag_)
            << point.x << ", " << point.y;
        double v = -point.x * std::sin(angle) + point.y * std::cos(angle);
        v0 = std::min(v0, v);
        lines.insert(std::lround(v * 1000));
    });
    EXPECT_GT(cutting, 1000u);
    // Every line sits a whole number of stepovers from the first, but the last.
    std::vector<long> values(lines.begin(), lines.end());
    for (size_t k = 0; k + 1 < values.size(); ++k) {
        double steps = (values[k] / 1000.0 - v0) / p.stepover;
        EXPECT_NEAR(steps, std::round(steps), 1e-3);
    }
}

TEST_F(HemisphereFinishing, BoundariesAndDepthLimitsClip) {
    DropCutter cutter(*mesh_, {kBall, kBall});
    RasterParameters p = parameters();
    p.boundaries = {{{-6, -6, 0}, {6, -6, 0}, {6, 6, 0}, {-6, 6, 0}}};
    p.boundaryOffset = 1;  // grows the square to 7 each side
    p.depthLimits = true;
    p.topZ = 9;
    p.bottomZ = 4;
    p.direction = RasterDirection::kForward;
    p.leadInRadius = 1;
    Toolpath path = parallelFinishing(cutter, p);
    ASSERT_FALSE(path.empty());
    bool sawLeadIn = false;
    test::walk(path, 0.05, [&](const Vector3D& point, int kind) {
        sawLeadIn = sawLeadIn || kind == kLeadIn;
        if (kind != kCutting) {
            return;
        }
        EXPECT_LE(std::max(std::fabs(point.x), std::fabs(point.y)), 7 + kRasterTolerance);
        EXPECT_LE(point.z, 9 + 1e-9);
        EXPECT_GE(point.z, 4 - 1e-9);
        double toCentre = Vector3D(point.x, point.y, point.z + kBall).getLength() - (kSphere + kBall);
        EXPECT_NEAR(toCentre, 0, kRasterTolerance + sag_);
    });
    EXPECT_TRUE(sawLeadIn);
    // One way: every cutting pass runs the same way along the lines.
    for (const Pass& pass : path) {
        if (pass.kind == kCutting && pass.moves.size() > 1) {
            Vector3D d = pass.moves.back().end - pass.moves.front().end;
            EXPECT_GT(d.x * std::cos(M_PI / 6) + d.y * std::sin(M_PI / 6), 0);
        }
    }
}

TEST_F(HemisphereFinishing, RoughingCutsLevelsAboveTheSurface) {
    DropCutter cutter(*mesh_, {kBall, kBall, 0.5, 0.5});
    RasterParameters p = parameters();
    p.stepover = 2;
    p.stepdown = 3;
    p.entry = RasterEntry::kRamp;
    p.rampAngleDegrees = 10;
    p.depthLimits = true;  // the stock's floor; off the plate the tool could go lower
    p.topZ = 100;
    p.bottomZ = 0.5;
    Toolpath path = parallelRoughing(cutter, p);
    std::set<long> levels;
    bool sawRamp = false;
    test::walk(path, 0.1, [&](const Vector3D& point, int kind) {
        sawRamp = sawRamp || kind == kRamp;
        if (kind == kCutting || kind == kTransition) {
            levels.insert(std::lround(point.z * 1000));
            if (std::max(std::fabs(point.x), std::fabs(point.y)) > 15 - kBall) {
                return;
            }
            // Stock of 0.5 all round: the offset dome and floor, less the tolerance.
            double rho = std::hypot(point.x, point.y), reach = kSphere + kBall + 0.5;
            double surface = rho < reach ? std::max(0.5, std::sqrt(reach * reach - rho * rho) - kBall) : 0.5;
            EXPECT_GE(point.z, surface - kRasterTolerance - sag_) << point.x << ", " << point.y;
        }
    });
    EXPECT_TRUE(sawRamp);
    // Levels 3 apart from the top (10.5 less the raster's miss of the pole) down to the floor at 0.5.
    std::vector<long> found(levels.begin(), levels.end());
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], 500);
    EXPECT_EQ(found[2] - found[1], 3000);
    EXPECT_EQ(found[3] - found[2], 3000);
    EXPECT_NEAR(found[3], 7500, 15);
}

TEST_F(HemisphereFinishing, StopAndBadParameters) {
    DropCutter cutter(*mesh_, {kBall, kBall});
    EXPECT_TRUE(parallelFinishing(cutter, parameters(), [] { return true; }).empty());
    RasterParameters p = parameters();
    p.stepover = 0;
    EXPECT_THROW(parallelFinishing(cutter, p), std::invalid_argument);
    p = parameters();
    p.tolerance = -1;
    EXPECT_THROW(parallelFinishing(cutter, p), std::invalid_argument);
    p = parameters();
    EXPECT_THROW(parallelRoughing(cutter, p), std::invalid_argument);  // no stepdown
}

}  // namespace
}  // namespace xqk::cam

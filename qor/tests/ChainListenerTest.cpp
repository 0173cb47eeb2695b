/*
 * Checks how ChainListener turns chain geometry into model points and tool-plane lines. Each test
 * builds a Regenerate from a snapshot of the fixture's operation and hands it to a listener, then
 * either feeds points to addPoint or announces a chain with onChain and passes one curve to
 * onEntity. The results are read straight from the listener's fields: points keeps model
 * coordinates, while contour and previousPoint are in the tool plane.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Exception.h"
#include "qor/mastercam/Entity.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/preparation/ChainListener.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/GeometryControl.h"

namespace control = mastercam::control;

namespace {

// An operation whose tool plane is the top view moved to (10, 0, 0).
class ChainListenerTest : public HostOperationTest {
protected:
    void SetUp() override {
        startWith([](mastercam::operation& record) {
            record.tool_plane.set = 1;
            const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            std::copy(identity, identity + 9, record.tool_plane.m);
            // Only x is moved and the axes stay as they are, so model (10, 5, 3) reads (0, 5) in
            // the plane and heights do not change.
            record.tool_plane.origin[0] = 10;
        });
    }
};

}  // namespace

TEST_F(ChainListenerTest, PointsBecomeToolPlaneLinesFromTheSecondOn) {
    Regenerate regeneration{OperationSnapshot(operation())};
    ChainListener listener(&regeneration, 0.01);
    // The square of the given tolerance is kept as well: 0.01 * 0.01 = 0.0001.
    EXPECT_DOUBLE_EQ(listener.toleranceSquared, 0.0001);

    listener.addPoint(Vector3D(10, 5, 3));
    EXPECT_TRUE(listener.contour.entities.empty());  // the first point makes no line
    EXPECT_DOUBLE_EQ(listener.maximumZ, 3);
    EXPECT_EQ(listener.previousPoint, Vector2D(0, 5));

    listener.addPoint(Vector3D(12, 7, 1));
    ASSERT_EQ(listener.contour.entities.size(), 1u);
    const Boundary2D::Entity& line = listener.contour.entities[0];
    EXPECT_TRUE(line.isLine());
    EXPECT_EQ(line.flag, 1u);
    EXPECT_EQ(line.start, Vector2D(0, 5));
    EXPECT_EQ(line.end, Vector2D(2, 7));
    // The second point lies lower, at z 1, so the height of the first one stands.
    EXPECT_DOUBLE_EQ(listener.maximumZ, 3);
    // The model points are kept as given.
    EXPECT_EQ(listener.points, (std::vector<Vector3D>{Vector3D(10, 5, 3), Vector3D(12, 7, 1)}));
}

TEST_F(ChainListenerTest, PointsBelowThePlaneLeaveMaximumZAtZero) {
    Regenerate regeneration{OperationSnapshot(operation())};
    ChainListener listener(&regeneration, 0.01);
    listener.addPoint(Vector3D(0, 0, -1));
    listener.addPoint(Vector3D(1, 0, -2));
    // The maximum begins at zero and not at the first point's height, so -1 and -2 never replace
    // it.
    EXPECT_DOUBLE_EQ(listener.maximumZ, 0);
    EXPECT_THROW(ChainListener(nullptr, 0.01), NullPointerException);
}

// Curves are turned into points from their start to their end; a tolerance of
// zero, below zero or NaN is raised to the geometric epsilon, so the points
// stay finite and their number bounded.
TEST_F(ChainListenerTest, CurvesBecomeFinitePointsForAnyTolerance) {
    struct Curve {
        const char* what;
        mastercam::DB_LIST_ENT* entity;
        Vector3D end;
    };
    const Curve curves[] = {
        {"line", control::addLine({0, 0, 0}, {3, 4, 0}), Vector3D(3, 4, 0)},
        {"arc", control::addArc({0, 0, 0}, 5, 0, M_PI / 2), Vector3D(0, 5, 0)},
        {"spline", control::addSpline(0, 1, {{{{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}}}, 1.0),
         Vector3D(3, 0, 0)},
        {"NURBS", control::addNurbs(2, {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}, {0, 0, 0, 1, 1, 1}),
         Vector3D(2, 0, 0)},
    };
    // 0.01 has to come first: its point count is stored in atTolerance, and the other three are
    // compared with it.
    const double tolerances[] = {0.01, 0, -0.5, std::numeric_limits<double>::quiet_NaN()};
    for (const Curve& curve : curves) {
        ASSERT_NE(curve.entity, nullptr) << curve.what;
        size_t atTolerance = 0;
        for (double tolerance : tolerances) {
            SCOPED_TRACE(std::string(curve.what) + " at tolerance " + std::to_string(tolerance));
            Regenerate regeneration{OperationSnapshot(operation())};
            ChainListener listener(&regeneration, tolerance);
            EXPECT_GE(listener.tolerance, 1e-9);
            mastercam::ChainManager::Chain chain;
            chain.closed = true;
            // The chain is announced before its entity is passed, as in a real walk.
            listener.onChain(chain);
            mastercam::Entity entity(curve.entity);
            ASSERT_TRUE(listener.onEntity(false, entity));
            ASSERT_GE(listener.points.size(), 2u);
            // At the raised tolerance of 1e-9 a curve could ask for a huge number of steps, so the
            // count needs this ceiling.
            EXPECT_LE(listener.points.size(), 1000002u);
            for (const Vector3D& p : listener.points) {
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            }
            // The last point must be the curve's own end, for instance (0, 5, 0) for the quarter
            // arc of radius 5, however the steps were divided.
            EXPECT_NEAR((listener.points.back() - curve.end).getLength(), 0, 1e-9);
            if (tolerance == 0.01) {
                atTolerance = listener.points.size();
            } else {
                EXPECT_GE(listener.points.size(), atTolerance);  // finer, never coarser
            }
        }
    }
}

// An arc whose radius is within the tolerance goes in quarter-turn steps.
TEST_F(ChainListenerTest, SmallArcsGoInQuarterTurns) {
    Regenerate regeneration{OperationSnapshot(operation())};
    ChainListener listener(&regeneration, 0.01);
    mastercam::ChainManager::Chain chain;
    chain.closed = true;
    listener.onChain(chain);
    // The radius of 0.005 is half the tolerance. The sweep is 135 degrees, which steps of at most
    // 90 degrees cover in two, giving the start and two more points.
    mastercam::Entity arc(control::addArc({0, 0, 0}, 0.005, 0, 0.75 * M_PI));
    ASSERT_TRUE(listener.onEntity(false, arc));
    EXPECT_EQ(listener.points.size(), 3u);  // two steps of at most a quarter turn
}

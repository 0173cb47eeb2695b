/*
 * Adds chains to an operation in a simulated Mastercam host, lets ChainManager walk them with a
 * Boundary3DGenerator and checks the polylines that come out. The generator turns lines, arcs,
 * splines and NURBS curves into points within a tolerance; the tests fix the number of points,
 * their order for reversed members, and the limits that end the subdivision. Chains stay on the
 * operation until the test ends, so a later walk also returns the polylines of earlier chains.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Records.h"
#include "qor/mastercam/Boundary3DGenerator.h"
#include "qor/mastercam/ChainManager.h"
#include "qor/mastercam/Entity.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationTable.h"

using mastercam::Boundary3DGenerator;
using mastercam::ChainManager;
using mastercam::DB_LIST_ENT;
namespace control = mastercam::control;

namespace {

class Boundary3DGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        mastercam::operation record;
        // The cast to void* states that overwriting the raw bytes is intended; compilers may warn
        // when memset is given a pointer to a class type.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        opId = control::addOperation(record);
        MasterCam::beginSession();
    }
    void TearDown() override { MasterCam::invalidateSession(); }

    // The polylines of the operation's chains after adding one chain of `members`.
    std::vector<std::vector<Vector3D>> generate(std::vector<control::ChainMember> members, double tolerance,
                                                bool closed = true, bool expected = true) {
        // The chain is added to those already there, and the new generator walks them all. Callers
        // after the newest chain therefore take the last polyline.
        control::addChain(opId, control::makeChain(std::move(members), closed));
        Boundary3DGenerator generator(tolerance);
        // EXPECT_EQ and not ASSERT_EQ, because ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(ChainManager(static_cast<uint32_t>(opId)).traverse(&generator), expected);
        // Copied out because the generator ends with this function.
        return {generator.getPolylines().begin(), generator.getPolylines().end()};
    }

    // Points of a new closed chain of one member (the operation's last polyline).
    size_t pointCount(DB_LIST_ENT* member, double tolerance) {
        auto polylines = generate({{member}}, tolerance);
        return polylines.empty() ? 0 : polylines.back().size();
    }

    control::HostScope host;
    int32_t opId = 0;
};

}  // namespace

TEST_F(Boundary3DGeneratorTest, ArcStepCounts) {
    struct Case {
        const char* name;
        double radius;
        double sweep;
        double tolerance;
        size_t points;
    };
    // The largest angle whose chord stays within 0.01 of the circle, about 0.0894 rad. A quarter
    // circle needs 17.56 such steps, so 18 chords and 19 points.
    const double step = 2 * std::acos(1 - 0.01 / 10);  // of R 10 at 0.01
    // The counts are points, one more than the chords. Four quarter steps give 5, and a zero sweep
    // still gives both of its ends.
    const Case cases[] = {
        {"full circle, radius below the tolerance: four quarter steps", 0.005, 2 * M_PI, 0.01, 5},
        {"radius 1e-9: its two end points only", 1e-9, M_PI, 0.01, 2},
        {"quarter circle R 10 at 0.01", 10, M_PI / 2, 0.01,
         static_cast<size_t>(std::ceil(M_PI / 2 / step)) + 1},
        {"zero sweep", 10, 0, 0.01, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pointCount(control::addArc({0, 0, 0}, c.radius, 0, c.sweep), c.tolerance), c.points);
    }
}

TEST_F(Boundary3DGeneratorTest, ArcStepsAreCappedAtOneMillionAndOne) {
    // A tolerance this small asks for far more than a million chords.
    auto polylines = generate({{control::addArc({0, 0, 0}, 1000, 0, 2 * M_PI)}}, 1e-12);
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(polylines.front().size(), 1000002u);  // 1,000,001 segments
}

TEST_F(Boundary3DGeneratorTest, ReversedArcRunsBackOnTheCircle) {
    // The second value of a member reverses it: this arc runs from (1, 0) to (0, 1), so its points
    // start at (0, 1).
    auto polylines = generate({{control::addArc({0, 0, 0}, 1, 0, M_PI / 2), true}}, 0.005);
    ASSERT_EQ(polylines.size(), 1u);
    const auto& points = polylines.front();
    EXPECT_NEAR(points.front().y, 1, 1e-12);
    EXPECT_NEAR(points.back().x, 1, 1e-12);
    for (size_t i = 1; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].getLength(), 1, 1e-12);
        // Y falling strictly from point to point rules out repeated points and any turning back.
        EXPECT_LT(points[i].y, points[i - 1].y);
    }
}

TEST_F(Boundary3DGeneratorTest, LinesChainAndOpenChainsAndPointsAddNothing) {
    auto polylines = generate({{control::addLine({0, 0, 0}, {1, 0, 0})},
                               {control::addLine({1, 1, 0}, {1, 0, 0}), true},
                               {control::addPoint({5, 5, 5})}},
                              0.01);
    ASSERT_EQ(polylines.size(), 1u);
    // The reversed second line begins where the first ends, and that shared corner appears once.
    // The closed chain does not repeat its first point either.
    EXPECT_EQ(polylines.front(), (std::vector<Vector3D>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    EXPECT_TRUE(generate({{control::addLine({0, 0, 0}, {1, 0, 0})}}, 0.01, false).size() ==
                1);  // earlier one only
}

TEST_F(Boundary3DGeneratorTest, SplineSteps) {
    // A straight spline of length 3 on [0, 2].
    std::vector<std::array<control::Xyz, 4>> straight = {{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}};
    EXPECT_EQ(pointCount(control::addSpline(0, 2, straight, 0), 0.01), 2u);  // no curvature bound: its ends
    // h = sqrt(8 * 0.0125 / 0.08) = 1.118: n = trunc(3 / 1.118) + 1 = 3 pieces.
    EXPECT_EQ(pointCount(control::addSpline(0, 2, straight, 0.08), 0.0125), 4u);
}

TEST_F(Boundary3DGeneratorTest, NurbsOfDegreeOneGivesItsCorners) {
    DB_LIST_ENT* nurbs =
        control::addNurbs(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1, 2, 3, 3});
    auto polylines = generate({{nurbs}}, 0.01);
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(polylines.front(), (std::vector<Vector3D>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    // Adds the same curve again, reversed, as a second chain; hence two polylines, the last of
    // them with the corners in opposite order.
    polylines = generate({{nurbs, true}}, 0.01);
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(polylines.back(), (std::vector<Vector3D>{{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}));
}

TEST_F(Boundary3DGeneratorTest, RationalNurbsCircleStaysWithinTheTolerance) {
    // The middle weight cos(45°) makes this quadratic an exact quarter circle, so the points can
    // be checked against radius 10.
    const double w = std::sqrt(0.5);
    DB_LIST_ENT* quarter =
        control::addNurbs(2, {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {0, 0, 0, 1, 1, 1}, {1, w, 1});
    auto polylines = generate({{quarter}}, 0.01);
    ASSERT_EQ(polylines.size(), 1u);
    const auto& points = polylines.front();
    EXPECT_GE(points.size(), 11u);
    for (size_t i = 1; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].getLength(), 10, 1e-9);
        // The chord's midpoint is where it lies farthest inside the circle, so 10 minus this
        // distance is the chord error.
        double midpoint = ((points[i] + points[i - 1]) * 0.5).getLength();
        EXPECT_LT(10 - midpoint, 0.011);  // chord within the tolerance of the arc
    }
}

TEST_F(Boundary3DGeneratorTest, DegenerateNurbsEnds) {
    // All control points in one spot: no subdivision ever meets the test.
    DB_LIST_ENT* dot = control::addNurbs(2, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0, 1, 1, 1});
    auto polylines = generate({{dot}}, 0.01);
    ASSERT_EQ(polylines.size(), 1u);
    // Ten pieces, each halved at most MAXIMUM_SUBDIVISION_DEPTH times, plus the first point.
    // Without the depth limit the subdivision of this curve would not end.
    EXPECT_LE(polylines.front().size(),
              1 + 10 * (size_t{1} << Boundary3DGenerator::MAXIMUM_SUBDIVISION_DEPTH));
}

TEST_F(Boundary3DGeneratorTest, UnsupportedMemberStopsTheTraversal) {
    auto record = std::make_unique<mastercam::ent>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::ent));
    // All other fields stay zero; the id alone makes this entity a solid, which the generator does
    // not accept, so traverse is expected to answer false.
    record->id = mastercam::SOLID_ID;
    // The chain goes to the second pass, which hands the solid to the generator.
    generate({{control::addLine({0, 0, 0}, {1, 0, 0})}, {control::addEntity(*record)}}, 0.01, true, false);
}

/*
 * Feeds moves and arcs into ToolpathStreamOptimizationFilter and checks what comes out at its far
 * end. Tests of shape use FilterRun, which collects the output as segments; scoreToolpath then
 * measures those against the input points. Tests of order and refusal put a
 * RecordingToolpathStream behind the filter instead and compare the exact text of its calls. The
 * filter holds cutting moves back until something flushes them, so a test has to send a rapid, a
 * tool change or end() before it looks for them in the output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/Exception.h"
#include "geometry/tests/GeometryTestSupport.h"
#include "nc/ToolpathStreamOptimizationFilter.h"
#include "nc/tests/RecordingStreams.h"
#include "testsupport/ToolpathQuality.h"

namespace {

using geometrytest::expectNear;

// Tolerance of most tests here, from which their bounds are derived. The reduction of points works
// to a hundredth of it, 0.00025, while arcs may use the full 0.025.
constexpr double T = 0.025;

// Leaves unit at its default; ConfigurationFromParameters sets it to 0 to get lengths scaled by
// 25.4.
OptimizationParameters millimetres(int strategy = 0) {
    OptimizationParameters p;
    p.tolerance = T;
    p.minimumRadius = 0.05;
    p.maximumRadius = 1000;
    p.strategy = strategy;
    return p;
}

// Angles run counterclockwise from +x about the origin, so -90 degrees gives (0, -radius) up to
// rounding; callers add an offset for another centre.
Vector3D onCircle(double radius, double degrees, double z = 0) {
    double a = degrees * M_PI / 180;
    return Vector3D(radius * std::cos(a), radius * std::sin(a), z);
}

// The collector is declared before the filter, so it is built first and destroyed last, and the
// address the filter holds stays valid for the filter's whole life.
struct FilterRun {
    SegmentCollector out;
    ToolpathStreamOptimizationFilter filter{&out};

    // Configuring happens at construction, so a test that sets filter fields by hand does it
    // between construction and cut().
    explicit FilterRun(const OptimizationParameters& p = millimetres()) { filter.configure(p); }

    // A rapid to the first point, then cutting moves through the rest.
    void cut(const std::vector<Vector3D>& path) {
        // The path needs at least one point, because front() is undefined on an empty vector. A
        // failed ASSERT leaves this helper but not the test that called it, so the checks after
        // cut() still run.
        ASSERT_TRUE(filter.begin());
        ASSERT_TRUE(filter.move(path.front(), 0));
        for (size_t i = 1; i < path.size(); ++i)
            ASSERT_TRUE(filter.move(path[i], 2));
        // Flushes the last run; without it the cutting moves still held would be absent from the
        // collected segments.
        ASSERT_TRUE(filter.end());
    }
    // Copies the arcs in output order. The list may be empty, so callers check its size before
    // they index it.
    std::vector<PathSegment> arcs() const {
        std::vector<PathSegment> list;
        for (const auto& s : out.segments)
            if (s.isArc)
                list.push_back(s);
        return list;
    }
};

// A line along +x tangent to the circle of radius 10 about the origin, then a
// quarter circle in one-degree points from -90 to 0 degrees.
std::vector<Vector3D> lineAndQuarterCircle() {
    // The second point is already the circle's -90 degree point, so the loop starts at 1 to avoid
    // a duplicate. Index k therefore lies at -91 + k degrees from k = 1 on: index 46 is at -45
    // degrees, and the last index, 91, at 0.
    std::vector<Vector3D> path = {Vector3D(-20, -10, 0), Vector3D(0, -10, 0)};
    for (int i = 1; i <= 90; ++i)
        path.push_back(onCircle(10, -90 + i));
    return path;
}

}  // namespace

TEST(ToolpathStreamOptimizationFilterTest, LineAndQuarterCircleGiveOneArcEachWay) {
    struct Case {
        bool reversed;
        Vector3D normal;
    };
    // The path turns counterclockwise about +z; reversed, it runs clockwise, which the output
    // expresses by flipping the normal to -z.
    for (Case c : {Case{false, Vector3D(0, 0, 1)}, Case{true, Vector3D(0, 0, -1)}}) {
        SCOPED_TRACE(c.reversed);
        auto path = lineAndQuarterCircle();
        if (c.reversed)
            std::reverse(path.begin(), path.end());
        FilterRun run;
        run.cut(path);
        // Rapid, then line and arc in path order.
        // One arc; the rest are the rapid and lines.
        auto arcs = run.arcs();
        ASSERT_EQ(arcs.size(), 1u);
        // Leaves room for the rapid, the arc and at most two lines, so the 90 short steps cannot
        // survive as separate moves.
        ASSERT_LE(run.out.segments.size(), 4u);
        const PathSegment& arc = arcs[0];
        EXPECT_EQ(arc.normal, c.normal);
        expectNear(arc.center, Vector3D(0, 0, 0), T);
        // The tangent point is where the arc begins on the way out and where it ends on the way
        // back.
        expectNear(c.reversed ? arc.end : arc.start, Vector3D(0, -10, 0), T);
        // The fitted centre and joint may shift within the tolerance, but the path's last point
        // has to be reached exactly, apart from rounding.
        expectNear(run.out.segments.back().end, path.back(), 1e-12);
        QualityScore score = scoreToolpath(path, run.out.segments);
        EXPECT_LE(score.inputDeviation, T);
        EXPECT_EQ(score.tangentBreaks, 0);
    }
}

TEST(ToolpathStreamOptimizationFilterTest, ZDriftEndsTheArcRun) {
    auto path = lineAndQuarterCircle();
    // Index 46, at -45 degrees, is the last point at height 0. The step of 0.001 is four times the
    // allowed 0.00025.
    for (size_t i = 47; i < path.size(); ++i)
        path[i].z = 0.001;  // beyond 0.01 T from the plane of the run
    FilterRun run;
    run.cut(path);
    auto arcs = run.arcs();
    ASSERT_FALSE(arcs.empty());
    // Compared exactly: the arc must lie in the plane of its run and take up none of the drift.
    EXPECT_EQ(arcs[0].end.z, 0);
    expectNear(arcs[0].end, path[46], T);
    // A segment may stay at 0, climb to 0.001 or run at that height. One that starts at 0 and ends
    // somewhere in between fails.
    for (const auto& s : run.out.segments)
        EXPECT_TRUE(s.end.z == 0 || s.start.z == 0.001 || s.end.z == 0.001);
}

TEST(ToolpathStreamOptimizationFilterTest, SCurveIsNeverOneArc) {
    // Left turn then right turn, each a 20-degree arc of radius 50, inflection at x = 0.
    std::vector<Vector3D> path;
    for (int i = -20; i <= 20; ++i) {
        double a = i * M_PI / 180;
        double bend = 50 * (1 - std::cos(a));
        // Flipping the sign after i = 0 mirrors the bend. Both halves have zero height and zero
        // slope at the origin, so the path is smooth there and only its curvature changes sign.
        path.push_back(Vector3D(50 * std::sin(a), i <= 0 ? bend : -bend, 0));
    }
    Vector3D joint(0, 0, 0);
    FilterRun run;
    run.cut(path);
    // An arc may reach one step (about 0.9) past the inflection, where the curves
    // are still within the tolerance of each other, but never into the other curve.
    for (const auto& s : run.arcs()) {
        // Rebuilt as counterclockwise about the segment's own normal, so a right turn is described
        // by its normal and not by another direction constant.
        Arc3D arc(s.center, s.start, s.end, s.normal, Arc3D::ARC_CCW);
        double low = arc.getPoint(0).x;
        double high = low;
        // The extent in x is taken from 17 samples, since an arc's end points need not be its
        // extremes.
        for (int k = 1; k <= 16; ++k) {
            low = std::min(low, arc.getPoint(k / 16.0).x);
            high = std::max(high, arc.getPoint(k / 16.0).x);
        }
        // One step is 50 * sin(1 degree), about 0.87. An arc from x = -17 to 0.87 passes because
        // it stays below 1; one from -5 to 5 fails both conditions.
        EXPECT_TRUE(high < joint.x + 1 || low > joint.x - 1) << "an arc spans the inflection";
    }
    EXPECT_LE(scoreToolpath(path, run.out.segments).inputDeviation, T + 1e-9);
}

TEST(ToolpathStreamOptimizationFilterTest, RapidFlushesTheRunBeforeIt) {
    RecordingToolpathStream out;
    ToolpathStreamOptimizationFilter filter(&out);
    filter.configure(millimetres());
    ASSERT_TRUE(filter.begin());
    ASSERT_TRUE(filter.move(Vector3D(0, 0, 0), 0));
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(filter.move(Vector3D(i, 0, 0), 2));
    // Progress passes at once while the cutting moves are still held.
    ASSERT_TRUE(filter.progress(1, 2));
    EXPECT_EQ(out.last(), "progress 1 2");
    // This rapid pushes out the held run first, so the ten collinear steps appear as a single move
    // to (10,0,0) ahead of it. The second run waits for end() in the same way.
    ASSERT_TRUE(filter.move(Vector3D(10, 0, 5), 0));
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(filter.move(Vector3D(10 + i, 0, 5), 2));
    ASSERT_TRUE(filter.end());
    EXPECT_EQ(out.text(),
              "begin\nmove (0,0,0) 0\nprogress 1 2\nmove (10,0,0) 2\nmove (10,0,5) 0\nmove (20,0,5) 2\nend");
}

TEST(ToolpathStreamOptimizationFilterTest, GroupsPassEverythingUnchanged) {
    RecordingToolpathStream out;
    ToolpathStreamOptimizationFilter filter(&out);
    filter.configure(millimetres());
    ASSERT_TRUE(filter.beginGroup("g"));
    // Four collinear points, which would shrink to fewer moves outside a group, must come out as
    // four calls.
    for (int i = 0; i <= 3; ++i)
        ASSERT_TRUE(filter.move(Vector3D(i, 0, 0), 2));
    ASSERT_TRUE(filter.arc(Vector3D(3, 1, 0), Vector3D(4, 1, 0), Vector3D(0, 0, 1), 2));
    ASSERT_TRUE(filter.endGroup());
    EXPECT_EQ(out.text(),
              "beginGroup \"g\"\nmove (0,0,0) 2\nmove (1,0,0) 2\nmove (2,0,0) 2\nmove (3,0,0) 2\n"
              "arc (3,1,0) (4,1,0) (0,0,1) 2\nendGroup");
    // Outside the group moves are held again.
    ASSERT_TRUE(filter.move(Vector3D(5, 1, 0), 2));
    ASSERT_TRUE(filter.move(Vector3D(6, 1, 0), 2));
    // The log still ends with the group's end, which shows that neither of the two later moves has
    // been sent.
    EXPECT_EQ(out.last(), "endGroup");
}

TEST(ToolpathStreamOptimizationFilterTest, ArrivingArcsTinyAndNearlyFull) {
    struct Case {
        double sweep;
        size_t arcs;
        double pieceSweep;
    };
    // At radius 100 a sweep of 0.004 is 0.4 long and bulges about 0.0002 from its chord, and it
    // leaves as no arc at all. A sweep of 6.1 is cut into two equal halves, while 3.0 stays whole.
    for (Case c : {Case{0.004, 0, 0}, Case{6.1, 2, 3.05}, Case{3.0, 1, 3.0}}) {
        SCOPED_TRACE(c.sweep);
        FilterRun run;
        ASSERT_TRUE(run.filter.begin());
        ASSERT_TRUE(run.filter.move(Vector3D(-5, 0, 0), 0));
        ASSERT_TRUE(run.filter.move(Vector3D(0, 0, 0), 2));
        // The arc starts at the origin, the -90 degree point of a circle centred at (0,100,0),
        // hence the offset added to its end point.
        ASSERT_TRUE(run.filter.arc(Vector3D(0, 100, 0),
                                   onCircle(100, -90 + c.sweep * 180 / M_PI) + Vector3D(0, 100, 0),
                                   Vector3D(0, 0, 1), 2));
        ASSERT_TRUE(run.filter.end());
        auto arcs = run.arcs();
        ASSERT_EQ(arcs.size(), c.arcs);
        for (const auto& s : arcs) {
            Arc3D arc(s.center, s.start, s.end, s.normal, Arc3D::ARC_CCW);
            EXPECT_NEAR(arc.sweep, c.pieceSweep, 1e-9);
            EXPECT_NEAR(arc.startRadius, 100, 1e-9);
        }
        // Whether the arc was dropped, kept or split, the tool must finish at the arc's own end
        // point.
        expectNear(run.out.position, onCircle(100, -90 + c.sweep * 180 / M_PI) + Vector3D(0, 100, 0), 1e-9);
    }
}

TEST(ToolpathStreamOptimizationFilterTest, PassedMovesMoveTheStartOfTheNextRun) {
    // A cutting run, a rapid lift and a plunge elsewhere, then an arriving arc: the
    // arc is measured from the plunge, not from the end of the first run.
    FilterRun run;
    ASSERT_TRUE(run.filter.begin());
    ASSERT_TRUE(run.filter.move(Vector3D(0, 0, 0), 0));
    ASSERT_TRUE(run.filter.move(Vector3D(10, 0, 0), 2));
    ASSERT_TRUE(run.filter.move(Vector3D(10, 0, 5), 0));
    ASSERT_TRUE(run.filter.move(Vector3D(50, 0, 5), 0));
    ASSERT_TRUE(run.filter.move(Vector3D(50, 0, 0), 1));
    ASSERT_TRUE(run.filter.arc(Vector3D(50, 10, 0), Vector3D(60, 10, 0), Vector3D(0, 0, 1), 2));
    ASSERT_TRUE(run.filter.end());
    // Six motions go in and six segments come out, the opening rapid included, so nothing was
    // merged across the lift.
    ASSERT_EQ(run.out.segments.size(), 6u);
    const PathSegment& arc = run.out.segments.back();
    ASSERT_TRUE(arc.isArc);
    // From (50,0,0) the radius is 10 at both ends. Measured from the first run's end, (10,0,0), it
    // would be about 41 at the start and 10 at the end, which is no circle.
    EXPECT_EQ(arc.start, Vector3D(50, 0, 0));
    EXPECT_EQ(arc.end, Vector3D(60, 10, 0));
}

TEST(ToolpathStreamOptimizationFilterTest, ArcBeforeAnyPositionGoesOutAsOnePiece) {
    RecordingToolpathStream out;
    ToolpathStreamOptimizationFilter filter(&out);
    filter.configure(millimetres());
    ASSERT_TRUE(filter.begin());
    // With no earlier move the start point is unknown, so no sweep can be worked out and the arc
    // is expected exactly as it arrived.
    ASSERT_TRUE(filter.arc(Vector3D(5, 0, 0), Vector3D(10, 0, 0), Vector3D(0, 0, 1), 2));
    ASSERT_TRUE(filter.end());
    EXPECT_EQ(out.text(), "begin\narc (5,0,0) (10,0,0) (0,0,1) 2\nend");
}

TEST(ToolpathStreamOptimizationFilterTest, RefusalOfAFlushStopsTheCall) {
    RecordingToolpathStream out;
    ToolpathStreamOptimizationFilter filter(&out);
    filter.configure(millimetres());
    ASSERT_TRUE(filter.move(Vector3D(0, 0, 0), 2));
    ASSERT_TRUE(filter.move(Vector3D(1, 1, 0), 2));
    // Both moves are still held and the log is empty, so call number 1 is the first move of the
    // flush.
    out.refuseCall(1);
    EXPECT_FALSE(filter.toolChange());
    // After the refusal neither the second held move nor the tool change itself may reach the next
    // stream.
    EXPECT_EQ(out.text(), "move (0,0,0) 2");
}

TEST(ToolpathStreamOptimizationFilterTest, NoNextStreamThrows) {
    ToolpathStreamOptimizationFilter filter;
    filter.configure(millimetres());
    // begin() is handed on at once, so the absent stream shows immediately, unlike with a held
    // move.
    EXPECT_THROW(filter.begin(), NullPointerException);
    // A held cutting move reaches nothing yet; the rapid after it flushes it.
    EXPECT_TRUE(filter.move(Vector3D(1, 0, 0), 2));
    EXPECT_THROW(filter.move(Vector3D(1, 0, 5), 0), NullPointerException);
}

TEST(ToolpathStreamOptimizationFilterTest, ConfigurationFromParameters) {
    ToolpathStreamOptimizationFilter filter;
    OptimizationParameters inches = millimetres(3);
    inches.unit = 0;
    inches.tolerance = 0.001;
    inches.noArcsXZ = true;
    filter.configure(inches);
    // Unit 0 scales lengths by 25.4, so 0.001 becomes 0.0254. The reduction tolerance is a
    // hundredth of the scaled value, 0.000254, and is stored squared.
    EXPECT_DOUBLE_EQ(filter.tolerance, 0.0254);
    EXPECT_DOUBLE_EQ(filter.reductionToleranceSquared, 0.000254 * 0.000254);
    EXPECT_DOUBLE_EQ(filter.maximumStepSquared, 25);
    EXPECT_DOUBLE_EQ(filter.minimumRadius, 0.05 * 25.4);
    EXPECT_DOUBLE_EQ(filter.minimumArcLength, 1.0);
    EXPECT_TRUE(filter.cuttingOnly);
    EXPECT_TRUE(filter.arcsXY);
    EXPECT_FALSE(filter.arcsXZ);
    EXPECT_TRUE(filter.arcsYZ);

    filter.configure(millimetres(1));  // pocket: horizontal arcs only
    // The same filter is configured again without noArcsXZ, so here it is the strategy that rules
    // out XZ and YZ.
    EXPECT_TRUE(filter.arcsXY && !filter.arcsXZ && !filter.arcsYZ && filter.arcPlanes);

    OptimizationParameters contour2D = millimetres(10);
    // The five calls after this one each change a single argument of it, so each shows that this
    // argument alone decides the different answer.
    EXPECT_EQ(chooseArcFilter(1, true, 0, millimetres()), ArcFilterChoice::INTEGRATED);
    EXPECT_EQ(chooseArcFilter(1, true, 1, millimetres()), ArcFilterChoice::HOST);
    EXPECT_EQ(chooseArcFilter(1, true, 2, millimetres()), ArcFilterChoice::NONE);
    EXPECT_EQ(chooseArcFilter(0, true, 0, millimetres()), ArcFilterChoice::NONE);
    EXPECT_EQ(chooseArcFilter(1, false, 0, millimetres()), ArcFilterChoice::NONE);
    EXPECT_EQ(chooseArcFilter(1, true, 0, contour2D), ArcFilterChoice::NONE);
}

// Random planar polylines of straight stretches, circular stretches and jitter:
// without arcs every input point stays within 0.01 T of the output; with arcs
// within the tolerance.
TEST(ToolpathStreamOptimizationFilterTest, RandomPolylinesStayWithinBounds) {
    // The fixed seed gives the same paths on each run with a given standard library, so a reported
    // trial number can be reproduced.
    std::mt19937 random(31);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<Vector3D> path = {Vector3D(0, 0, 0)};
        double heading = 0;
        for (int piece = 0; piece < 8; ++piece) {
            // Kind 0 is straight, 1 circular and 2 jitter; unit stays below 1, so 3 cannot occur.
            int kind = static_cast<int>(unit(random) * 3);
            int steps = 5 + static_cast<int>(unit(random) * 30);
            double length = 0.05 + unit(random) * 2;
            // The turn per step is constant within a piece, at most 0.15 radians either way. Steps
            // of length 1 turning by 0.1 lie on a circle of radius about 10.
            double turn = kind == 1 ? (unit(random) - 0.5) * 0.3 : 0;
            for (int i = 0; i < steps; ++i) {
                heading += kind == 2 ? (unit(random) - 0.5) * 2 : turn;
                path.push_back(path.back() + Vector3D(std::cos(heading), std::sin(heading), 0) * length);
            }
        }
        for (bool arcs : {false, true}) {
            SCOPED_TRACE(testing::Message() << "trial " << trial << " arcs " << arcs);
            FilterRun run;
            if (!arcs) {
                // Both switches are cleared, after configure() has run, so that this pass tests
                // the reduction of points to lines by itself.
                run.filter.arcPlanes = false;
                run.filter.fitArcs = false;
            }
            run.cut(path);
            QualityScore score = scoreToolpath(path, run.out.segments);
            // The bound is 0.00025 for lines alone and 0.025 with arcs, plus a little for
            // rounding.
            EXPECT_LE(score.inputDeviation, (arcs ? 1 : 0.01) * T + 1e-9);
            EXPECT_LE(score.largestGap, T);
        }
    }
}

// An Archimedean spiral in one-degree points (its radius grows as it turns,
// so no circle fits a long stretch of it exactly): every input point stays
// within the tolerance of the output, arcs or not.
TEST(ToolpathStreamOptimizationFilterTest, SpiralStaysWithinTheTolerance) {
    for (double tolerance : {0.01, T}) {
        std::vector<Vector3D> path;
        // The last point is at 2599 degrees, about 7.2 turns. The radius grows by 0.5 a turn, from
        // 1 to about 4.6, so the curvature is strongest at the start.
        for (int i = 0; i < 2600; ++i) {
            double a = i * M_PI / 180;
            double r = 1 + 0.5 * a / (2 * M_PI);
            path.emplace_back(r * std::cos(a), r * std::sin(a), -2);
        }
        for (bool arcs : {false, true}) {
            SCOPED_TRACE(testing::Message() << "tolerance " << tolerance << " arcs " << arcs);
            OptimizationParameters p = millimetres();
            p.tolerance = tolerance;
            FilterRun run(p);
            if (!arcs) {
                run.filter.arcPlanes = false;
                run.filter.fitArcs = false;
            }
            run.cut(path);
            QualityScore score = scoreToolpath(path, run.out.segments);
            EXPECT_LE(score.inputDeviation, tolerance * (1 + 1e-9));
            EXPECT_LE(score.largestGap, tolerance);
        }
    }
}

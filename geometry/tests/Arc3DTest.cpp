#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "geometry/Arc3D.h"
#include "geometry/Math.h"
#include "geometry/tests/GeometryTestSupport.h"

namespace {

using geometrytest::expectNear;

const double TWO_PI = 6.283185307179586;
const Vector3D Z(0, 0, 1);

// The box of the arc holds every sampled point of it; returns the sampled points' box.
BoundingBox3D expectBoxHoldsArc(const Arc3D& arc, double slack) {
    BoundingBox3D box(arc.getPoint(0));
    arc.extendBoundingBox(box);
    BoundingBox3D sampled(arc.getPoint(0));
    for (int i = 1; i <= 4000; ++i) {
        Vector3D p = arc.getPoint(i / 4000.0);
        sampled.extend(p);
        bool inside = box.minimum.x <= p.x + slack && box.minimum.y <= p.y + slack &&
                      box.minimum.z <= p.z + slack && box.maximum.x >= p.x - slack &&
                      box.maximum.y >= p.y - slack && box.maximum.z >= p.z - slack;
        if (!inside) {
            ADD_FAILURE() << "point " << i << " of 4000 lies outside the box; sweep " << arc.sweep
                          << ", radii " << arc.startRadius << " " << arc.endRadius << ", advance "
                          << arc.advance;
            break;
        }
    }
    return sampled;
}

bool isFinite(const Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(Arc3DTest, SweepByKind) {
    const Vector3D origin(0, 0, 0), start(1, 0, 0), quarter(0, 1, 0);
    const Vector3D shortEnd(std::cos(-1e-10), std::sin(-1e-10), 0);  // 1e-10 radians short of a full turn
    struct Case {
        Vector3D end;
        int kind;
        double sweep;
        double perpendicularY;
    } cases[] = {
        {quarter, Arc3D::ARC_CCW, M_PI / 2, 1},
        {quarter, Arc3D::ARC_CW, 3 * M_PI / 2, -1},
        {quarter, Arc3D::SHORTEST_ARC, M_PI / 2, 1},
        {Vector3D(0, -1, 0), Arc3D::SHORTEST_ARC, M_PI / 2, -1},
        {quarter, Arc3D::ARC_OR_CIRCLE_CCW, M_PI / 2, 1},
        {quarter, Arc3D::ARC_OR_CIRCLE_CW, 3 * M_PI / 2, -1},
        {quarter, Arc3D::CIRCLE_CCW, TWO_PI, 1},
        {quarter, Arc3D::CIRCLE_CW, TWO_PI, -1},
        {start, Arc3D::ARC_CCW, 0, 1},
        {start, Arc3D::ARC_OR_CIRCLE_CCW, TWO_PI, 1},
        {start, Arc3D::CIRCLE_CCW, TWO_PI, 1},
        {shortEnd, Arc3D::ARC_CCW, 0, 1},
        {shortEnd, Arc3D::ARC_OR_CIRCLE_CCW, TWO_PI - 1e-10, 1},
        {quarter, 7, 0, 1},  // no such kind: the sweep stays 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " end " << c.end.x << " " << c.end.y);
        Arc3D arc(origin, start, c.end, Z, c.kind);
        EXPECT_NEAR(c.sweep, arc.sweep, 1e-15);
        EXPECT_EQ(Vector3D(1, 0, 0), arc.startDirection);
        EXPECT_EQ(c.perpendicularY, arc.perpendicular.y);
        EXPECT_EQ(1, arc.startRadius);
    }
    Arc3D quarterArc(origin, start, quarter, Z, Arc3D::ARC_CCW);
    EXPECT_EQ(M_PI / 2, quarterArc.sweep);
    EXPECT_EQ(M_PI / 2, quarterArc.getLength());
    EXPECT_EQ(0, Arc3D(origin, start, start, Z, Arc3D::ARC_CCW).getLength());
}

TEST(Arc3DTest, HelicesAndSpirals) {
    Arc3D helix(Vector3D(0, 0, 5), Vector3D(1, 0, 0), Vector3D(1, 0, 3), Z, Arc3D::CIRCLE_CCW);
    EXPECT_EQ(Vector3D(0, 0, 0), helix.center);
    EXPECT_EQ(3, helix.advance);
    EXPECT_EQ(Vector3D(0, 0, 3), helix.advanceVector);
    EXPECT_EQ(1, helix.endRadius);
    EXPECT_NEAR(std::sqrt(9 + 4 * M_PI * M_PI), helix.getLength(), 1e-14);
    EXPECT_NEAR(9 + 4 * M_PI * M_PI, helix.getSquaredLength(), 1e-12);
    expectNear(Vector3D(-1, 0, 1.5), helix.getPoint(0.5));

    Arc3D clockwise(Vector3D(0, 0, 5), Vector3D(1, 0, 0), Vector3D(1, 0, 3), Z, Arc3D::CIRCLE_CW);
    EXPECT_EQ(-3, clockwise.advance);
    EXPECT_EQ(Vector3D(0, 0, 3), clockwise.advanceVector);
    EXPECT_EQ(Vector3D(0, -1, 0), clockwise.perpendicular);
    EXPECT_EQ(helix.getLength(), clockwise.getLength());

    Arc3D spiral(Vector3D(), Vector3D(2, 0, 0), Vector3D(0, 1, 0), Z, Arc3D::ARC_CCW);
    EXPECT_EQ(2, spiral.startRadius);
    EXPECT_EQ(1, spiral.endRadius);
    EXPECT_EQ(M_PI / 2, spiral.getLength());  // with the end radius
    expectNear(Vector3D(2, 0, 0), spiral.getPoint(0));
    expectNear(Vector3D(0, 1, 0), spiral.getPoint(1));
    expectNear(Vector3D(1.5 * std::sqrt(0.5), 1.5 * std::sqrt(0.5), 0), spiral.getPoint(0.5));
}

TEST(Arc3DTest, StartOnTheCentreGivesAZeroSweep) {
    struct Case {
        Vector3D end;
        int kind;
    } cases[] = {
        {{1, 1, 0}, Arc3D::ARC_CCW}, {{1, 1, 2}, Arc3D::ARC_CW},           {{1, 1, 2}, Arc3D::CIRCLE_CCW},
        {{0, 0, 0}, Arc3D::ARC_CCW}, {{0, 0, 4}, Arc3D::ARC_OR_CIRCLE_CW}, {{-3, 0, 0}, Arc3D::SHORTEST_ARC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " end " << c.end.toString().size());
        Arc3D arc(Vector3D(), Vector3D(), c.end, Z, c.kind);
        EXPECT_EQ(0, arc.sweep);
        EXPECT_EQ(0, arc.startRadius);
        EXPECT_TRUE(isFinite(arc.startDirection));
        EXPECT_TRUE(isFinite(arc.perpendicular));
        EXPECT_EQ(0, arc.getLength());
        for (double t : {0.0, 0.25, 1.0})
            EXPECT_TRUE(isFinite(arc.getPoint(t)));
        expectNear(Vector3D(), arc.getPoint(0));
        expectNear(c.end, arc.getPoint(1));
        BoundingBox3D box(Vector3D(0, 0, 0));
        arc.extendBoundingBox(box);
        EXPECT_TRUE(isFinite(box.minimum) && isFinite(box.maximum));
    }
}

TEST(Arc3DTest, BoundingBoxesOfKnownArcs) {
    BoundingBox3D box(Vector3D(1, 0, 0));
    Arc3D(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Z, Arc3D::ARC_CCW).extendBoundingBox(box);
    EXPECT_EQ(Vector3D(6.123233995736766e-17, 0, 0), box.minimum);
    EXPECT_EQ(Vector3D(1, 1, 0), box.maximum);

    BoundingBox3D circle(Vector3D(0, 0, 2));
    Arc3D(Vector3D(0, 0, 2), Vector3D(1, 0, 2), Vector3D(1, 0, 2), Z, Arc3D::CIRCLE_CCW)
        .extendBoundingBox(circle);
    EXPECT_EQ(Vector3D(-1, -1, 2), circle.minimum);
    EXPECT_EQ(Vector3D(1, 1, 2), circle.maximum);

    // A full circle in a tilted plane.
    Vector3D n = Vector3D(0, 1, 1).normalized();
    BoundingBox3D tilted(Vector3D(1, 0, 0));
    Arc3D(Vector3D(), Vector3D(1, 0, 0), Vector3D(1, 0, 0), n, Arc3D::CIRCLE_CCW).extendBoundingBox(tilted);
    expectNear(Vector3D(-1, -std::sqrt(0.5), -std::sqrt(0.5)), tilted.minimum, 1e-15);
    expectNear(Vector3D(1, std::sqrt(0.5), std::sqrt(0.5)), tilted.maximum, 1e-15);
}

// The box of an arc holds every point of it, and for arcs of constant radius
// comes within the sampling error of the sampled extremes.
TEST(Arc3DTest, BoundingBoxContainsSampledPoints) {
    struct Case {
        Vector3D center, start, end, normal;
        int kind;
    } cases[] = {
        {{1, 2, 3}, {4, 2, 3}, {1, 5, 3}, Z, Arc3D::ARC_CW},
        {{1, 2, 3}, {4, 2, 3}, {-2, 2, 4}, Z, Arc3D::ARC_CCW},
        {{0, 0, 0}, {2, 0, 0}, {0, 0, -2}, {0, 1, 0}, Arc3D::ARC_CCW},
        {{0, 0, 0}, {2, 0, 0}, {0, 0, -2}, {0, 1, 0}, Arc3D::ARC_CW},
        {{0, 0, 0}, {0, 3, 0}, {0, 0, 3}, {1, 0, 0}, Arc3D::ARC_CW},
        {{0, 0, 0}, {1, 0, 0}, {0, 0.6, 0.8}, Vector3D(0, -0.8, 0.6), Arc3D::ARC_CCW},
        {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0.5}, Vector3D(0, -0.8, 0.6), Arc3D::ARC_CW},
        {{5, 5, 5}, {6, 5, 5}, {5, 7, 5}, Vector3D(1, 1, 1).normalized(), Arc3D::ARC_CCW},  // spiral
    };
    for (const Case& c : cases) {
        Arc3D arc(c.center, c.start, c.end, c.normal, c.kind);
        BoundingBox3D sampled = expectBoxHoldsArc(arc, 1e-12);
        if (arc.startRadius == arc.endRadius && arc.advance == 0) {
            BoundingBox3D box(arc.getPoint(0));
            arc.extendBoundingBox(box);
            expectNear(sampled.minimum, box.minimum, 1e-5);
            expectNear(sampled.maximum, box.maximum, 1e-5);
        }
    }
}

TEST(Arc3DTest, BoundingBoxHoldsArcsFromEveryStartAngle) {
    // In the XY plane from (1, 0), 3 radians round: the top of the circle lies between
    // two quarter-turn steps from the start.
    expectBoxHoldsArc(Arc3D({0, 0, 0}, {1, 0, 0}, {std::cos(3.0), std::sin(3.0), 0}, Z, Arc3D::ARC_CCW),
                      1e-12);
    // A helix in a tilted plane: x = (sin t - 0.7 t) / sqrt(2) peaks inside the sweep,
    // where the circle has no turning point.
    Vector3D n = Vector3D(1, 0, -1).normalized();
    Vector3D endInPlane = Vector3D(0, 1, 0) * std::cos(1.0) + n.cross(Vector3D(0, 1, 0)) * std::sin(1.0);
    expectBoxHoldsArc(Arc3D({0, 0, 0}, {0, 1, 0}, endInPlane - n * 0.7, n, Arc3D::ARC_CCW), 1e-12);
    // A spiral whose x grows past its start before the circle turns back.
    expectBoxHoldsArc(Arc3D({0, 0, 0}, {std::cos(0.05), std::sin(0.05), 0},
                            Vector3D(std::cos(1.25), std::sin(1.25), 0) * 1.5, Z, Arc3D::ARC_CCW),
                      1e-12);

    // Random arcs, circles, helices and spirals in axis-parallel and tilted planes.
    std::mt19937 random(22);
    std::uniform_real_distribution<double> unit(-1, 1);
    auto vector = [&] { return Vector3D(unit(random), unit(random), unit(random)); };
    const Vector3D axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 400; ++i) {
        Vector3D normal = i % 2 == 0 ? axes[i / 2 % 4] : vector().normalized();
        Vector3D center = vector() * 10;
        // Start and end in the plane, the end moved along the normal for helices.
        Vector3D start = center + (vector().cross(normal)).normalized() * (0.1 + 5 * std::fabs(unit(random)));
        double angle = 3.2 * (unit(random) + 1);
        Vector3D u = (start - center).normalized();
        Vector3D radial = u * std::cos(angle) + normal.cross(u) * std::sin(angle);
        double endRadius = (start - center).getLength() * (i % 3 == 0 ? 1 + unit(random) * 0.5 : 1);
        double rise = i % 4 < 2 ? 0 : unit(random) * 5;
        Vector3D end = center + radial * endRadius + normal * rise;
        expectBoxHoldsArc(Arc3D(center, start, end, normal, i % 7), 1e-9);
    }
}

TEST(Arc3DTest, ChordAngle) {
    Vector3D c(0, 0, 0);
    EXPECT_NEAR(-M_PI / 2, Vector3D(1, 0, 0).getChordAngle(c, Vector3D(1, 1, 0), Z), 1e-15);
    EXPECT_NEAR(M_PI / 2, Vector3D(1, 0, 0).getChordAngle(c, Vector3D(1, -1, 0), Z), 1e-15);
    // Heights along the normal do not count.
    EXPECT_NEAR(-M_PI / 2, Vector3D(1, 0, 3).getChordAngle(c, Vector3D(1, 1, -2), Z), 1e-15);
    EXPECT_NEAR(0, Vector3D(2, 0, 0).getChordAngle(c, Vector3D(-1, 0, 0), Z), 1e-15);
    // A point on the centre: the direction towards the centre is (0, 0, 1).
    EXPECT_EQ(0, Vector3D(0, 0, 0).getChordAngle(c, Vector3D(1, 1, 0), Z));
}

TEST(Arc3DTest, SignedSweepConstructor) {
    // A negative sweep about +Z is the positive sweep about -Z.
    Vector3D start(10, 0, 0), end(0, -10, -4);
    Arc3D negative(Vector3D(0, 0, 5), start, end, -1.25 * TWO_PI, Z);
    Arc3D positive(Vector3D(0, 0, 5), start, end, 1.25 * TWO_PI, -Z);
    for (const Arc3D* arc : {&negative, &positive}) {
        EXPECT_EQ(Vector3D(0, 0, 0), arc->center);
        EXPECT_EQ(Vector3D(1, 0, 0), arc->startDirection);
        EXPECT_EQ(Vector3D(0, -1, 0), arc->perpendicular);
        EXPECT_EQ(Vector3D(0, 0, -4), arc->advanceVector);
        EXPECT_EQ(4, arc->advance);
        EXPECT_EQ(10, arc->startRadius);
        EXPECT_EQ(10, arc->endRadius);
        EXPECT_EQ(1.25 * TWO_PI, arc->sweep);
        expectNear(start, arc->getStartPoint());
        expectNear(end, arc->getEndPoint());
        expectNear(end, arc->getPoint(1));
        // Five eighths of a turn clockwise seen from +Z, half of the way down.
        expectNear(Vector3D(-5 * std::sqrt(2.0), 5 * std::sqrt(2.0), -2), arc->getPoint(0.5), 1e-9);
    }

    // A full circle with a growing radius (a spiral) ends on its end point.
    Arc3D spiral(Vector3D(), Vector3D(2, 0, 0), Vector3D(4, 0, 0), TWO_PI, Z);
    EXPECT_EQ(4, spiral.getMaximumRadius());
    EXPECT_EQ(3, spiral.radiusAt(0.5));
    expectNear(Vector3D(-3, 0, 0), spiral.getPoint(0.5));
    expectNear(Vector3D(4, 0, 0), spiral.getEndPoint());

    // A start on the axis has no direction: every point lies on the axis.
    Arc3D onAxis(Vector3D(1, 1, 0), Vector3D(1, 1, 0), Vector3D(3, 1, 2), 1.0, Z);
    EXPECT_EQ(Vector3D(), onAxis.startDirection);
    EXPECT_EQ(Vector3D(), onAxis.perpendicular);
    EXPECT_EQ(2, onAxis.endRadius);
    for (double t : {0.0, 0.25, 1.0}) {
        Vector3D p = onAxis.getPoint(t);
        EXPECT_EQ(1, p.x);
        EXPECT_EQ(1, p.y);
        EXPECT_DOUBLE_EQ(2 * t, p.z);
    }
}

TEST(Arc3DTest, SegmentCounts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Arc3D half(Vector3D(), Vector3D(10, 0, 0), Vector3D(-10, 0, 0), Math::getPi(), Z);
    Arc3D none(Vector3D(), Vector3D(10, 0, 0), Vector3D(10, 0, 0), 0.0, Z);
    Arc3D line(Vector3D(), Vector3D(), Vector3D(0, 0, 5), TWO_PI, Z);
    Arc3D many(Vector3D(), Vector3D(10, 0, 0), Vector3D(10, 0, 0), 1000 * TWO_PI, Z);
    struct Case {
        const Arc3D& arc;
        double tolerance;
        int count;
    } cases[] = {
        {half, 0.01, 36},  // int(pi / (2 acos(0.999))) + 1
        {half, 9.99, 2},
        {half, 10, 1},  // not smaller than the radius
        {half, 1e6, 1},
        {half, inf, 1},
        // No usable tolerance: the finest division, never a division by zero.
        {half, 0, Arc3D::MAXIMUM_SEGMENT_COUNT},
        {half, -1, Arc3D::MAXIMUM_SEGMENT_COUNT},
        {half, nan, Arc3D::MAXIMUM_SEGMENT_COUNT},
        {half, 1e-300, Arc3D::MAXIMUM_SEGMENT_COUNT},
        {many, 0.01, Arc3D::MAXIMUM_SEGMENT_COUNT},
        {none, 0.01, 1},
        {none, 0, 1},
        {line, 0, 1},
        {line, nan, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.count, c.arc.getSegmentCount(c.tolerance)) << c.tolerance << " sweep " << c.arc.sweep;

    EXPECT_EQ(Arc3D::MAXIMUM_SEGMENT_COUNT, Arc3D::boundSegmentCount(nan));
    EXPECT_EQ(Arc3D::MAXIMUM_SEGMENT_COUNT, Arc3D::boundSegmentCount(inf));
    EXPECT_EQ(1, Arc3D::boundSegmentCount(-inf));
    EXPECT_EQ(1, Arc3D::boundSegmentCount(0.5));
    EXPECT_EQ(17, Arc3D::boundSegmentCount(17.9));
}

TEST(Arc3DTest, EndTangent) {
    Arc3D quarter(Vector3D(), Vector3D(10, 0, 0), Vector3D(0, 10, 0), Z, Arc3D::ARC_CCW);
    expectNear(Vector3D(-10, 0, 0), quarter.endTangent());

    // A helix: the tangent points along the curve (the rise per radian, not per
    // unit of length, goes with the radius).
    Arc3D helix(Vector3D(), Vector3D(5, 0, 0), Vector3D(0, -5, 3), -0.75 * TWO_PI, Z);
    Vector3D chord = helix.getPoint(1) - helix.getPoint(1 - 1e-7);
    Vector3D tangent = helix.endTangent();
    expectNear(chord.normalized(), tangent.normalized(), 1e-6);

    // Spirals, growing and shrinking, flat and rising: the tangent follows the
    // curve, leaning outward as the radius grows (6 degrees for 10 to 12 over a
    // quarter turn).
    struct Spiral {
        Vector3D start, end;
        double sweep;
    } spirals[] = {
        {Vector3D(10, 0, 0), Vector3D(0, 12, 0), 0.25 * TWO_PI},
        {Vector3D(12, 0, 0), Vector3D(0, -10, 0), -0.25 * TWO_PI},
        {Vector3D(10, 0, 0), Vector3D(-3, 0, 4), 0.5 * TWO_PI},
        {Vector3D(2, 0, 0), Vector3D(0, 20, -1), 1.25 * TWO_PI},
    };
    for (const Spiral& s : spirals) {
        Arc3D spiral(Vector3D(), s.start, s.end, s.sweep, Z);
        Vector3D along = spiral.getPoint(1) - spiral.getPoint(1 - 1e-7);
        expectNear(along.normalized(), spiral.endTangent().normalized(), 1e-6);
    }
    Arc3D growing(Vector3D(), Vector3D(10, 0, 0), Vector3D(0, 12, 0), Z, Arc3D::ARC_CCW);
    const Vector3D t = growing.endTangent().normalized();
    EXPECT_NEAR(std::atan2(t.y, -t.x) * 180 / M_PI, std::atan(2 / (M_PI / 2) / 12) * 180 / M_PI, 1e-9);

    // Without a sweep the arc is a straight rise along its axis.
    Arc3D straight(Vector3D(), Vector3D(5, 0, 0), Vector3D(5, 0, 3), 0.0, Z);
    EXPECT_EQ(Vector3D(0, 0, 3), straight.endTangent());
    Arc3D flat(Vector3D(), Vector3D(5, 0, 0), Vector3D(5, 0, 0), 0.0, Z);
    EXPECT_EQ(Vector3D(0, 5, 0), flat.endTangent());
    Arc3D point(Vector3D(), Vector3D(), Vector3D(), 1.0, Z);
    EXPECT_EQ(Vector3D(), point.endTangent());
}

}  // namespace

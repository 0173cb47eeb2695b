/*
 * Exercises the planar vector, line and circle helpers on inputs whose results can be worked out
 * on paper. Lines are stored as an origin plus a direction that is not normalised, so parameters
 * are fractions of that direction. Much of the weight lies on degenerate input such as parallel
 * lines, collinear points or zero directions, where the helpers answer with a cleared flag, a
 * count of 0 or a radius of 0 that callers have to test. Exact comparison is used where the
 * arithmetic is exact, and expectNear or a small bound where roots and angles round.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Circle2D.h"
#include "geometry/Line2D.h"
#include "geometry/Vector2D.h"
#include "geometry/tests/GeometryTestSupport.h"

namespace {

using geometrytest::expectNear;

const double TWO_PI = 6.283185307179586;

TEST(Vector2DTest, Operations) {
    Vector2D a(3, 4);
    Vector2D b(-1, 2);
    EXPECT_EQ(Vector2D(2, 6), a + b);
    EXPECT_EQ(Vector2D(4, 2), a - b);
    EXPECT_EQ(Vector2D(-3, -4), -a);
    EXPECT_EQ(Vector2D(6, 8), a * 2);
    EXPECT_EQ(Vector2D(1.5, 2), a / 2);
    // The dot product is 3 * -1 + 4 * 2 = 5 and the cross product 3 * 2 - 4 * -1 = 10; dotCross
    // returns the two as one pair, in that order.
    EXPECT_EQ(5, a.dot(b));
    EXPECT_EQ(10, a.cross(b));
    EXPECT_EQ(Vector2D(5, 10), a.dotCross(b));
    EXPECT_EQ(5, a.length());
    EXPECT_EQ(25, a.squaredLength());
    EXPECT_EQ(Vector2D(-4, 3), a.perpendicularLeft());
    EXPECT_EQ(Vector2D(4, -3), a.perpendicularRight());
    EXPECT_EQ(Vector2D(7, 7), Vector2D::filled(7));
    EXPECT_EQ(std::atan2(4.0, 3.0), a.angle());
    expectNear(Vector2D(-4, 3), a.rotated(M_PI / 2));
    // The pair is (cos, -sin), so a quarter turn gives (0, -1), whereas fromAngle gives (cos,
    // sin).
    expectNear(Vector2D(0, -1), Vector2D::rotationPair(M_PI / 2));
    expectNear(Vector2D(0, 2), Vector2D::fromPolar(2, M_PI / 2));
    EXPECT_EQ(Vector2D(std::cos(0.3), std::sin(0.3)), Vector2D::fromAngle(0.3));
    EXPECT_EQ(u"(3, -0.25)", Vector2D(3, -0.25).toString());

    // Too short a vector becomes (0, 0) instead of being blown up by the division. The plain
    // version has its limit between 1e-10 and 2e-9 in length. The contour version tests the
    // squared length, so its limit is far coarser: 3e-5 squared is 9e-10 and vanishes, 4e-5
    // squared is 1.6e-9 and survives.
    EXPECT_EQ(Vector2D(0, 0), Vector2D(1e-10, 0).normalize());
    EXPECT_EQ(Vector2D(1, 0), Vector2D(2e-9, 0).normalize());
    EXPECT_EQ(Vector2D(0, 0), Vector2D(3e-5, 0).normalizedForContour());  // squared 9e-10
    EXPECT_EQ(Vector2D(1, 0), Vector2D(4e-5, 0).normalizedForContour());
    EXPECT_TRUE(Vector2D(9e-10, 0).isZero());
    // The limit itself no longer counts as zero.
    EXPECT_FALSE(Vector2D(1e-9, 0).isZero());

    Vector2D points[] = {{0, 1}, {2, 5}, {3, 5}, {1, -2}};
    // Points 1 and 2 share the greatest y, 5; the earlier index wins.
    EXPECT_EQ(1u, getTopmostPoint(points, 4));
}

TEST(Line2DTest, ParametersAndDistances) {
    // The direction becomes (4, 0), so x = 3 lies at (3 - 1) / 4 = 0.5, while getUnitDirection and
    // the distances are independent of that length.
    Line2D line = Line2D::through(Vector2D(1, 1), Vector2D(5, 1));
    EXPECT_EQ(Vector2D(5, 1), line.getEndPoint());
    EXPECT_EQ(Vector2D(1, 0), line.getUnitDirection());
    EXPECT_EQ(0.5, line.getParameter(Vector2D(3, 7)));
    EXPECT_EQ(Vector2D(3, 1), line.getClosestPoint(Vector2D(3, 7)));
    EXPECT_EQ(6, line.getDistance(Vector2D(3, 7)));
    EXPECT_EQ(36, line.getSquaredDistance(Vector2D(3, 7)));
    // Past the end the nearest point is (5, 1), which gives 2 * 2 + 3 * 3; before the start it is
    // (1, 1), which gives 1 * 1 + 3 * 3. The unbounded line would give 9 in both cases.
    EXPECT_EQ(4 + 9, line.getSquaredSegmentDistance(Vector2D(7, 4)));
    EXPECT_EQ(1 + 9, line.getSquaredSegmentDistance(Vector2D(0, 4)));
    // The slope is 1 / 2, so y = 1 + 6 * 0.5 = 4; x lies beyond the direction's end, which is
    // allowed.
    EXPECT_EQ(4, Line2D(Vector2D(0, 1), Vector2D(2, 1)).getYAt(6));

    // With a zero direction the projection would divide by zero. The line then acts as its origin:
    // the parameter is 0 and the distance from (4, 5) is sqrt(9 + 16) = 5.
    Line2D point(Vector2D(1, 1), Vector2D(0, 0));
    EXPECT_EQ(0, point.getParameter(Vector2D(5, 5)));
    EXPECT_EQ(5, point.getDistance(Vector2D(4, 5)));
    EXPECT_EQ(25, point.getSquaredDistance(Vector2D(4, 5)));
    EXPECT_EQ(25, point.getSquaredSegmentDistance(Vector2D(4, 5)));
}

TEST(Line2DTest, Intersections) {
    Line2D a(Vector2D(0, 0), Vector2D(2, 2));
    Line2D b(Vector2D(0, 2), Vector2D(2, -2));
    LineIntersection x = a.intersect(b);
    ASSERT_TRUE(x.valid);
    EXPECT_EQ(Vector2D(1, 1), x.point);
    // The parameter belongs to the line the method is called on: half of (2, 2) reaches (1, 1).
    LineParameter t = a.intersectParameter(b);
    ASSERT_TRUE(t.valid);
    EXPECT_EQ(0.5, t.parameter);

    LineIntersection parallel = a.intersect(Line2D(Vector2D(0, 1), Vector2D(4, 4)));
    EXPECT_FALSE(parallel.valid);
    // The point of a failed intersection is (0, 0), which could also be a real crossing, so the
    // flag has to be read first.
    EXPECT_EQ(Vector2D(0, 0), parallel.point);
    // A cross product of 1e-10 counts as parallel too.
    EXPECT_FALSE(
        Line2D(Vector2D(), Vector2D(1, 0)).intersect(Line2D(Vector2D(0, 1), Vector2D(1, 1e-10))).valid);
    EXPECT_FALSE(a.intersectParameter(Line2D(Vector2D(0, 1), Vector2D(4, 4))).valid);

    // Touching ends count as intersecting.
    Line2D s1 = Line2D::through(Vector2D(0, 0), Vector2D(1, 0));
    Line2D s2 = Line2D::through(Vector2D(1, 0), Vector2D(1, 1));
    EXPECT_TRUE(s1.segmentsIntersect(s2));
    Line2D s3 = Line2D::through(Vector2D(1.5, -1), Vector2D(1.5, 1));
    EXPECT_FALSE(s1.segmentsIntersect(s3));
    EXPECT_TRUE(s1.segmentsDoNotIntersect(s3));
    // Only the argument is bounded here. The line y = 0 reaches x = 1.5 although the segment s1
    // ends at 1; the parallel segment and the one starting at y = 1 are not met.
    EXPECT_TRUE(s1.crossesSegment(s3));  // the line is unbounded
    EXPECT_FALSE(s1.crossesSegment(Line2D::through(Vector2D(0, 1), Vector2D(1, 1))));
    EXPECT_FALSE(s1.crossesSegment(Line2D::through(Vector2D(1, 1), Vector2D(1, 2))));
}

// The kind selects how the angle from a->b to a->p is reported. Kind 0 counts counterclockwise and
// kind 1 clockwise, so (0, 1) is a quarter turn in one and three quarters in the other. Kinds 2
// and 3 report a zero angle as a full turn, and kind 4 gives the unsigned angle. A point 1e-10
// below the axis snaps to 0 instead of almost a full turn, and the unknown kind 9 yields 0.
TEST(Line2DTest, LineCoordinates) {
    Vector2D a(0, 0), b(1, 0);
    struct Case {
        Vector2D p;
        int kind;
        double angle;
    } cases[] = {
        {{5, 0}, 0, 0},         {{5, 0}, 2, TWO_PI},   {{5, 0}, 1, 0},
        {{5, 0}, 3, TWO_PI},    {{0, 1}, 0, M_PI / 2}, {{0, 1}, 1, 3 * M_PI / 2},
        {{0, -1}, 4, M_PI / 2}, {{-1, 0}, 4, M_PI},    {{5, -1e-10}, 0, 0},
        {{0, 1}, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << " " << c.p.y << " kind " << c.kind);
        EXPECT_NEAR(c.angle, getLineCoordinates(a, b, c.p, c.kind), 1e-15);
    }
}

TEST(Circle2DTest, Constructions) {
    Circle2D c = circleThroughThreePoints(Vector2D(4, 2), Vector2D(1, 5), Vector2D(-2, 2));
    EXPECT_NEAR(1, c.x, 1e-12);
    EXPECT_NEAR(2, c.y, 1e-12);
    EXPECT_NEAR(3, c.radius, 1e-12);
    // Collinear points have no circle; the answer is a zeroed circle, recognised by its radius of
    // 0.
    Circle2D none = circleThroughThreePoints(Vector2D(0, 0), Vector2D(1, 1), Vector2D(2, 2));
    EXPECT_EQ(0, none.x);
    EXPECT_EQ(0, none.y);
    EXPECT_EQ(0, none.radius);

    // The half chord is 1, so the centre lies sqrt(2 - 1) = 1 away from the middle (1, 0). The
    // flag picks the side: false is left of the way from the first point to the second, true is
    // right.
    Circle2D left = circleThroughTwoPoints(Vector2D(0, 0), Vector2D(2, 0), std::sqrt(2.0), false);
    EXPECT_NEAR(1, left.x, 1e-15);
    EXPECT_NEAR(1, left.y, 1e-15);
    Circle2D right = circleThroughTwoPoints(Vector2D(0, 0), Vector2D(2, 0), std::sqrt(2.0), true);
    EXPECT_NEAR(-1, right.y, 1e-15);
    // A radius of 0.9 is shorter than the half chord of 1, so no circle reaches both points.
    EXPECT_EQ(0, circleThroughTwoPoints(Vector2D(0, 0), Vector2D(2, 0), 0.9, false).radius);

    // The centre lies on the normal to the tangent (1, 0) at the start, at equal distance from
    // both points: (0, 2). If the end lies straight ahead, as in the last case, the radius would
    // be infinite and 0 is returned.
    Circle2D tangent = circleTangentAtStart(Vector2D(0, 0), Vector2D(2, 2), Vector2D(1, 0));
    EXPECT_NEAR(0, tangent.x, 1e-15);
    EXPECT_NEAR(2, tangent.y, 1e-15);
    EXPECT_NEAR(2, tangent.radius, 1e-15);
    EXPECT_EQ(0, circleTangentAtStart(Vector2D(0, 0), Vector2D(2, 0), Vector2D(1, 0)).radius);

    // A right-angled corner: the centre at r / sin(45 degrees) along the bisector.
    Circle2D fillet = filletCircle(1, Vector2D(0, 0), Vector2D(5, 0), Vector2D(0, 5));
    EXPECT_NEAR(1, fillet.x, 1e-15);
    EXPECT_NEAR(1, fillet.y, 1e-15);
    EXPECT_EQ(1, fillet.radius);
    // Both arms leave the corner in the same direction, so there is no angle to round. The centre
    // falls back to the corner and the radius to 0.
    Circle2D straight = filletCircle(1, Vector2D(3, 4), Vector2D(5, 4), Vector2D(6, 4));
    EXPECT_EQ(3, straight.x);
    EXPECT_EQ(0, straight.radius);

    // The result depends on the length of the first vector, 3, and not on that of the second.
    // Parallel input returns the first vector, opposite input the first vector turned left, and a
    // second vector of 1e-5 is too short to have a direction.
    EXPECT_EQ(Vector2D(3, 3), bisector(Vector2D(0, 3), Vector2D(6, 0)));
    EXPECT_EQ(Vector2D(0, 3), bisector(Vector2D(0, 3), Vector2D(0, 1)));
    EXPECT_EQ(Vector2D(-3, 0), bisector(Vector2D(0, 3), Vector2D(0, -1)));
    EXPECT_EQ(Vector2D(0, 0), bisector(Vector2D(0, 3), Vector2D(0, 1e-5)));

    EXPECT_EQ(5, Circle2D(Vector2D(1, 1), Vector2D(4, 5)).radius);
    EXPECT_EQ(u"((1, 2), 3.5)", Circle2D(1, 2, 3.5).toString());
}

// The line is unbounded: the last case starts at y = -5 with a direction of length 1 and still
// finds both points. They come in the order of the direction, and the points stay (0, 0) when the
// count is 0.
TEST(Circle2DTest, CircleLineIntersections) {
    Circle2D unit(0, 0, 1);
    struct Case {
        Line2D line;
        int count;
        Vector2D first, second;
    } cases[] = {
        {{{-2, 0}, {4, 0}}, 2, {-1, 0}, {1, 0}},
        {{{-2, 1}, {4, 0}}, 2, {0, 1}, {0, 1}},  // touching: two equal points
        {{{-2, 2}, {4, 0}}, 0, {0, 0}, {0, 0}},
        {{{0, 0}, {0, 0}}, 0, {0, 0}, {0, 0}},  // zero-length direction
        {{{0, -5}, {0, 1}}, 2, {0, -1}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line.origin.x << " " << c.line.origin.y);
        CircleIntersection x = intersectCircleLine(unit, c.line);
        EXPECT_EQ(c.count, x.count);
        expectNear(c.first, x.first);
        expectNear(c.second, x.second);
    }
}

TEST(Circle2DTest, CircleCircleIntersectionsAndTangents) {
    CircleIntersection concentric = intersectCircles(Circle2D(0, 0, 1), Circle2D(0, 0, 2));
    EXPECT_EQ(0, concentric.count);
    CircleIntersection apart = intersectCircles(Circle2D(0, 0, 1), Circle2D(5, 0, 1));
    EXPECT_EQ(0, apart.count);
    // Touching circles report a count of 1 with both points filled in, unlike a touching line,
    // which reports 2.
    CircleIntersection touching = intersectCircles(Circle2D(0, 0, 1), Circle2D(2, 0, 1));
    EXPECT_EQ(1, touching.count);
    EXPECT_EQ(Vector2D(1, 0), touching.first);
    EXPECT_EQ(Vector2D(1, 0), touching.second);
    // The chord is halfway, at x = 4, and sqrt(25 - 16) = 3 from the axis. The first point lies to
    // the left of the way from the first centre to the second.
    CircleIntersection two = intersectCircles(Circle2D(0, 0, 5), Circle2D(8, 0, 5));
    EXPECT_EQ(2, two.count);
    expectNear(Vector2D(4, 3), two.first);
    expectNear(Vector2D(4, -3), two.second);

    // No tangent starts inside the circle, so the point itself comes back twice.
    auto inside = tangentPoints(Circle2D(0, 0, 2), Vector2D(1, 0));
    EXPECT_EQ(Vector2D(1, 0), inside.first);
    EXPECT_EQ(Vector2D(1, 0), inside.second);
    auto points = tangentPoints(Circle2D(0, 0, 1), Vector2D(-2, 0));
    double beta = std::asin(0.5);
    expectNear(Vector2D(-2 + 2 * std::cos(beta), 2 * std::sin(beta)), points.first);
    expectNear(Vector2D(-2 + 2 * std::cos(beta), -2 * std::sin(beta)), points.second);
}

}  // namespace

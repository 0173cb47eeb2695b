/*
 * Tests the polygon helpers, which mostly take a pointer and a count and treat the outline as
 * closed from the last point back to the first. Counterclockwise outlines have positive area and
 * winding, and a pair of squares running opposite ways shows which results depend on direction.
 * Simplification is checked twice, by a table of exact results and by a distance and area property
 * over dense and random outlines. The walk tests drive walkEdges directly with state objects that
 * gather a length or an angle or stop the walk when they find something. Inputs with too few
 * points appear throughout, because their fallback values differ between functions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/Polygon.h"

namespace {

const double PI = 3.141592653589793;

using Points = std::vector<Vector2D>;

// The two squares have the same corners and the same first point and differ only in direction.
const Points CCW_SQUARE = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
const Points CW_SQUARE = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};

// The helpers take an unsigned count, so the size is narrowed here in one place.
unsigned count(const Points& points) { return static_cast<unsigned>(points.size()); }

TEST(PolygonTest, SignedArea) {
    Points cwUnit = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_EQ(-1, getSignedArea(cwUnit.data(), 4));
    EXPECT_EQ(1, getArea(cwUnit.data(), 4));
    EXPECT_EQ(4, getSignedArea(CCW_SQUARE.data(), 4));
    // Two points enclose nothing, so the area is 0 without a special error value.
    EXPECT_EQ(0, getSignedArea(CCW_SQUARE.data(), 2));
    // The orientation is twice the signed area of the triangle: 2 * 1 - 0 * 0 = 2.
    EXPECT_EQ(2, orientation({0, 0}, {2, 0}, {0, 1}));
}

// The result repeats its first point at the end, except that empty and single-point input stays as
// it is. The start is not fixed: when it lies inside a straight run it is dropped and the outline
// begins at a corner, as (1, 0) gives way to (0, 0). The spike must keep (5, 0) although its other
// two points are only 0.001 apart.
TEST(PolygonTest, SimplifyClosedPolyline) {
    struct Case {
        const char* name;
        Points input;
        double tolerance;
        Points expected;
    } cases[] = {
        {"empty", {}, 0.01, {}},
        {"square with points on its edges",
         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}},
         0.01,
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}},
        {"already closed",
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}},
         0.01,
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}},
        {"near-collinear points merge",
         {{0, 0}, {1, 0.001}, {2, 0}, {2, 2}, {0, 2}},
         0.01,
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}},
        {"start in the middle of a straight run",
         {{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}},
         0.01,
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}},
        {"the first point stays although the second lies within the tolerance",
         {{0, 0}, {0, 0.001}, {2, 0}, {2, 2}, {0, 2}},
         0.01,
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}},
        {"a point just after a corner keeps the corner",
         {{0, 0}, {10, 0}, {10, 0.001}, {10, 10}, {0, 10}},
         0.01,
         {{0, 0}, {10, 0.001}, {10, 10}, {0, 10}, {0, 0}}},
        {"a point on the closing edge merges into it",
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1}},
         0.01,
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}},
        {"a spike keeps its tip", {{0, 0}, {5, 0}, {0, 0.001}}, 0.01, {{0, 0}, {5, 0}, {0, 0.001}, {0, 0}}},
        {"repeated points", {{0, 0}, {0, 0}, {2, 0}, {2, 0}, {2, 2}}, 0, {{0, 0}, {2, 0}, {2, 2}, {0, 0}}},
        {"single point", {{3, 4}}, 0.01, {{3, 4}}},
    };
    for (const Case& c : cases) {
        // Simplification rewrites the vector in place, so each case works on a copy and its input
        // stays readable.
        Points points = c.input;
        simplifyClosedPolyline(points, c.tolerance);
        // The points are compared exactly, which holds because the result consists of input points
        // and not of averaged or fitted ones.
        EXPECT_EQ(c.expected, points) << c.name;
    }
}

// Measures to the segments between consecutive points and adds no closing edge, so the outline
// must repeat its first point, as simplified ones do. It must also hold at least one point, since
// the first is read before the loop.
double distanceToOutline(const Vector2D& p, const Points& outline) {
    double best = (p - outline[0]).length();
    for (size_t k = 1; k < outline.size(); ++k) {
        Vector2D a = outline[k - 1];
        Vector2D ab = outline[k] - a;
        // Clamping keeps the foot of the perpendicular on the segment. A zero-length segment gets
        // t = 0, which avoids dividing by zero and measures to its start.
        double t = ab.squaredLength() == 0 ? 0 : std::clamp((p - a).dot(ab) / ab.squaredLength(), 0.0, 1.0);
        best = std::min(best, (p - (a + ab * t)).length());
    }
    return best;
}

// Every input point stays within the tolerance of the result, so corners survive and
// the area changes by no more than the perimeter times the tolerance.
void expectFaithful(const Points& input, double tolerance, const char* name) {
    Points output = input;
    simplifyClosedPolyline(output, tolerance);
    // A failed ASSERT leaves only this helper, not the calling test. Two points are the least that
    // form a segment to measure against.
    ASSERT_GE(output.size(), 2u) << name;
    // The distance limit is widened by one part in a billion so that a point exactly at the
    // tolerance does not fail through rounding.
    for (const Vector2D& p : input)
        ASSERT_LE(distanceToOutline(p, output), tolerance * (1 + 1e-9)) << name << " " << p.x << "," << p.y;
    double area = getSignedArea(input.data(), count(input));
    double perimeter = getPerimeter(input.data(), count(input));
    EXPECT_NEAR(area, getSignedArea(output.data(), count(output)), perimeter * tolerance) << name;
}

TEST(PolygonTest, SimplificationKeepsCorners) {
    // A 10 x 10 square sampled every 0.005, from a corner and from the middle of an edge.
    Points square;
    for (int side = 0; side < 4; ++side) {
        const Vector2D corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        Vector2D a = corners[side];
        Vector2D b = corners[(side + 1) % 4];
        // k stops short of 2000, so a side does not emit its end corner, which the next side emits
        // as its start. The step of 10 / 2000 = 0.005 is half the tolerance, so neighbours of a
        // corner lie within reach of it and could wrongly replace it without the simplification
        // noticing.
        for (int k = 0; k < 2000; ++k)
            square.push_back(a + (b - a) * (k / 2000.0));
    }
    Points simplified = square;
    simplifyClosedPolyline(simplified, 0.01);
    // Four corners and the repeated first point.
    ASSERT_EQ(5u, simplified.size());
    const Vector2D corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (size_t k = 0; k < 5; ++k)
        EXPECT_LE((simplified[k] - corners[k]).length(), 0.01) << k;
    // The bound is the perimeter times the tolerance: 40 * 0.01 = 0.4.
    EXPECT_NEAR(100, getArea(simplified.data(), 5), 0.4);
    expectFaithful(square, 0.01, "square from a corner");
    // A side has 2000 points, so a rotation by 1000 starts the outline at (5, 0). Only the general
    // property is checked then, because the starting corner may differ.
    std::rotate(square.begin(), square.begin() + 1000, square.end());
    expectFaithful(square, 0.01, "square from the middle of an edge");
}

TEST(PolygonTest, SimplificationStaysWithinTheToleranceOfRandomOutlines) {
    // The fixed seed makes a failing shape come up again on the next run.
    std::mt19937 random(22);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int shape = 0; shape < 200; ++shape) {
        // A star-shaped outline with noise, sampled densely or sparsely, either way round.
        int n = 3 + static_cast<int>(unit(random) * 400);
        double tolerance = 0.001 + unit(random) * 0.1;
        // The noise is used as plus or minus half its value, which is at most the tolerance, so
        // the wobble ranges from nothing to about what simplification may remove.
        double noise = unit(random) * tolerance * 2;
        int lobes = 1 + static_cast<int>(unit(random) * 6);
        Points outline;
        for (int k = 0; k < n; ++k) {
            double angle = 2 * PI * k / n;
            // The lobes move the radius by less than 2 around 5 and the noise by little more than
            // 0.1, so it stays positive. With the angle rising steadily, the outline does not
            // cross itself and its area is meaningful.
            double radius = 5 + std::sin(lobes * angle) * unit(random) * 2 + (unit(random) - 0.5) * noise;
            outline.push_back(Vector2D(std::cos(angle), std::sin(angle)) * radius);
        }
        // Odd shapes run clockwise, which gives a negative area and turns of the other sign.
        if (shape % 2 == 1)
            std::reverse(outline.begin(), outline.end());
        expectFaithful(outline, tolerance, "random outline");
    }
}

TEST(PolygonTest, ContainmentAndWinding) {
    struct Case {
        Vector2D point;
        bool inside;
        int windingCCW;
    } cases[] = {
        {{1, 1}, true, 1},
        {{3, 1}, false, 0},
        {{1, -1}, false, 0},
        // On an edge line: the other edges decide.
        {{0, 1}, true, 1},
        {{2, 1}, false, 0},
    };
    for (const Case& c : cases) {
        // Containment does not depend on the direction of the outline, while the winding number
        // below changes its sign.
        EXPECT_EQ(c.inside, isInside(c.point, CCW_SQUARE.data(), 4)) << c.point.x << "," << c.point.y;
        EXPECT_EQ(c.inside, isInside(c.point, CW_SQUARE.data(), 4)) << c.point.x << "," << c.point.y;
        EXPECT_EQ(c.windingCCW, getWindingNumber(c.point, CCW_SQUARE.data(), 4))
            << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(-1, getWindingNumber({1, 1}, CW_SQUARE.data(), 4));
    // Fewer than three points have no inside, even for a point that the full square contains.
    EXPECT_FALSE(isInside({1, 1}, CCW_SQUARE.data(), 2));

    EXPECT_NEAR(2 * PI, getWindingAngle({1, 1}, CCW_SQUARE.data(), 4), 1e-12);
    EXPECT_NEAR(-2 * PI, getWindingAngle({1, 1}, CW_SQUARE.data(), 4), 1e-12);
    // Seen from outside, the angles of the edges cancel instead of adding up to a full turn.
    EXPECT_NEAR(0, getWindingAngle({5, 1}, CCW_SQUARE.data(), 4), 1e-12);
    // Repeats and an explicit closing point add nothing.
    Points repeated = {{0, 0}, {0, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}, {0, 0}};
    EXPECT_NEAR(2 * PI, getWindingAngle({1, 1}, repeated.data(), count(repeated)), 1e-12);
    EXPECT_EQ(0, getWindingAngle({1, 1}, CCW_SQUARE.data(), 1));
}

TEST(PolygonTest, DistancesAndCrossings) {
    // Nearest to the closing edge (0, 2) -> (0, 0): index n.
    EXPECT_EQ(4u, getClosestEdge({-1, 1}, CCW_SQUARE.data(), 4));
    // An edge is numbered by the point it ends at, so edge 1 runs from point 0 to point 1 and the
    // closing edge has the index n.
    EXPECT_EQ(1u, getClosestEdge({1, -1}, CCW_SQUARE.data(), 4));
    // (0, 0) is as near to the closing edge as to edge 1: the closing edge stays.
    EXPECT_EQ(4u, getClosestEdge({-1, -1}, CCW_SQUARE.data(), 4));
    // Two points are not enough for an outline, and 0 is returned, which is not the number of any
    // edge.
    EXPECT_EQ(0u, getClosestEdge({-1, -1}, CCW_SQUARE.data(), 2));

    EXPECT_EQ(1, getDistance({3, 1}, CCW_SQUARE.data(), 4));
    // A single point is measured directly: sqrt(9 + 16) = 5. An empty outline gives 0, which looks
    // the same as touching, so callers have to check the count.
    EXPECT_EQ(5, getDistance({3, 4}, CCW_SQUARE.data(), 1));
    EXPECT_EQ(0, getDistance({3, 4}, CCW_SQUARE.data(), 0));

    Line2D horizontal({-5, 1}, {1, 0});
    EXPECT_EQ(2, countLineCrossings(CCW_SQUARE.data(), 4, horizontal));
    EXPECT_EQ(2, countLineCrossings(CCW_SQUARE, horizontal));
    // Through a vertex both edges there count; the parallel edges never do.
    EXPECT_EQ(2, countLineCrossings(CCW_SQUARE, Line2D({-5, 0}, {1, 0})));
    // The diagonal passes through two corners, and both edges at each corner count: 2 * 2 = 4.
    EXPECT_EQ(4, countLineCrossings(CCW_SQUARE, Line2D({-1, -1}, {1, 1})));
    EXPECT_EQ(0, countLineCrossings(Points{}, horizontal));

    EXPECT_EQ(0, countCrossingsInSet({}, {1, 1}));
    // The counts fit a vertical line through the point: x = 1 meets the bottom and top edges, and
    // x = 9 meets nothing. A horizontal line at y = 1 would meet two edges from either point. An
    // empty polygon in the set adds nothing.
    EXPECT_EQ(2, countCrossingsInSet({CCW_SQUARE, {}}, {1, 1}));
    EXPECT_EQ(0, countCrossingsInSet({CCW_SQUARE}, {9, 1}));

    // The line starts at x = -5 with a unit direction, so the square from x = 0 to 2 covers the
    // parameters 5 to 7.
    EXPECT_EQ(std::make_pair(5.0, 7.0), getLineParameterRange(CCW_SQUARE.data(), 4, horizontal));
    EXPECT_EQ(std::make_pair(0.0, 0.0), getLineParameterRange(CCW_SQUARE.data(), 1, horizontal));

    // The line is taken as the segment from its origin to origin plus direction. The first ends at
    // (1.5, 1.5), still inside; the second ends at (4, 1) and passes the edge x = 2.
    EXPECT_TRUE(crossesNoEdge(CCW_SQUARE.data(), 4, Line2D({0.5, 0.5}, {1, 1})));
    EXPECT_FALSE(crossesNoEdge(CCW_SQUARE.data(), 4, Line2D({1, 1}, {3, 0})));
    // A single point has no edge to cross, yet the answer is false: it means "not established" and
    // not that a crossing was found.
    EXPECT_FALSE(crossesNoEdge(CCW_SQUARE.data(), 1, Line2D({1, 1}, {3, 0})));

    Points inner = {{0.5, 0.5}, {1, 0.5}, {1, 1}};
    Points across = {{1, 1}, {5, 1}, {5, 5}};
    // Only edges that meet count, so a polygon lying wholly inside the other does not intersect
    // it.
    EXPECT_FALSE(polygonsIntersect(CCW_SQUARE.data(), 4, inner.data(), 3));
    EXPECT_TRUE(polygonsIntersect(CCW_SQUARE.data(), 4, across.data(), 3));
    EXPECT_FALSE(polygonsIntersect(CCW_SQUARE.data(), 4, across.data(), 0));

    Points beside = {{3, 1}, {4, 1}, {4, 5}};
    Points point = {{5, 5}};
    EXPECT_EQ(1, getDistanceBetween(CCW_SQUARE.data(), 4, beside.data(), 3));
    EXPECT_EQ(0, getDistanceBetween(CCW_SQUARE.data(), 4, across.data(), 3));
    // Against the two points (0, 0) and (2, 0) the nearest is (2, 0): 3 * 3 + 5 * 5 = 34.
    EXPECT_EQ(std::sqrt(34.0), getDistanceBetween(point.data(), 1, CCW_SQUARE.data(), 2));
    EXPECT_EQ(1, getDistanceBetween(point.data(), 1, beside.data(), 3));
    // Here an empty polygon gives -1, which no real distance can be, unlike the 0 that getDistance
    // returns.
    EXPECT_EQ(-1, getDistanceBetween(point.data(), 1, beside.data(), 0));
}

TEST(PolygonTest, ShapeChecks) {
    // The bowtie's first and third edges cross at (1, 1). The repeated point makes a zero-length
    // edge, which must not be taken for a crossing.
    Points bowtie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    Points repeated = {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}};
    Points lShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    EXPECT_TRUE(isSelfIntersecting(bowtie.data(), 4));
    EXPECT_FALSE(isSimple(bowtie.data(), 4));
    EXPECT_FALSE(isSelfIntersecting(CCW_SQUARE.data(), 4));
    EXPECT_FALSE(isSelfIntersecting(repeated.data(), count(repeated)));
    EXPECT_FALSE(isSelfIntersecting(lShape.data(), count(lShape)));
    EXPECT_FALSE(isSelfIntersecting(bowtie.data(), 2));

    EXPECT_TRUE(isNonConvex(lShape.data(), count(lShape)));
    EXPECT_FALSE(isNonConvex(CCW_SQUARE.data(), 4));
    EXPECT_FALSE(isNonConvex(CW_SQUARE.data(), 4));
    // The first three points of the L form a plain triangle; the notch at (1, 1) comes after them.
    EXPECT_FALSE(isNonConvex(lShape.data(), 3));

    // Corners are proper when no point repeats its neighbour and no three in a row are collinear,
    // with the corner at the first point included. The flag says that the last point repeats the
    // first; if it does not, the outline is rejected.
    struct Corners {
        const char* name;
        Points points;
        bool explicitlyClosed;
        bool proper;
    } corners[] = {
        {"square", CCW_SQUARE, false, true},
        {"explicitly closed square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, true, true},
        {"not closed though said so", CCW_SQUARE, true, false},
        {"repeated point", repeated, false, false},
        {"collinear point", {{0, 0}, {1, 0}, {2, 0}, {2, 2}}, false, false},
        {"collinear at the first point", {{1, 0}, {2, 0}, {2, 2}, {0, 0}}, false, false},
        {"collinear at the first point, closed", {{1, 0}, {2, 0}, {2, 2}, {0, 0}, {1, 0}}, true, false},
        {"single point", {{1, 1}}, true, true},
    };
    for (const Corners& c : corners)
        EXPECT_EQ(c.proper, cornersAreProper(c.points.data(), count(c.points), c.explicitlyClosed)) << c.name;

    // The path turns right round at (2, 0) and runs straight on through (1, 0), so it has both a
    // reversal and a zero turn. The straight outline below has only the latter.
    Points outAndBack = {{0, 0}, {1, 0}, {2, 0}, {1, 0}};
    EXPECT_TRUE(hasReversal(outAndBack.data(), 4));
    EXPECT_TRUE(hasZeroTurn(outAndBack.data(), 4));
    Points straight = {{0, 0}, {1, 0}, {2, 0}, {2, 2}};
    EXPECT_FALSE(hasReversal(straight.data(), 4));
    EXPECT_TRUE(hasZeroTurn(straight.data(), 4));
    EXPECT_FALSE(hasReversal(CCW_SQUARE.data(), 4));
    EXPECT_FALSE(hasZeroTurn(CCW_SQUARE.data(), 4));
    EXPECT_FALSE(hasReversal(outAndBack.data(), 2));
}

TEST(PolygonTest, Measures) {
    EXPECT_EQ(8, getPerimeter(CCW_SQUARE.data(), 4));
    // Starting the sum with the closing edge must not change the result.
    EXPECT_EQ(8, getPerimeterClosingFirst(CCW_SQUARE.data(), 4));
    // With two points the way back counts as well: 2 + 2 = 4.
    EXPECT_EQ(4, getPerimeter(CCW_SQUARE.data(), 2));
    EXPECT_EQ(0, getPerimeter(CCW_SQUARE.data(), 1));
    // The diameter is the greatest distance between two points, here the diagonal.
    EXPECT_EQ(std::sqrt(8.0), getDiameter(CCW_SQUARE.data(), 4));
    EXPECT_EQ(0, getDiameter(CCW_SQUARE.data(), 1));

    EXPECT_EQ(Vector2D(1, 1), getCentroid(CCW_SQUARE.data(), 4));
    EXPECT_EQ(getCentroid(CW_SQUARE.data(), 4), getCentroid(CCW_SQUARE.data(), 4));
    // Two points have no area to divide by, and the centroid is their midpoint.
    EXPECT_EQ(Vector2D(1, 0), getCentroid(CCW_SQUARE.data(), 2));
    EXPECT_EQ(Vector2D(0, 0), getCentroid(CCW_SQUARE.data(), 1));
    // With a count of 0 the pointer must not be read, so null is allowed here and for the bounding
    // box.
    EXPECT_EQ(Vector2D(0, 0), getCentroid(nullptr, 0));
    Points triangle = {{0, 0}, {3, 0}, {0, 3}};
    EXPECT_EQ(Vector2D(1, 1), getCentroid(triangle.data(), 3));

    BoundingBox2D box = getBoundingBox(triangle.data(), 3);
    EXPECT_EQ(Vector2D(0, 0), box.minimum);
    EXPECT_EQ(Vector2D(3, 3), box.maximum);
    EXPECT_EQ(Vector2D(0, 0), getBoundingBox(nullptr, 0).maximum);
}

TEST(PolygonTest, CleanUpAndTransforms) {
    // Only neighbours that are equal are merged. The last (0, 0) stays although it equals the
    // first, so the list is treated as open.
    Points points = {{0, 0}, {0, 0}, {1, 0}, {0, 0}, {0, 0}};
    removeDuplicates(points);
    EXPECT_EQ((Points{{0, 0}, {1, 0}, {0, 0}}), points);

    // The distance is measured from the last point kept, not from the previous one: 0.5 and 1 are
    // dropped, 1.2 is kept, and 3 is 1.8 further on.
    points = {{0, 0}, {0.5, 0}, {1, 0}, {1.2, 0}, {3, 0}};
    removeCloserThan(points, 1);
    EXPECT_EQ((Points{{0, 0}, {1.2, 0}, {3, 0}}), points);
    points = {{0, 0}, {1, 0}, {2.5, 0}};
    removeCloserThan(points, 1);  // a distance equal to the limit is dropped
    EXPECT_EQ((Points{{0, 0}, {2.5, 0}}), points);

    scale(points, 2);
    EXPECT_EQ((Points{{0, 0}, {5, 0}}), points);
    reverse(points);
    EXPECT_EQ((Points{{5, 0}, {0, 0}}), points);

    // The fourth column is a shift. For (1, 2) at z = 3, x becomes -2 + 10 = 8 and y becomes 1 + 2
    // * 3 = 7. Planar points share the z passed in, while spatial points bring their own, so (3,
    // 4, 0) gives y = 3.
    const double matrix[2][4] = {{0, -1, 0, 10}, {1, 0, 2, 0}};
    Points planar = {{1, 2}, {3, 4}};
    EXPECT_EQ((Points{{8, 7}, {6, 9}}), transformPoints(planar.data(), 2, 3, matrix));
    Vector3D spatial[] = {{1, 2, 3}, {3, 4, 0}};
    EXPECT_EQ((Points{{8, 7}, {6, 3}}), transformPoints(spatial, 2, matrix));
}

TEST(PolygonTest, Walks) {
    PerimeterState perimeter;
    EXPECT_TRUE(walkEdges(CCW_SQUARE.data(), 4, perimeter));
    EXPECT_EQ(8, perimeter.length);

    Points same = {{1, 1}, {1, 1}, {1, 1}};
    PerimeterState none;
    // Coincident points leave no edge to visit, and the walk reports this with false, as it does
    // for a single point.
    EXPECT_FALSE(walkEdges(same.data(), 3, none));
    EXPECT_FALSE(walkEdges(CCW_SQUARE.data(), 1, none));

    WindingAngleState winding(Vector2D(1, 1));
    EXPECT_TRUE(walkEdges(CCW_SQUARE.data(), 4, winding));
    EXPECT_NEAR(2 * PI, winding.angle, 1e-12);

    // The detectors stop early when they find something.
    Points outAndBack = {{0, 0}, {1, 0}, {0, 0}};
    // False also means that the state stopped the walk, so the found flag, not the return value,
    // tells whether there is a reversal.
    ReversalState reversal;
    EXPECT_FALSE(walkEdges(outAndBack.data(), 3, reversal));
    EXPECT_TRUE(reversal.found);
    ZeroTurnState zeroTurn;
    EXPECT_TRUE(walkEdges(CCW_SQUARE.data(), 4, zeroTurn));
    EXPECT_FALSE(zeroTurn.found);
    // A first edge along (1, -1) or (-1, 1) is not compared with the initial direction.
    for (const Points& diagonal : {Points{{0, 0}, {1, -1}, {0, -3}}, Points{{0, 0}, {-1, 1}, {0, 3}}}) {
        // A fresh state is needed for each outline, because a walk leaves its last direction and
        // its found flag behind.
        ZeroTurnState first;
        EXPECT_TRUE(walkEdges(diagonal.data(), 3, first));
        EXPECT_FALSE(first.found);
        EXPECT_FALSE(hasZeroTurn(diagonal.data(), 3));
        EXPECT_FALSE(hasReversal(diagonal.data(), 3));
    }
}

}  // namespace

/*
 * Checks how Boundary2D reports on and alters a contour, which is an ordered run of line and arc
 * entities. The tests build small contours from getLine, getArc and the shared contour helpers,
 * then compare results with values worked out by hand. Where the code promises exact closure or
 * exact coordinates they use EXPECT_EQ, and where roots or angles enter they allow a small
 * tolerance. Several tests copy a contour before changing it, so that the copy serves as the
 * reference or takes a second path. Empty contours, single entities, zero radii and arcs whose two
 * ends coincide recur because each follows its own rule.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry/Boundary2D.h"
#include "geometry/Polygon.h"
#include "geometry/tests/ContourTestSupport.h"
#include "geometry/tests/GeometryTestSupport.h"

using contourtest::circle;
using contourtest::polygon;
using contourtest::sameEntities;
using contourtest::square;

namespace {

using geometrytest::expectNear;

const double PI = 3.141592653589793;

// Reads the first four bytes of an entity as one word, so the tests see the bit layout itself and
// not just the accessors. This depends on the type and flag sharing the first 32 bits of Entity; a
// member placed before them would break it. memcpy avoids the aliasing trouble of a pointer cast.
uint32_t typeWord(const Boundary2D::Entity& entity) {
    uint32_t word;
    std::memcpy(&word, &entity, sizeof word);
    return word;
}

TEST(Boundary2DTest, EntityTypeWord) {
    Boundary2D::Entity line = Boundary2D::getLine({1, 2}, {3, 4});
    Boundary2D::Entity arc = Boundary2D::getArc({1, 0}, {0, 1}, {0, 0}, true);
    // Bit 31 holds the flag, which the factory functions set to 1, and the low bits hold the type:
    // 0 for a line and 1 for an arc. A line therefore reads 0x80000000 and an arc 0x80000001.
    EXPECT_EQ(0x80000000u, typeWord(line));
    EXPECT_EQ(0x80000001u, typeWord(arc));
    EXPECT_TRUE(line.isLine());
    EXPECT_TRUE(arc.isArc());
    EXPECT_EQ(Vector2D(0, 0), line.center);

    // Entities rebuilt from kernel output may carry any type word: bits 0-30 read signed.
    Boundary2D::Entity raw;
    // Bits 0-30 are all ones, which a signed 31-bit field reads as -1, while bit 31 is clear and
    // gives flag 0. A type of -1 must count as neither line nor arc.
    uint32_t word = 0x7FFFFFFF;
    std::memcpy(static_cast<void*>(&raw), &word, sizeof word);
    EXPECT_EQ(-1, raw.type);
    EXPECT_EQ(0u, raw.flag);
    EXPECT_FALSE(raw.isLine() || raw.isArc());
    Boundary2D::Entity copy = arc;
    EXPECT_EQ(typeWord(arc), typeWord(copy));
}

TEST(Boundary2DTest, ClosureRules) {
    Boundary2D empty;
    Boundary2D pointLine;
    pointLine.add(Boundary2D::getLine({1, 1}, {1, 1}));
    Boundary2D fullArc;
    fullArc.add(Boundary2D::getArc({1, 0}, {1, 0}, {0, 0}, false));
    // Goes out along the x axis and back to (gap, 0), so the last end misses the first start at
    // (0, 0) by exactly gap.
    auto openBy = [](double gap) {
        Boundary2D contour;
        contour.add(Boundary2D::getLine({0, 0}, {1, 0}));
        contour.add(Boundary2D::getLine({1, 0}, {gap, 0}));
        return contour;
    };
    // The cases fix three rules. A lone line is not closed even when its ends coincide, though a
    // lone arc with equal ends is, being a full circle. A tolerance of 0 or less asks for exact
    // equality, and a positive one is inclusive: a gap of 1e-9 passes at 1e-9.
    struct Case {
        const char* name;
        Boundary2D contour;
        double tolerance;
        bool closed;
    } cases[] = {
        {"empty", empty, 1e-9, false},
        {"single line with equal ends", pointLine, 1e-9, false},
        {"single line, tolerance 1", pointLine, 1, false},
        {"single full-circle arc", fullArc, 1e-9, true},
        {"single full-circle arc, exact", fullArc, 0, true},
        {"exact, tolerance 0", openBy(0), 0, true},
        {"exact, tolerance -1", openBy(0), -1, true},
        {"gap 1e-12, tolerance 0", openBy(1e-12), 0, false},
        {"gap 1e-12, tolerance -1", openBy(1e-12), -1, false},
        {"gap equal to the tolerance", openBy(1e-9), 1e-9, true},
        {"gap above the tolerance", openBy(2e-9), 1e-9, false},
        {"gap 1e-12, tolerance 1e-9", openBy(1e-12), 1e-9, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.closed, c.contour.isClosed(c.tolerance)) << c.name;
}

TEST(Boundary2DTest, CloseAndSnapClosure) {
    Boundary2D contour;
    contour.add(Boundary2D::getLine({0, 0}, {1, 0}));
    contour.add(Boundary2D::getLine({1, 0}, {1e-12, 0}));
    // Copied before close() runs, so that close() and snapClosure() each start from the same 1e-12
    // gap.
    Boundary2D snapped = contour;

    // Exact comparison: a 1e-12 gap still gets its closing line.
    contour.close();
    ASSERT_EQ(3u, contour.getNumberOfEntities());
    EXPECT_EQ(Vector2D(1e-12, 0), contour.entities[2].start);
    EXPECT_EQ(Vector2D(0, 0), contour.entities[2].end);
    EXPECT_TRUE(contour.entities[2].isLine());
    EXPECT_EQ(1u, contour.entities[2].flag);
    // The added line ends exactly on the first start, so a second call finds nothing to close and
    // the count stays at 3.
    contour.close();
    EXPECT_EQ(3u, contour.getNumberOfEntities());

    // Unlike close(), this adds no entity: it moves the last end from (1e-12, 0) onto the first
    // start, which makes the contour closed even at tolerance 0.
    snapped.snapClosure();
    ASSERT_EQ(2u, snapped.getNumberOfEntities());
    EXPECT_EQ(Vector2D(0, 0), snapped.entities[1].end);
    EXPECT_TRUE(snapped.isClosed(0));

    // Fewer than 2 entities: neither adds nor moves anything.
    Boundary2D single;
    single.add(Boundary2D::getLine({0, 0}, {1, 0}));
    single.close();
    single.snapClosure();
    ASSERT_EQ(1u, single.getNumberOfEntities());
    EXPECT_EQ(Vector2D(1, 0), single.entities[0].end);
}

TEST(Boundary2DTest, SignedAreaCountsEndPointsOnly) {
    EXPECT_EQ(1, square(0, 0, 1, true).getSignedArea());
    EXPECT_EQ(-1, square(0, 0, 1, false).getSignedArea());
    EXPECT_TRUE(square(0, 0, 1, true).isCCW());
    EXPECT_FALSE(square(0, 0, 1, false).isCCW());

    // Two entities: area 0, which reads as counter-clockwise.
    Boundary2D twoArcs = circle({0, 0}, 1, true);
    EXPECT_EQ(0, twoArcs.getSignedArea());
    EXPECT_TRUE(twoArcs.isCCW());

    // An arc in place of a side leaves the area of the chords.
    Boundary2D bulged = square(0, 0, 2, true);
    // Clockwise from the bottom (2, 0) to the top (2, 2) about (2, 1) passes through (1, 1), so
    // this half circle dents the square. The enclosed region measures 4 - pi/2, about 2.43, yet
    // getSignedArea() still gives the 4 of the chords.
    bulged.entities[1] = Boundary2D::getArc({2, 0}, {2, 2}, {2, 1}, true);
    EXPECT_EQ(4, bulged.getSignedArea());
}

TEST(Boundary2DTest, LengthPointAndTangent) {
    Boundary2D contour;
    contour.add(Boundary2D::getArc({2, 0}, {0, 2}, {0, 0}, false));  // quarter, counter-clockwise
    contour.add(Boundary2D::getArc({0, 2}, {2, 0}, {0, 0}, false));  // three quarters on
    contour.add(Boundary2D::getArc({2, 0}, {0, 2}, {0, 0}, true));   // three quarters, clockwise
    contour.add(Boundary2D::getLine({0, 2}, {3, 6}));
    contour.add(Boundary2D::getArc({5, 5}, {5, 5}, {4, 5}, false));  // full circle: sweep 0
    contour.add(Boundary2D::getArc({7, 7}, {7, 7}, {7, 7}, false));  // zero radius

    // Length is radius times sweep: a quarter turn at radius 2 gives 2 * pi/2 = pi, and three
    // quarters give 3 * pi. The clockwise flag alone decides whether (2, 0) to (0, 2) is the short
    // or the long way.
    EXPECT_NEAR(PI, contour.entities[0].getLength(), 1e-12);
    EXPECT_NEAR(3 * PI, contour.entities[1].getLength(), 1e-12);
    EXPECT_NEAR(3 * PI, contour.entities[2].getLength(), 1e-12);
    EXPECT_EQ(5, contour.entities[3].getLength());
    // For length and position, equal ends mean a sweep of 0, so the full circle has no length and
    // its halfway point is still its start. The bounding box and ranges treat the same kind of arc
    // as a whole circle.
    EXPECT_EQ(0, contour.entities[4].getLength());

    expectNear(Vector2D(std::sqrt(2.0), std::sqrt(2.0)), contour.getPoint(0, 0.5));
    // A third of the 270 degree clockwise sweep is 90 degrees, which leads from (2, 0) down to (0,
    // -2).
    expectNear(Vector2D(0, -2), contour.getPoint(2, 1.0 / 3));
    expectNear(Vector2D(1.5, 4), contour.getPoint(3, 0.5));
    EXPECT_EQ(Vector2D(5, 5), contour.getPoint(4, 0.5));
    EXPECT_EQ(Vector2D(7, 7), contour.getPoint(5, 0.5));
    // Index 6 is one past the last entity; point and tangent both answer with the zero vector
    // there.
    EXPECT_EQ(Vector2D(0, 0), contour.getPoint(6, 0.5));

    expectNear(Vector2D(0, 1), contour.getTangent(0, 0));
    expectNear(Vector2D(-1, 0), contour.getTangent(0, 1));
    expectNear(Vector2D(0, -1), contour.getTangent(2, 0));
    expectNear(Vector2D(0.6, 0.8), contour.getTangent(3, 0.3));
    // A zero radius gives no direction to normalize, so the tangent is the zero vector and not
    // NaN. The zero-length line at the end of this test follows the same rule.
    EXPECT_EQ(Vector2D(0, 0), contour.getTangent(5, 0));
    EXPECT_EQ(Vector2D(0, 0), contour.getTangent(6, 0));

    // Entity 0 of a contour closed within 1e-9 runs from the last end.
    Boundary2D nearlyClosed = polygon({{0, 0}, {4, 0}, {4, 4}});
    // The 1e-10 gap is within 1e-9, so entity 0 is measured from (0, 1e-10) to (4, 0), with its
    // middle at (2, 0.5e-10). Once the gap grows to 1e-3 the entity's own start counts again.
    nearlyClosed.entities[2].end = Vector2D(0, 1e-10);
    EXPECT_EQ(Vector2D(0, 1e-10), nearlyClosed.getPoint(0, 0));
    EXPECT_EQ(Vector2D(2, 0.5e-10), nearlyClosed.getPoint(0, 0.5));
    nearlyClosed.entities[2].end = Vector2D(0, 1e-3);
    EXPECT_EQ(Vector2D(0, 0), nearlyClosed.getPoint(0, 0));

    Boundary2D zeroLine;
    zeroLine.add(Boundary2D::getLine({1, 1}, {1, 1}));
    EXPECT_EQ(Vector2D(0, 0), zeroLine.getTangent(0, 0.5));
}

TEST(Boundary2DTest, BoundingBoxOfArcs) {
    auto box = [](const Boundary2D::Entity& arc) {
        Boundary2D contour;
        contour.add(arc);
        return contour.getBoundingBox();
    };
    // An arc's box covers its two ends plus those of the four axis extremes of its circle that the
    // sweep passes. The small arc from (0.8, -0.6) to (0.8, 0.6) passes angle 0, so its maximum x
    // is 1 although both ends have x = 0.8.
    struct Case {
        const char* name;
        Boundary2D::Entity arc;
        Vector2D minimum;
        Vector2D maximum;
    } cases[] = {
        {"full circle", Boundary2D::getArc({3, 1}, {3, 1}, {1, 1}, false), {-1, -1}, {3, 3}},
        {"full circle, clockwise", Boundary2D::getArc({1, 3}, {1, 3}, {1, 1}, true), {-1, -1}, {3, 3}},
        {"quarter", Boundary2D::getArc({1, 0}, {0, 1}, {0, 0}, false), {0, 0}, {1, 1}},
        {"three quarters, clockwise", Boundary2D::getArc({1, 0}, {0, 1}, {0, 0}, true), {-1, -1}, {1, 1}},
        {"upper half", Boundary2D::getArc({1, 0}, {-1, 0}, {0, 0}, false), {-1, 0}, {1, 1}},
        {"lower half", Boundary2D::getArc({1, 0}, {-1, 0}, {0, 0}, true), {-1, -1}, {1, 0}},
        {"small arc across the x axis",
         Boundary2D::getArc({0.8, -0.6}, {0.8, 0.6}, {0, 0}, false),
         {0.8, -0.6},
         {1, 0.6}},
    };
    for (const Case& c : cases) {
        BoundingBox2D b = box(c.arc);
        EXPECT_EQ(c.minimum, b.minimum) << c.name;
        EXPECT_EQ(c.maximum, b.maximum) << c.name;
    }

    EXPECT_EQ(Vector2D(0, 0), Boundary2D().getBoundingBox().minimum);
    EXPECT_EQ(Vector2D(0, 0), Boundary2D().getBoundingBox().maximum);

    Boundary2D contour = circle({1, 1}, 2, false);
    // The depth becomes the z of both corners, so the 3D box is flat.
    contour.depth = 7;
    BoundingBox3D box3 = contour.getBoundingBox3D();
    EXPECT_EQ(Vector3D(-1, -1, 7), box3.minimum);
    EXPECT_EQ(Vector3D(3, 3, 7), box3.maximum);
}

TEST(Boundary2DTest, RangesOfAFullCircle) {
    Boundary2D contour;
    contour.add(Boundary2D::getArc({3, 1}, {3, 1}, {1, 1}, false));
    EXPECT_EQ(std::make_pair(-1.0, 3.0), contour.getRangeX());
    EXPECT_EQ(std::make_pair(-1.0, 3.0), contour.getRangeY());
    // Along a direction the range is the projected centre plus or minus the radius: (1, 1)
    // projects to 0.6 + 0.8 = 1.4, and the radius is 2.
    auto range = contour.getRange(Vector2D(0.6, 0.8));
    EXPECT_NEAR(1.4 - 2, range.first, 1e-12);
    EXPECT_NEAR(1.4 + 2, range.second, 1e-12);
    // The windowed range weighs end points and axis extremes whose x lies in the window, not the
    // places where the arc cuts the window's edges. At x = 2 this circle reaches y = 1 + sqrt(3),
    // about 2.73, yet the window from 2 to 3 yields just 1. With no such point in the window the
    // result is (0, 0).
    EXPECT_EQ(std::make_pair(-1.0, 3.0), contour.getRangeYInWindow(0, 2));
    // The top and bottom points lie at x = 1, outside this window; only the start counts.
    EXPECT_EQ(std::make_pair(1.0, 1.0), contour.getRangeYInWindow(2, 3));
    EXPECT_EQ(std::make_pair(0.0, 0.0), contour.getRangeYInWindow(5, 6));
    EXPECT_EQ(std::make_pair(0.0, 0.0), Boundary2D().getRangeX());

    // Upper half only: the bottom of the circle is not on it.
    Boundary2D half;
    half.add(Boundary2D::getArc({1, 0}, {-1, 0}, {0, 0}, false));
    EXPECT_EQ(std::make_pair(0.0, 1.0), half.getRangeY());
    EXPECT_EQ(std::make_pair(-1.0, 1.0), half.getRangeX());
    // Only the top point lies in the window.
    EXPECT_EQ(std::make_pair(1.0, 1.0), half.getRangeYInWindow(-0.5, 0.5));
}

TEST(Boundary2DTest, ScaleKeepsExactClosure) {
    Boundary2D contour;
    contour.add(Boundary2D::getLine({0.1, 0.7}, {1.3, 0.2}));
    contour.add(Boundary2D::getArc({1.3, 0.2}, {0.9, 1.1}, {0.7, 0.4}, false));
    contour.add(Boundary2D::getLine({0.9, 1.1}, {0.1, 0.7}));
    Boundary2D original = contour;

    contour.scale(1);
    EXPECT_TRUE(sameEntities(original, contour));

    contour.scale(25.4);
    // Neighbouring entities store their shared point twice. Equal coordinates times the same
    // factor give equal products, so exact closure survives even with a factor such as 25.4 that
    // rounds.
    EXPECT_TRUE(contour.isClosed(0));
    EXPECT_EQ(Vector2D(0.1 * 25.4, 0.7 * 25.4), contour.entities[0].start);
    EXPECT_EQ(Vector2D(0.7 * 25.4, 0.4 * 25.4), contour.entities[1].center);
    // A line's unused centre stays at zero.
    EXPECT_EQ(Vector2D(0, 0), contour.entities[0].center);
    EXPECT_EQ(0, contour.depth);

    // Closed only within the tolerance: not snapped.
    Boundary2D nearly = original;
    nearly.entities[2].end = Vector2D(0.1, 0.7 + 1e-12);
    nearly.scale(25.4);
    EXPECT_FALSE(nearly.isClosed(0));
}

TEST(Boundary2DTest, ReverseTwiceRestores) {
    Boundary2D contour;
    contour.add(Boundary2D::getLine({0, 0}, {2, 0}));
    contour.add(Boundary2D::getArc({2, 0}, {2, 2}, {2, 1}, false));
    contour.add(Boundary2D::getLine({2, 2}, {0, 0}));
    Boundary2D original = contour;

    // Reversal turns the order of the entities round, swaps the ends of each and flips the
    // direction of arcs. With three entities the middle one trades places with itself; had it been
    // reversed twice, it would start at (2, 0) again and still be counter-clockwise.
    contour.reverse();
    EXPECT_EQ(Vector2D(0, 0), contour.entities[0].start);
    EXPECT_EQ(Vector2D(2, 2), contour.entities[0].end);
    // The middle entity is reversed once.
    EXPECT_EQ(Vector2D(2, 2), contour.entities[1].start);
    EXPECT_TRUE(contour.entities[1].clockwise);
    EXPECT_EQ(Vector2D(0, 0), contour.entities[2].end);
    contour.reverse();
    EXPECT_TRUE(sameEntities(original, contour));
}

TEST(Boundary2DTest, ToPolygonSimplifiesChords) {
    Boundary2D contour;
    contour.add(Boundary2D::getLine({0, 0}, {1, 0}));
    contour.add(Boundary2D::getLine({1, 0}, {2, 0.001}));
    contour.add(Boundary2D::getArc({2, 0.001}, {2, 2}, {2, 1}, false));
    contour.add(Boundary2D::getLine({2, 2}, {0, 2}));
    contour.add(Boundary2D::getLine({0, 2}, {0, 0}));
    // The point (1, 0) lies about 0.0005 off the chord from (0, 0) to (2, 0.001), within the
    // tolerance of 0.01, so it is dropped. The arc contributes only its ends, however far it
    // bulges, and the first point is repeated at the end.
    std::vector<Vector2D> expected = {{0, 0}, {2, 0.001}, {2, 2}, {0, 2}, {0, 0}};
    EXPECT_EQ(expected, contour.toPolygon(0.01));
    EXPECT_TRUE(Boundary2D().toPolygon(0.01).empty());

    // A short line just after a corner leaves the corner in place.
    Boundary2D square = contourtest::polygon({{0, 0}, {10, 0}, {10, 0.001}, {10, 10}, {0, 10}});
    std::vector<Vector2D> polygon = square.toPolygon(0.01);
    // Keeping (10, 0.001) in place of (10, 0) would cost about 0.005 of area and still pass.
    // Losing both would leave a triangle of area 50.
    EXPECT_NEAR(100, getArea(polygon.data(), static_cast<unsigned>(polygon.size())), 0.01);
}

}  // namespace

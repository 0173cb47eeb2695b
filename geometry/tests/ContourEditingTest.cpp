/*
 * Checks the operations that change a Boundary2D in place: moving and mirroring, cutting and
 * rotating the run of entities, appending, splitting at the x axis and turning arcs into chords.
 * Each test builds a fresh contour, applies an edit and inspects the entities that remain. The
 * concern running through them is that neighbouring entities go on meeting exactly, since a shared
 * point is stored both as one end and as the next start. Edits with nothing to do must leave the
 * entities as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/Boundary2D.h"
#include "geometry/tests/ContourTestSupport.h"

using contourtest::circle;
using contourtest::polygon;
using contourtest::sameEntities;
using contourtest::square;

namespace {

// Four lines labelled by the x of their starts: 0, 1, 2, 3.
Boundary2D labelled() {
    // The run ends at (4, 0) and does not return to its start, so a rotated result has a visible
    // jump. The labels still show which entity went where.
    Boundary2D contour;
    for (int i = 0; i < 4; ++i)
        contour.add(Boundary2D::getLine({double(i), 0}, {double(i + 1), 0}));
    return contour;
}

// Turns the starts back into labels. The cast to int is exact because labelled() uses small whole
// numbers.
std::vector<int> labels(const Boundary2D& contour) {
    std::vector<int> result;
    for (const Boundary2D::Entity& entity : contour.entities)
        result.push_back(int(entity.start.x));
    return result;
}

// One line, one counter-clockwise arc and one clockwise arc, closed exactly, with a depth of 3.
// The decimals have no exact binary form, so an edit that computed a shared point in two different
// ways could open a joint.
Boundary2D mixed() {
    Boundary2D contour(3);
    contour.add(Boundary2D::getLine({0.1, 0.3}, {2.7, 0.3}));
    contour.add(Boundary2D::getArc({2.7, 0.3}, {2.7, 2.9}, {2.7, 1.6}, false));
    contour.add(Boundary2D::getArc({2.7, 2.9}, {0.1, 0.3}, {1.1, 1.9}, true));
    return contour;
}

// Compares inner joints exactly and leaves out the one from last to first, so open contours may
// use it too. Starting at 1 also makes empty contours pass without an index below zero.
void expectContinuous(const Boundary2D& contour) {
    for (unsigned i = 1; i < contour.getNumberOfEntities(); ++i)
        EXPECT_EQ(contour.entities[i - 1].end, contour.entities[i].start) << i;
}

TEST(ContourEditingTest, TranslateAndMirror) {
    Boundary2D contour = mixed();
    contour.translate(Vector2D(0, 0));
    EXPECT_TRUE(sameEntities(mixed(), contour));

    contour.translate(Vector2D(0.1, -0.7));
    // Equal points plus the same offset round to the same sum, so closure stays exact. The
    // expected values are written as sums because 0.1 + 0.1 must match in its last bit.
    EXPECT_TRUE(contour.isClosed(0));
    EXPECT_EQ(Vector2D(0.1 + 0.1, 0.3 - 0.7), contour.entities[0].start);
    EXPECT_EQ(Vector2D(2.7 + 0.1, 1.6 - 0.7), contour.entities[1].center);
    // Only an arc's centre moves; the one in a line is unused and remains (0, 0).
    EXPECT_EQ(Vector2D(0, 0), contour.entities[0].center);
    EXPECT_EQ(3, contour.depth);

    contour = mixed();
    // mirrorX() negates x. A reflection turns the sense of rotation round, so the clockwise flag
    // flips on both arcs, while the line's stays false. Without the flip the arcs would take the
    // other way round their circles.
    contour.mirrorX();
    EXPECT_EQ(Vector2D(-2.7, 0.3), contour.entities[0].end);
    EXPECT_EQ(Vector2D(-2.7, 1.6), contour.entities[1].center);
    EXPECT_TRUE(contour.entities[1].clockwise);
    EXPECT_FALSE(contour.entities[2].clockwise);
    EXPECT_FALSE(contour.entities[0].clockwise);
    EXPECT_TRUE(contour.isClosed(0));
    contour.mirrorX();
    EXPECT_TRUE(sameEntities(mixed(), contour));

    contour.mirrorY();
    EXPECT_EQ(Vector2D(2.7, -1.6), contour.entities[1].center);
    EXPECT_TRUE(contour.entities[1].clockwise);
    contour.mirrorY();
    EXPECT_TRUE(sameEntities(mixed(), contour));

    // Exchanging x and y is a reflection too, in the diagonal, so arcs flip here as well. The
    // chord triangle's area goes from +3.38 to -3.38.
    contour.swapXY();
    EXPECT_EQ(Vector2D(0.3, 2.7), contour.entities[0].end);
    EXPECT_EQ(Vector2D(1.6, 2.7), contour.entities[1].center);
    EXPECT_TRUE(contour.entities[1].clockwise);
    EXPECT_LT(contour.getSignedArea(), 0);
}

TEST(ContourEditingTest, CuttingAndRotatingTheRun) {
    // Both edits take a first index and a count, so one member pointer type serves the whole
    // table. Removing from inside makes the run start just after the cut and wrap: taking 1 out of
    // 0, 1, 2, 3 leaves 2, 3, 0. A cut that reaches the end simply truncates, and a start at the
    // count changes nothing. keepRange() wraps past the end: two from 3 are 3, 0.
    struct Case {
        const char* name;
        void (Boundary2D::*edit)(unsigned, unsigned);
        unsigned a;
        unsigned b;
        std::vector<int> expected;
    } cases[] = {
        {"removeRange n = 0 rotates", &Boundary2D::removeRange, 2, 0, {2, 3, 0, 1}},
        {"removeRange inside", &Boundary2D::removeRange, 1, 1, {2, 3, 0}},
        {"removeRange two inside", &Boundary2D::removeRange, 1, 2, {3, 0}},
        {"removeRange reaching the end truncates", &Boundary2D::removeRange, 2, 2, {0, 1}},
        {"removeRange beyond the end truncates", &Boundary2D::removeRange, 3, 5, {0, 1, 2}},
        {"removeRange from the first", &Boundary2D::removeRange, 0, 1, {1, 2, 3}},
        {"removeRange at the count", &Boundary2D::removeRange, 4, 1, {0, 1, 2, 3}},
        {"keepRange all from 2", &Boundary2D::keepRange, 2, 4, {2, 3, 0, 1}},
        {"keepRange all from 0", &Boundary2D::keepRange, 0, 4, {0, 1, 2, 3}},
        {"keepRange wrapping", &Boundary2D::keepRange, 3, 2, {3, 0}},
        {"keepRange none", &Boundary2D::keepRange, 1, 0, {}},
    };
    for (const Case& c : cases) {
        Boundary2D contour = labelled();
        (contour.*c.edit)(c.a, c.b);
        EXPECT_EQ(c.expected, labels(contour)) << c.name;
    }

    // Index 0 is already the start, and indices at or beyond the count are ignored, not wrapped: 9
    // does not act as 9 % 4 = 1.
    for (unsigned index : {0u, 4u, 9u}) {
        Boundary2D contour = labelled();
        contour.setStart(index);
        // The extra parentheses stop the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), labels(contour)) << index;
    }
    Boundary2D contour = labelled();
    contour.setStart(3);
    EXPECT_EQ((std::vector<int>{3, 0, 1, 2}), labels(contour));

    Boundary2D empty;
    // Asking for three entities of an empty contour leaves it empty; there is no count to wrap
    // round.
    empty.keepRange(0, 3);
    empty.removeRange(0, 3);
    EXPECT_EQ(0u, empty.getNumberOfEntities());
}

TEST(ContourEditingTest, Append) {
    Boundary2D first;
    first.add(Boundary2D::getLine({0, 0}, {1, 0}));
    Boundary2D meeting;
    meeting.add(Boundary2D::getLine({1, 0}, {1, 1}));
    Boundary2D apart(5);
    apart.add(Boundary2D::getArc({2, 0}, {2, 2}, {2, 1}, true));

    Boundary2D contour = first;
    contour.append(Boundary2D());
    EXPECT_EQ(1u, contour.getNumberOfEntities());
    // This piece starts exactly where the contour ends, so no line is put between. The next one
    // starts at (2, 0) while the contour ends at (1, 1), so a bridging line goes in first and the
    // count rises by two.
    contour.append(meeting);
    EXPECT_EQ(2u, contour.getNumberOfEntities());
    contour.append(apart);
    ASSERT_EQ(4u, contour.getNumberOfEntities());
    const Boundary2D::Entity& gap = contour.entities[2];
    EXPECT_TRUE(gap.isLine());
    EXPECT_EQ(1u, gap.flag);
    EXPECT_EQ(Vector2D(1, 1), gap.start);
    EXPECT_EQ(Vector2D(2, 0), gap.end);
    EXPECT_EQ(Vector2D(0, 0), gap.center);
    EXPECT_FALSE(gap.clockwise);
    EXPECT_TRUE(contour.entities[3].clockwise);
    // The receiver keeps its own depth; the 5 of the appended contour is not taken over.
    EXPECT_EQ(0, contour.depth);
    expectContinuous(contour);

    Boundary2D empty(2);
    empty.append(apart);
    EXPECT_TRUE(sameEntities(apart, empty));
    EXPECT_EQ(2, empty.depth);

    // Appending a contour to itself.
    Boundary2D twice = first;
    // The argument is the very run being extended, so its old contents must survive the growth.
    // The line runs (0, 0) to (1, 0), so a bridge back to (0, 0) comes before the repeated line,
    // making three entities.
    twice.append(twice);
    ASSERT_EQ(3u, twice.getNumberOfEntities());
    EXPECT_EQ(Vector2D(1, 0), twice.entities[1].start);
    EXPECT_EQ(Vector2D(0, 0), twice.entities[1].end);
}

TEST(ContourEditingTest, SplitLinesAtTheXAxis) {
    Boundary2D above = square(0, 1, 2, true);
    EXPECT_FALSE(above.splitAtXAxis());
    EXPECT_TRUE(sameEntities(square(0, 1, 2, true), above));

    Boundary2D line;
    line.add(Boundary2D::getLine({0, 1}, {0, -1}));
    EXPECT_TRUE(line.splitAtXAxis());
    ASSERT_EQ(2u, line.getNumberOfEntities());
    EXPECT_EQ(Vector2D(0, 1), line.entities[0].start);
    EXPECT_EQ(Vector2D(0, 0), line.entities[0].end);
    EXPECT_EQ(Vector2D(0, 0), line.entities[1].start);
    EXPECT_EQ(Vector2D(0, -1), line.entities[1].end);

    // A square across the axis: its two vertical sides are split.
    Boundary2D across = square(-1, -1, 2, false);
    // The clockwise square goes up its left side first, so entity 0 is cut at (-1, 0). Two cuts
    // turn four sides into six.
    EXPECT_TRUE(across.splitAtXAxis());
    EXPECT_EQ(6u, across.getNumberOfEntities());
    expectContinuous(across);
    EXPECT_EQ(Vector2D(-1, 0), across.entities[0].end);

    // Lines that start or end on the axis make no zero-length pieces.
    Boundary2D diamond = polygon({{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    EXPECT_FALSE(diamond.splitAtXAxis());
    EXPECT_TRUE(sameEntities(polygon({{1, 0}, {0, 1}, {-1, 0}, {0, -1}}), diamond));
}

TEST(ContourEditingTest, SplitArcsAtTheXAxis) {
    // A counter-clockwise half circle from the bottom to the top crosses once inside.
    Boundary2D half;
    // The sweep from -90 to 90 degrees passes (1, 0) but not (-1, 0), the circle's other meeting
    // with the axis, so there is a single cut.
    half.add(Boundary2D::getArc({0, -1}, {0, 1}, {0, 0}, false));
    EXPECT_TRUE(half.splitAtXAxis());
    ASSERT_EQ(2u, half.getNumberOfEntities());
    EXPECT_EQ(Vector2D(1, 0), half.entities[0].end);
    EXPECT_EQ(Vector2D(1, 0), half.entities[1].start);
    EXPECT_EQ(Vector2D(0, 1), half.entities[1].end);

    // Crossings at the arc's own ends are no splits.
    Boundary2D upper;
    upper.add(Boundary2D::getArc({1, 0}, {-1, 0}, {0, 0}, false));
    EXPECT_FALSE(upper.splitAtXAxis());
    EXPECT_EQ(1u, upper.getNumberOfEntities());

    // A 340-degree arc about (3, 0.5) crosses the axis at -30 and 210 degrees.
    const double pi = 3.141592653589793;
    // With radius 1 and the centre 0.5 above the axis, crossings lie where the sine is -0.5. Their
    // x is 3 plus or minus sqrt(1 - 0.25), the h below. The arc starts at 270 degrees and ends at
    // 250, one turn further on, so both crossings fall inside it.
    Vector2D center(3, 0.5);
    Vector2D start = center + Vector2D(0, -1);
    Vector2D end = center + Vector2D(std::cos(250 * pi / 180), std::sin(250 * pi / 180));
    const double h = std::sqrt(0.75);
    for (bool clockwise : {false, true}) {
        Boundary2D arc;
        // The clockwise case walks the same arc from its other end, so it meets the crossing at
        // 210 degrees, x = 3 - h, first.
        arc.add(clockwise ? Boundary2D::getArc(end, start, center, true)
                          : Boundary2D::getArc(start, end, center, false));
        EXPECT_TRUE(arc.splitAtXAxis());
        ASSERT_EQ(3u, arc.getNumberOfEntities());
        expectContinuous(arc);
        for (const Boundary2D::Entity& piece : arc.entities) {
            EXPECT_TRUE(piece.isArc());
            EXPECT_EQ(clockwise, piece.clockwise);
            EXPECT_EQ(center, piece.center);
        }
        Vector2D first = arc.entities[0].end;
        Vector2D second = arc.entities[1].end;
        // The y of a split point must be exactly 0; a rounding residue would leave the pieces
        // ending slightly off the axis.
        EXPECT_EQ(0, first.y);
        EXPECT_EQ(0, second.y);
        EXPECT_NEAR(clockwise ? 3 - h : 3 + h, first.x, 1e-12);
        EXPECT_NEAR(clockwise ? 3 + h : 3 - h, second.x, 1e-12);
        EXPECT_EQ(clockwise ? start : end, arc.entities[2].end);
    }

    // Touching the axis: one split at the tangent point, no zero-length arc.
    Boundary2D touching;
    // Counter-clockwise from the left to the right of this circle runs through its lowest point,
    // (0, 0), which just touches the axis. The two meeting points coincide there and must yield
    // one cut.
    touching.add(Boundary2D::getArc({-1, 1}, {1, 1}, {0, 1}, false));
    EXPECT_TRUE(touching.splitAtXAxis());
    ASSERT_EQ(2u, touching.getNumberOfEntities());
    EXPECT_EQ(Vector2D(0, 0), touching.entities[0].end);
    EXPECT_EQ(Vector2D(0, 0), touching.entities[1].start);
}

TEST(ContourEditingTest, LinearizeChordCounts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A chord spanning angle s leaves its arc by r * (1 - cos(s / 2)). At radius 10 and tolerance
    // 0.01 that allows about 5.13 degrees per chord, and 90 / 5.13 = 17.6 rounds up to 18.
    // Tolerance 1 allows about 51.7 degrees, hence 2. A NaN tolerance gives a single chord.
    struct Case {
        double tolerance;
        unsigned chords;
    } cases[] = {
        {10, 1},
        {25, 1},
        {1, 2},
        {0.01, 18},
        // Tolerances of 0 or less ask for exact arcs: the count is bounded.
        {0, 65536},
        {-1, 65536},
        {1e-300, 65536},
        {nan, 1},
    };
    for (const Case& c : cases) {
        Boundary2D quarter;
        quarter.add(Boundary2D::getArc({10, 0}, {0, 10}, {0, 0}, false));
        quarter.linearize(c.tolerance);
        ASSERT_EQ(c.chords, quarter.getNumberOfEntities()) << c.tolerance;
        EXPECT_FALSE(quarter.hasArcs());
        expectContinuous(quarter);
        EXPECT_EQ(Vector2D(10, 0), quarter.entities.front().start);
        EXPECT_EQ(Vector2D(0, 10), quarter.entities.back().end);
        for (const Boundary2D::Entity& chord : quarter.entities) {
            EXPECT_EQ(1u, chord.flag);
            // The chord's middle lies within the tolerance of the arc.
            if (c.tolerance > 0 && c.chords < 65536) {
                EXPECT_LE(10 - ((chord.start + chord.end) * 0.5).length(), c.tolerance + 1e-12);
            }
        }
    }
}

TEST(ContourEditingTest, LinearizeContours) {
    // At or above the radius every arc becomes one chord.
    for (double tolerance : {1.0, 3.0}) {
        // The circle consists of two half arcs, so one chord each gives a line out to (-1, 0) and
        // back: the ends survive though the area is gone.
        Boundary2D contour = circle({0, 0}, 1, true);
        contour.linearize(tolerance);
        ASSERT_EQ(2u, contour.getNumberOfEntities());
        EXPECT_EQ(Vector2D(1, 0), contour.entities[0].start);
        EXPECT_EQ(Vector2D(-1, 0), contour.entities[0].end);
        EXPECT_EQ(Vector2D(1, 0), contour.entities[1].end);
    }

    Boundary2D lines = square(0, 0, 1, true);
    lines.linearize(0.001);
    EXPECT_TRUE(sameEntities(square(0, 0, 1, true), lines));

    // A chord starts where the entity before it ends; a zero-radius arc becomes one line.
    Boundary2D contour;
    contour.add(Boundary2D::getLine({0, 0}, {5, 0}));
    // The arc starts at (5, 0.001), but the line before it ends at (5, 0), and the first chord
    // must take that end or the joint would stay open. The next arc has radius 0, where dividing
    // by the radius could give NaN; hence the check for finite ends below.
    contour.add(Boundary2D::getArc({5, 0.001}, {7, 2}, {7, 0}, false));
    contour.add(Boundary2D::getArc({8, 8}, {8, 8}, {8, 8}, true));
    contour.linearize(0.1);
    expectContinuous(contour);
    EXPECT_EQ(Vector2D(8, 8), contour.entities.back().end);
    for (const Boundary2D::Entity& entity : contour.entities) {
        EXPECT_TRUE(std::isfinite(entity.end.x) && std::isfinite(entity.end.y));
    }
}

}  // namespace

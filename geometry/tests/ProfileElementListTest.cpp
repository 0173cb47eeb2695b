/*
 * Checks the functions that build, change and query tool profiles, where x is a radius and y a
 * height. An element stores only where its line or arc ends, plus a centre and turning direction
 * for arcs; it starts at the point of the element before it. Many expectations follow from that:
 * reversing must move arc data to another element, and an arc with no predecessor is a full
 * circle. Most functions edit the list in place, so a test that needs fresh input copies or
 * rebuilds it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/Math.h"
#include "geometry/NCTool.h"
#include "geometry/ProfileElementList.h"

namespace {

ProfileElementList points(std::initializer_list<Vector2D> list) {
    ProfileElementList result;
    for (const Vector2D& p : list)
        result.emplace_back(p.x, p.y);
    return result;
}

// Only the end and centre are given; the caller must put the start point in the element before,
// and the centre must be equally far from both.
ProfileElement arcTo(double x, double y, double cx, double cy, bool ccw = true) {
    ProfileElement e(x, y, cx, cy);
    e.ccw = ccw;
    return e;
}

void expectPoints(const ProfileElementList& list, std::initializer_list<Vector2D> expected,
                  double tolerance = 0) {
    // A failed ASSERT leaves only this helper. That keeps the loop from reading past a shorter
    // list, but the calling test carries on.
    ASSERT_EQ(expected.size(), list.size());
    size_t i = 0;
    for (const Vector2D& p : expected) {
        EXPECT_NEAR(p.x, list[i].x, tolerance) << "element " << i;
        EXPECT_NEAR(p.y, list[i].y, tolerance) << "element " << i;
        ++i;
    }
}

TEST(ProfileElementListTest, AppendPointMerges) {
    struct Case {
        std::vector<Vector2D> appended;
        std::vector<Vector2D> expected;
    };
    // A point replaces the last one when it continues the same line, even 1e-6 off it. Turning
    // back from 5 to 2 still merges, but going on to -2 passes the start at 0, so (5, 0) has to
    // stay. A repeated point is not added twice.
    Case cases[] = {
        {{{0, 0}, {0, 5}, {0, 10}}, {{0, 0}, {0, 10}}},
        {{{0, 0}, {5, 0}, {10, 0}}, {{0, 0}, {10, 0}}},
        {{{0, 0}, {5, 0}, {2, 0}}, {{0, 0}, {2, 0}}},
        {{{0, 0}, {5, 0}, {10, 1}}, {{0, 0}, {5, 0}, {10, 1}}},
        {{{0, 0}, {5, 0}, {-2, 0}}, {{0, 0}, {5, 0}, {-2, 0}}},
        {{{0, 0}, {5, 5}, {10, 10 + 1e-6}}, {{0, 0}, {10, 10 + 1e-6}}},
        {{{1, 1}, {1, 1}}, {{1, 1}}},
    };
    for (const Case& c : cases) {
        ProfileElementList list;
        for (const Vector2D& p : c.appended)
            appendPoint(list, p);
        ASSERT_EQ(c.expected.size(), list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(c.expected[i], list[i].getPoint());
            EXPECT_FALSE(list[i].isArc);
            EXPECT_TRUE(list[i].ccw);
        }
    }
    // An arc before the last point stops merging.
    ProfileElementList list = {ProfileElement(0, 0), arcTo(5, 0, 2.5, 0)};
    // The three points are in line, but replacing (5, 0) would lose the half circle that ends
    // there.
    appendPoint(list, Vector2D(10, 0));
    EXPECT_EQ(3u, list.size());
}

TEST(ProfileElementListTest, BoundingBox) {
    BoundingBox2D empty = getProfileBoundingBox({});
    EXPECT_EQ(Vector2D(0, 0), empty.minimum);
    EXPECT_EQ(Vector2D(0, 0), empty.maximum);

    // With no element before it, the arc starts at its own end and so covers the whole circle.
    BoundingBox2D circle = getProfileBoundingBox({arcTo(1, 0, 0, 0)});
    EXPECT_EQ(Vector2D(-1, -1), circle.minimum);
    EXPECT_EQ(Vector2D(1, 1), circle.maximum);

    // A counter-clockwise half circle over the top reaches y = 1; clockwise it dips to -1.
    BoundingBox2D top = getProfileBoundingBox({ProfileElement(1, 0), arcTo(-1, 0, 0, 0)});
    EXPECT_EQ(Vector2D(-1, 0), top.minimum);
    EXPECT_EQ(Vector2D(1, 1), top.maximum);
    BoundingBox2D bottom = getProfileBoundingBox({ProfileElement(1, 0), arcTo(-1, 0, 0, 0, false)});
    EXPECT_EQ(Vector2D(-1, -1), bottom.minimum);
    EXPECT_EQ(Vector2D(1, 0), bottom.maximum);
}

TEST(ProfileElementListTest, Transforms) {
    const ProfileElementList original = {ProfileElement(0, 0), arcTo(2, 2, 0, 2), ProfileElement(2, 5)};
    ProfileElementList list = original;
    translateProfile(list, 0, 0);
    scaleProfile(list, 1.0);
    rotateProfile(list, 0);
    EXPECT_EQ(original, list);

    translateProfile(list, 1, -1);
    EXPECT_EQ(Vector2D(3, 1), list[1].getPoint());
    EXPECT_EQ(Vector2D(1, 1), list[1].getCenter());
    EXPECT_EQ(Vector2D(0, 0), list[2].getCenter());  // lines keep their zero centre

    list = original;
    scaleProfile(list, 2);
    EXPECT_EQ(Vector2D(4, 4), list[1].getPoint());
    EXPECT_EQ(Vector2D(0, 4), list[1].getCenter());

    list = original;
    // The quarter turn takes (2, 2) to (-2, 2). The tolerance is needed because the cosine of M_PI
    // / 2 is not exactly zero in floating point.
    rotateProfile(list, M_PI / 2);
    EXPECT_NEAR(-2, list[1].x, 1e-15);
    EXPECT_NEAR(2, list[1].y, 1e-15);

    list = original;
    // Mirroring turns a counter-clockwise arc clockwise, while a line keeps its default flag. The
    // second mirroring below flips the arc back, as two mirrorings amount to a half turn.
    mirrorRadii(list);
    EXPECT_EQ(Vector2D(-2, 2), list[1].getPoint());
    EXPECT_FALSE(list[1].ccw);
    EXPECT_TRUE(list[2].ccw);
    mirrorHeights(list);
    EXPECT_EQ(Vector2D(-2, -2), list[1].getPoint());
    EXPECT_TRUE(list[1].ccw);
}

TEST(ProfileElementListTest, Reverse) {
    ProfileElementList open = {ProfileElement(0, 0), arcTo(2, 2, 0, 2), ProfileElement(2, 5)};
    reverseProfile(open);
    expectPoints(open, {{2, 5}, {2, 2}, {0, 0}});
    // The arc used to end at (2, 2) and now ends at (0, 0), so its data moves from the middle
    // element to the last one. The centre stays and the direction flips.
    EXPECT_FALSE(open[1].isArc);
    EXPECT_TRUE(open[2].isArc);
    EXPECT_FALSE(open[2].ccw);
    EXPECT_EQ(Vector2D(0, 2), open[2].getCenter());

    ProfileElementList closed = points({{0, 0}, {4, 0}, {4, 3}, {0, 0}});
    reverseProfile(closed);
    expectPoints(closed, {{0, 0}, {4, 3}, {4, 0}, {0, 0}});

    // A full circle stays a full circle, turning the other way.
    ProfileElementList circle = {arcTo(1, 0, 0, 0)};
    reverseProfile(circle);
    ASSERT_EQ(1u, circle.size());
    EXPECT_TRUE(circle[0].isArc);
    EXPECT_FALSE(circle[0].ccw);
}

TEST(ProfileElementListTest, RotatedCopiesAndClosing) {
    ProfileElementList list = points({{1, 0}, {2, 0}});
    // Copies the element at index 1 twice, each a quarter turn further: (2, 0) gives (0, 2), then
    // (-2, 0).
    appendRotatedCopies(list, 1, 1, M_PI / 2, 2);
    expectPoints(list, {{1, 0}, {2, 0}, {0, 2}, {-2, 0}}, 1e-15);
    appendRotatedCopies(list, 3, 9, 1, 1);  // outside the list: nothing
    EXPECT_EQ(4u, list.size());

    ProfileElementList star = points({{1, 0}, {2, 1}, {1, 1}});
    // Four parts of three points give 3 + 3 * 2 = 9 elements, because a copy leaves out its first
    // point. The last element must equal the first, although (1, 1) turned three quarters would
    // land on (1, -1).
    closeByRotation(star, 4);
    ASSERT_EQ(9u, star.size());
    EXPECT_EQ(star.front().getPoint(), star.back().getPoint());
    EXPECT_NEAR(-1, star[3].x, 1e-15);  // (2, 1) turned a quarter
    EXPECT_NEAR(2, star[3].y, 1e-15);

    ProfileElementList single = points({{1, 0}});
    closeByRotation(single, 4);
    EXPECT_EQ(1u, single.size());
}

TEST(ProfileElementListTest, FilletCorners) {
    ProfileElementList list = points({{0, 0}, {10, 0}, {10, 10}});
    // At a right angle the arc touches the lines one radius from the corner: (10, 0) is replaced
    // by (8, 0) and an arc to (10, 2) about (8, 2).
    filletCorners(list, 2);
    ASSERT_EQ(4u, list.size());
    EXPECT_EQ(Vector2D(8, 0), list[1].getPoint());
    EXPECT_TRUE(list[2].isArc);
    EXPECT_TRUE(list[2].ccw);
    EXPECT_NEAR(10, list[2].x, 1e-12);
    EXPECT_NEAR(2, list[2].y, 1e-12);
    EXPECT_NEAR(8, list[2].centerX, 1e-12);
    EXPECT_NEAR(2, list[2].centerY, 1e-12);
    EXPECT_EQ(Vector2D(10, 10), list[3].getPoint());

    // A closed square gets four arcs and stays closed.
    ProfileElementList square = points({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    // The corner where the list starts and ends must be rounded too; otherwise there would be only
    // three arcs.
    filletCorners(square, 1);
    int arcs = 0;
    for (const ProfileElement& e : square)
        arcs += e.isArc;
    EXPECT_EQ(4, arcs);
    EXPECT_NEAR(square.front().x, square.back().x, 1e-12);
    EXPECT_NEAR(square.front().y, square.back().y, 1e-12);

    // A radius too large for its lines leaves the corner sharp.
    ProfileElementList tight = points({{0, 0}, {1, 0}, {1, 1}});
    filletCorners(tight, 5);
    EXPECT_EQ(3u, tight.size());
}

TEST(ProfileElementListTest, Tessellate) {
    // A quarter circle of radius 10 within 0.01: every chord's middle stays within the tolerance.
    ProfileElementList arc = {ProfileElement(10, 0), arcTo(0, 10, 0, 0)};
    ProfileElementList chords = tessellate(arc, 0.01);
    // One chord may span 2 * acos(0.999), about 0.0895 radians. A quarter turn holds 17.56 of
    // these, so 18 chords are needed, and the start point makes 19 elements.
    unsigned expected = static_cast<unsigned>(std::floor(M_PI / 2 / (2 * std::acos(1 - 0.001)))) + 1;
    EXPECT_EQ(expected + 1, chords.size());
    for (size_t i = 1; i < chords.size(); ++i) {
        Vector2D middle = (chords[i - 1].getPoint() + chords[i].getPoint()) * 0.5;
        EXPECT_LE(10 - middle.length(), 0.01 + 1e-12);
        EXPECT_FALSE(chords[i].isArc);
    }
    EXPECT_EQ(Vector2D(0, 10), chords.back().getPoint());

    // Chord counts stay finite and at least one for any tolerance.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The formula above would give two chords here; a tolerance as large as the radius gives one
    // instead.
    EXPECT_EQ(1u, Math::getChordCount(10, M_PI, 10));
    EXPECT_EQ(1u, Math::getChordCount(10, 0, 0.01));
    // Zero, negative, NaN and tiny tolerances end at the cap of 65536. Converting an infinite or
    // NaN quotient to unsigned is undefined in C++, so it has to be caught before the cast.
    EXPECT_EQ(65536u, Math::getChordCount(10, M_PI, 0));
    EXPECT_EQ(65536u, Math::getChordCount(10, M_PI, -1));
    EXPECT_EQ(65536u, Math::getChordCount(10, M_PI, nan));
    EXPECT_EQ(65536u, Math::getChordCount(10, M_PI, 1e-300));
    EXPECT_EQ(1u, Math::getChordCount(10, nan, 0.01));
    EXPECT_EQ(1u, Math::getChordCount(10, M_PI, inf));
    ProfileElementList fine = tessellate(arc, 0);
    EXPECT_GE(fine.size(), 2u);
    EXPECT_EQ(Vector2D(0, 10), fine.back().getPoint());
}

TEST(ProfileElementListTest, Queries) {
    ProfileElementList list = {ProfileElement(0, 0), arcTo(2, 2, 0, 2), ProfileElement(2, 5),
                               arcTo(5, 8, 5, 5)};
    EXPECT_TRUE(hasArcs(list));
    EXPECT_FALSE(hasArcs(points({{0, 0}, {1, 1}})));

    ArcRadiusRange range = getArcRadiusRange(list);
    EXPECT_EQ(0, range.minimum);
    EXPECT_EQ(3, range.maximum);
    range = getArcRadiusRange(points({{0, 0}}));
    EXPECT_EQ(0, range.maximum);

    ProfileCenter nearest = getNearestCenter(list, Vector2D(6, 6));
    EXPECT_EQ(Vector2D(5, 5), nearest.center);
    EXPECT_EQ(3, nearest.radius);
    // A line element counts as a centre at its own end point, with radius 0.
    nearest = getNearestCenter(points({{0, 0}, {4, 4}}), Vector2D(3, 3));
    EXPECT_EQ(Vector2D(4, 4), nearest.center);
    EXPECT_EQ(0, nearest.radius);

    Vector2D extreme = getExtremePoint(list, Vector2D(0, 1));
    EXPECT_EQ(Vector2D(5, 8), extreme);
    // Both ends lie at y = 0; the extreme is inside the arc, so checking end points alone would
    // miss it.
    extreme = getExtremePoint({ProfileElement(1, 0), arcTo(-1, 0, 0, 0)}, Vector2D(0, 1));
    EXPECT_NEAR(1, extreme.y, 1e-15);

    ProfileElementList steps = points({{0, 0}, {3, 0}, {3, 4}, {5, 4}, {5, 9}});
    EXPECT_EQ(3, lookupRadius(steps, 2));
    // Height 4 is shared by radii 3 and 5, and the wider end of the step is returned. Above the
    // top the last radius holds, and an empty profile gives 0.
    EXPECT_EQ(5, lookupRadius(steps, 4));
    EXPECT_EQ(5, lookupRadius(steps, 20));
    EXPECT_EQ(0, lookupRadius({}, 1));

    ProfileElementList flipped = points({{0, 0}, {4, 0}, {2, 6}});
    // Heights become 6 - y and the order is reversed, so the profile still runs upward: (2, 6)
    // comes first as (2, 0), and (0, 0) ends as (0, 6).
    flipCustomProfile(flipped);
    expectPoints(flipped, {{2, 0}, {4, 6}, {0, 6}});
}

TEST(ProfileElementListTest, Outline) {
    // Out to radius 5, in to 2, up, out to 3: the outline rises at radius 5 to the top.
    ProfileElementList lollipop = points({{0, 0}, {5, 1}, {2, 2}, {2, 10}, {3, 10}});
    expectPoints(NCTool::getProfileOutline(lollipop), {{0, 0}, {5, 1}, {5, 10}});

    // Coming back out beyond the outline: it rises to the crossing and follows again.
    ProfileElementList waist = points({{0, 0}, {4, 0}, {2, 2}, {2, 4}, {6, 8}});
    // The last line climbs from (2, 4) to (6, 8) and meets radius 4 at height 6, hence the added
    // point (4, 6).
    expectPoints(NCTool::getProfileOutline(waist), {{0, 0}, {4, 0}, {4, 6}, {6, 8}});

    // A ball: the quarter arc is kept, up to its widest point.
    ProfileElementList ball = {ProfileElement(0, 0), arcTo(5, 5, 0, 5), ProfileElement(5, 20)};
    ProfileElementList outline = NCTool::getProfileOutline(ball);
    ASSERT_EQ(3u, outline.size());
    EXPECT_TRUE(outline[1].isArc);
    EXPECT_EQ(Vector2D(5, 20), outline[2].getPoint());

    // A lollipop head: the half circle is cut at its widest point.
    ProfileElementList head = {ProfileElement(0, 0), arcTo(0, 10, 0, 5), ProfileElement(1, 12)};
    outline = NCTool::getProfileOutline(head);
    ASSERT_EQ(3u, outline.size());
    EXPECT_TRUE(outline[1].isArc);
    EXPECT_NEAR(5, outline[1].x, 1e-12);
    EXPECT_NEAR(5, outline[1].y, 1e-12);
    // The end point (1, 12) lies inside radius 5, so it sets only the height to which the outline
    // rises.
    EXPECT_EQ(Vector2D(5, 12), outline[2].getPoint());

    EXPECT_TRUE(NCTool::getProfileOutline({}).empty());
}

}  // namespace

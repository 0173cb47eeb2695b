// Boundary2D::contains sums the edge angles as ray crossings; the reference below is the
// sum of acos angles it replaced. Both must give the same answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/ContourNesting.h"
#include "geometry/Math.h"
#include "geometry/tests/ContourTestSupport.h"

using contourtest::circle;
using contourtest::polygon;
using contourtest::square;

namespace {

// The winding test as a plain sum of angles, one acos per edge.
bool referenceContains(const Boundary2D& contour, const Vector2D& p) {
    const std::vector<Boundary2D::Entity>& entities = contour.entities;
    if (entities.empty())
        return false;
    size_t m = entities.size();
    Vector2D a = (entities[m - 1].start - p).normalizedForContour();
    double turning = 0;
    double throughPoint = 0;
    for (size_t k = 0; k < m; ++k) {
        const Boundary2D::Entity& from = entities[k == 0 ? m - 1 : k - 1];
        Vector2D b = (entities[k].start - p).normalizedForContour();
        double angle = std::acos(std::clamp(a.dot(b), -1.0, 1.0));
        bool signedAngle = a.cross(b) != 0;
        if (a.cross(b) < 0)
            angle = -angle;
        if (from.isArc()) {
            double r = (from.start - from.center).length();
            if ((p - from.center).length() < r) {
                signedAngle = true;
                if (from.start == from.end)
                    angle = from.clockwise ? -Math::getTwoPi() : Math::getTwoPi();
                else if (!from.clockwise && angle < 0)
                    angle += Math::getTwoPi();
                else if (from.clockwise && angle > 0)
                    angle -= Math::getTwoPi();
            }
        }
        if (signedAngle)
            turning += angle;
        else
            throughPoint += angle;
        a = b;
    }
    return std::fabs(turning) + throughPoint > Math::getPi();
}

Boundary2D contourAt(const Vector2D& p) {
    Boundary2D contour;
    contour.add(Boundary2D::getLine(p, p + Vector2D(1, 0)));
    return contour;
}

::testing::AssertionResult sameAnswer(const Boundary2D& contour, const Vector2D& p) {
    bool expected = referenceContains(contour, p);
    bool actual = contour.contains(contourAt(p));
    if (expected == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << p.x << ", " << p.y << ") the sum of angles says "
                                         << expected << ", contains says " << actual;
}

Boundary2D reversed(Boundary2D contour) {
    contour.reverse();
    return contour;
}

// Points on and next to the outline as well as inside and outside, on contours with
// lines, arcs about and away from the point, full circles, spikes and repeated points.
TEST(ContainsDifferentialTest, OutlinePointsAndSpecialContours) {
    Boundary2D dented = square(0, 0, 4, true);
    dented.entities[1] = Boundary2D::getArc({4, 0}, {4, 4}, {6, 2}, true);
    Boundary2D bulging = square(0, 0, 4, true);
    bulging.entities[1] = Boundary2D::getArc({4, 0}, {4, 4}, {2, 2}, false);
    Boundary2D fullCircle;
    fullCircle.add(Boundary2D::getArc({1, 0}, {1, 0}, {0, 0}, false));
    Boundary2D circleAndLine = fullCircle;  // a full circle whose next start lies elsewhere
    circleAndLine.add(Boundary2D::getLine({0, 2}, {1, 0}));
    const Boundary2D contours[] = {
        square(0, 0, 4, true),
        polygon({{0, 0}, {10, 0}, {5, 1}}),
        polygon({{0, 0}, {4, 0}, {4, 4}, {2, 2}, {2, 6}, {2, 2}, {0, 4}}),  // a spike
        polygon({{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 4}}),          // repeated points
        polygon({{0, 0}, {4, 4}, {4, 0}, {0, 4}}),                          // a bow tie
        polygon({{0, 0}, {4, 0}}),
        circle({0, 0}, 1, false),
        circle({0, 0}, 1, true),
        dented,
        bulging,
        fullCircle,
        circleAndLine,
    };
    const Vector2D points[] = {
        {2, 2},         {0.5, 0.5},     {0, 0},      {4, 4},    {2, 0},
        {4, 2},         {0, 2},         {2e-5, 0},   {4, 2e-5}, {-2e-5, 2},
        {2, 4 + 1e-12}, {5, 0},         {-1, 4},     {2, 6},    {2, 5},
        {3.5, 2},       {4.5, 2},       {5, 0.5},    {5, 1},    {10, 0},
        {5, -0.01},     {0, 0.5},       {0.5, 0},    {1, 0},    {-1, 0},
        {0, -1},        {0.2, -0.5},    {0.9, 0.9},  {0, 1},    {1, 1e-5},
        {0.5, 1},       {2, 2 + 1e-15}, {3, 1.5},    {6, 2},    {2 - 2 * std::sqrt(2.0), 2},
        {1.9999, 2.0},  {1e-3, 0},      {-1e-20, 2},
    };
    const Boundary2D& spike = contours[2];
    for (const Boundary2D& contour : contours) {
        for (const Vector2D& p : points) {
            if (&contour == &spike && p == Vector2D(2, 6))
                continue;
            EXPECT_TRUE(sameAnswer(contour, p)) << contour.getNumberOfEntities() << " entities";
            EXPECT_TRUE(sameAnswer(reversed(contour), p)) << contour.getNumberOfEntities() << " reversed";
        }
    }
    // At the tip of a spike the two edges through the point add exactly half a turn and
    // the rest returns to where it started: the sum is pi, outside. The sum of acos
    // angles gets the rest's zero only up to rounding and says inside.
    EXPECT_FALSE(spike.contains(contourAt({2, 6})));
    EXPECT_FALSE(reversed(spike).contains(contourAt({2, 6})));
    EXPECT_TRUE(spike.contains(contourAt({2, 5})));

    // A sum with anything not finite in it is no number, so it is not beyond pi: outside.
    // (The sum of acos angles took a NaN direction for a coincident point.)
    const double nan = std::nan("");
    EXPECT_FALSE(square(0, 0, 4, true).contains(contourAt({nan, 1})));
    EXPECT_FALSE(polygon({{0, 0}, {4, 0}, {nan, 4}, {0, 4}}).contains(contourAt({1, 1})));
    EXPECT_TRUE(sameAnswer(polygon({{0, 0}, {4, 0}, {Math::getInfinity(), 4}, {0, 4}}), {1, 1}));
}

// Long contours are scanned in blocks of start points; a block that lies clear on one side
// of the point is passed over whole. What such a block may hide must still count: a start
// point not finite, and an arc whose ends are clear
// but whose circle holds the point.
TEST(ContainsDifferentialTest, BlocksClearOfThePointHideNothing) {
    auto ring = [](int n) {
        std::vector<Vector2D> points;
        for (int i = 0; i < n; ++i) {
            double angle = Math::getTwoPi() * i / n;
            points.push_back(Vector2D(5 * std::cos(angle), 5 * std::sin(angle)));
        }
        return points;
    };
    const double nan = std::nan("");
    const double infinity = Math::getInfinity();
    // Start point 10 of 40 lies at the top, in a block well above (0, 0).
    struct Damage {
        Vector2D top;
        const char* what;
    };
    for (const Damage& damage : {Damage{{infinity, 5}, "x infinite"}, Damage{{nan, 5}, "x not a number"},
                                 Damage{{0, nan}, "y not a number"}, Damage{{-infinity, 5}, "x -infinite"}}) {
        std::vector<Vector2D> points = ring(40);
        points[10] = damage.top;
        EXPECT_FALSE(polygon(points).contains(contourAt({0, 0}))) << damage.what;
        EXPECT_FALSE(reversed(polygon(points)).contains(contourAt({0, 0}))) << damage.what;
    }
    // Huge but finite start points still count.
    std::vector<Vector2D> wide;
    for (int i = 0; i < 20; ++i)
        wide.push_back(Vector2D(1e307 - 1e306 * i, 1));
    for (int i = 0; i < 20; ++i)
        wide.push_back(Vector2D(-1e307 + 1e306 * i, -1));
    EXPECT_TRUE(polygon(wide).contains(contourAt({0, 0})));
    EXPECT_FALSE(polygon(wide).contains(contourAt({0, 2})));

    // Edge 9 -> 10, both ends at the top, made an arc about the origin, once the short way
    // and once the long way round; and the same in the last, partial block (41 start points).
    for (int n : {40, 41}) {
        std::vector<Vector2D> points = ring(n);
        int from = n == 40 ? 9 : 38;
        for (bool clockwise : {false, true}) {
            Boundary2D contour = polygon(points);
            contour.entities[from] = Boundary2D::getArc(points[from], points[from + 1], {0, 0}, clockwise);
            for (const Vector2D& p : {Vector2D(0, 0), Vector2D(0, 4.9), Vector2D(0, -4.9), Vector2D(2, 1),
                                      Vector2D(0, 6), Vector2D(-6, 0), Vector2D(4.5, 0)}) {
                EXPECT_TRUE(sameAnswer(contour, p)) << n << (clockwise ? " clockwise" : " counter-clockwise");
                EXPECT_TRUE(sameAnswer(reversed(contour), p)) << n << " reversed";
            }
        }
        // Points at the heights of start points, where blocks are weighed edge by edge.
        for (int i = 0; i < n; i += 3)
            EXPECT_TRUE(sameAnswer(polygon(points), points[i] * 0.5)) << n << " at " << i;
    }
}

// How far p lies from the outline: the chords between start points, the arcs' circles
// and the start points themselves.
double distanceToOutline(const Boundary2D& contour, const Vector2D& p) {
    double nearest = Math::getInfinity();
    size_t m = contour.entities.size();
    for (size_t k = 0; k < m; ++k) {
        const Boundary2D::Entity& from = contour.entities[k == 0 ? m - 1 : k - 1];
        Vector2D a = from.start;
        Vector2D d = contour.entities[k].start - a;
        double t = d.squaredLength() > 0 ? std::clamp((p - a).dot(d) / d.squaredLength(), 0.0, 1.0) : 0;
        nearest = std::min(nearest, (p - (a + d * t)).length());
        if (from.isArc())
            nearest = std::min(nearest, std::fabs((p - from.center).length() - (a - from.center).length()));
    }
    return nearest;
}

// Random contours: star-shaped and freely crossing polygons, some edges arcs either way
// round (bulging out or in, and the long way), with points scattered over and around
// them. Away from the outline both sums must agree.
TEST(ContainsDifferentialTest, RandomContoursAwayFromTheOutline) {
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> unit(0, 1);
    int compared = 0;
    int inside = 0;
    for (int round = 0; round < 400; ++round) {
        int n = 3 + static_cast<int>(unit(random) * 30);
        bool star = round % 2 == 0;
        std::vector<Vector2D> points;
        for (int i = 0; i < n; ++i) {
            if (star) {
                double angle = Math::getTwoPi() * (i + 0.8 * unit(random)) / n;
                double r = 1 + 9 * unit(random);
                points.push_back(Vector2D(r * std::cos(angle), r * std::sin(angle)));
            } else {
                points.push_back(Vector2D(20 * unit(random) - 10, 20 * unit(random) - 10));
            }
        }
        Boundary2D contour;
        for (int i = 0; i < n; ++i) {
            Vector2D s = points[i];
            Vector2D e = points[(i + 1) % n];
            if (round % 4 < 2 || unit(random) < 0.5) {
                contour.add(Boundary2D::getLine(s, e));
                continue;
            }
            // The centre on the chord's bisector, from far beside it to past its middle.
            Vector2D middle = (s + e) * 0.5;
            Vector2D side = (e - s).perpendicularLeft();
            contour.add(Boundary2D::getArc(s, e, middle + side * (4 * unit(random) - 2), unit(random) < 0.5));
        }
        if (round % 10 == 9)
            contour.add(
                Boundary2D::getArc(points[0], points[0], points[0] + Vector2D(-3, 1), round % 20 == 9));
        for (int q = 0; q < 100; ++q) {
            Vector2D p(24 * unit(random) - 12, 24 * unit(random) - 12);
            if (distanceToOutline(contour, p) < 1e-6)
                continue;
            ++compared;
            inside += referenceContains(contour, p);
            ASSERT_TRUE(sameAnswer(contour, p)) << "round " << round;
        }
        // Every start point, and the middle of every chord, lies on the outline.
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(sameAnswer(contour, points[i])) << "round " << round;
            ASSERT_TRUE(sameAnswer(contour, (points[i] + points[(i + 1) % n]) * 0.5)) << "round " << round;
        }
    }
    // Both answers occur often.
    EXPECT_GT(inside, compared / 5);
    EXPECT_LT(inside, compared * 4 / 5);
}

}  // namespace

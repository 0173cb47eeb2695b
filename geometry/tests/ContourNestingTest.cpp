#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <vector>

#include "geometry/ContourNesting.h"
#include "geometry/tests/ContourTestSupport.h"

using contourtest::circle;
using contourtest::polygon;
using contourtest::square;

namespace {

// A contour whose first start is p.
Boundary2D at(const Vector2D& p) {
    Boundary2D contour;
    contour.add(Boundary2D::getLine(p, p + Vector2D(1, 0)));
    return contour;
}

TEST(ContourNestingTest, PointInContour) {
    // A square whose right side is a clockwise arc bulging inwards to x = 6 - sqrt(8).
    Boundary2D dented = square(0, 0, 4, true);
    dented.entities[1] = Boundary2D::getArc({4, 0}, {4, 4}, {6, 2}, true);
    Boundary2D triangle = polygon({{0, 0}, {10, 0}, {5, 1}});
    struct Case {
        const char* name;
        Boundary2D contour;
        Vector2D point;
        bool inside;
    } cases[] = {
        {"counter-clockwise square", square(0, 0, 4, true), {2, 2}, true},
        {"clockwise square", square(0, 0, 4, false), {2, 2}, true},
        {"outside a square", square(0, 0, 4, true), {5, 2}, false},
        {"circle of two counter-clockwise semicircles", circle({0, 0}, 1, false), {0, 0.5}, true},
        {"circle of two clockwise semicircles", circle({0, 0}, 1, true), {0.2, -0.5}, true},
        {"outside a circle, inside its chord box", circle({0, 0}, 1, false), {0.9, 0.9}, false},
        {"in the bulge of a concave arc", dented, {3.5, 2}, false},
        {"beside the bulge", dented, {2, 2}, true},
        {"just beyond the long edge of a triangle", triangle, {5, -0.01}, false},
        {"inside the triangle", triangle, {5, 0.5}, true},
        {"empty contour", Boundary2D(), {0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, c.contour.contains(at(c.point))) << c.name;

    // A contour without entities has no first point and lies in nothing.
    EXPECT_FALSE(square(0, 0, 4, true).contains(Boundary2D()));
}

TEST(ContourNestingTest, OrientationAtLowestVertex) {
    EXPECT_TRUE(square(0, 0, 1, true).isCCWAtLowestVertex());
    EXPECT_FALSE(square(0, 0, 1, false).isCCWAtLowestVertex());
    // A circle of two semicircles has the start points of a two-point polygon.
    EXPECT_FALSE(circle({0, 0}, 1, false).isCCWAtLowestVertex());
    EXPECT_FALSE(circle({0, 0}, 1, true).isCCWAtLowestVertex());
    EXPECT_FALSE(at({0, 0}).isCCWAtLowestVertex());
    EXPECT_FALSE(Boundary2D().isCCWAtLowestVertex());
    // Among equal lowest points the last one decides: its turn is clockwise.
    EXPECT_FALSE(polygon({{0, 0}, {2, 2}, {0, 0}, {-2, 2}}).isCCWAtLowestVertex());
    EXPECT_TRUE(polygon({{0, 0}, {-2, 2}, {0, 0}, {2, 2}}).isCCWAtLowestVertex());
    // Lowest y first, then lowest x: in these crossed quadrilaterals the turns at (0, 0)
    // and (4, 0) differ, and (0, 0) decides.
    EXPECT_TRUE(polygon({{4, 0}, {0, 4}, {0, 0}, {4, 4}}).isCCWAtLowestVertex());
    EXPECT_FALSE(polygon({{0, 0}, {0, 4}, {4, 0}, {4, 4}}).isCCWAtLowestVertex());
}

TEST(ContourNestingTest, GraphEdgesAndDepths) {
    ContainmentGraph graph(4);
    EXPECT_EQ(4, graph.getNodeCount());
    graph.reserve(3, 5);
    EXPECT_EQ(0, graph.getChildCount(3));
    graph.addEdge(3, 0);
    graph.addEdge(3, 0);
    EXPECT_EQ(1, graph.getChildCount(3));
    EXPECT_EQ(0, graph.getChild(3, 0));
    graph.addEdge(0, 1);
    graph.addEdge(0, 2);
    graph.addEdge(1, 2);
    // Longest path: 2 is reached directly from 0 and through 1.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 0}), graph.getDepths(3));

    // A cycle (contours that contain each other) gives its members one finite depth.
    graph.addEdge(2, 1);
    graph.addEdge(2, 0);
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 0}), graph.getDepths(3));

    // Nodes the root does not reach keep depth 0; so does an invalid root.
    ContainmentGraph loop(3);
    loop.addEdge(0, 1);
    loop.addEdge(1, 0);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0}), loop.getDepths(2));
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0}), loop.getDepths(7));
}

TEST(ContourNestingTest, ThreeNestedSquaresAlternate) {
    const Vector2D corners[] = {{0, 0}, {2, 2}, {4, 4}};
    const double sizes[] = {10, 6, 2};
    // Every input orientation, and the squares in two array orders.
    for (int directions = 0; directions < 8; ++directions) {
        for (bool innermostFirst : {false, true}) {
            std::vector<Boundary2D> contours;
            std::vector<int> level;
            for (int k = 0; k < 3; ++k) {
                int l = innermostFirst ? 2 - k : k;
                contours.push_back(square(corners[l].x, corners[l].y, sizes[l], (directions >> l) & 1));
                level.push_back(l);
            }
            ContainmentGraph graph = buildContainmentGraph(contours);
            std::vector<int32_t> depths = graph.getDepths(3);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(level[k] + 1, depths[k]) << directions << innermostFirst;

            for (bool outerCounterClockwise : {false, true}) {
                orientByNesting(contours, outerCounterClockwise);
                for (int k = 0; k < 3; ++k) {
                    bool wanted = level[k] % 2 == 0 ? outerCounterClockwise : !outerCounterClockwise;
                    EXPECT_EQ(wanted, contours[k].isCCWAtLowestVertex()) << directions << innermostFirst;
                    EXPECT_EQ(wanted, contours[k].isCCW()) << directions << innermostFirst;
                }
            }
        }
    }
}

TEST(ContourNestingTest, SquareInSquareAndDisjointContours) {
    std::list<Boundary2D> boundaries = {square(2, 2, 2, false), square(0, 0, 6, true)};
    orientBoundaries(boundaries, false);
    EXPECT_TRUE(boundaries.front().isCCW());  // the island
    EXPECT_FALSE(boundaries.back().isCCW());  // the outer contour runs clockwise

    std::vector<Boundary2D> disjoint = {square(0, 0, 1, true), square(5, 5, 1, true)};
    ContainmentGraph graph = buildContainmentGraph(disjoint);
    EXPECT_EQ(2, graph.getChildCount(2));
    EXPECT_EQ(0, graph.getChildCount(0));
    EXPECT_EQ((std::vector<int32_t>{1, 1, 0}), graph.getDepths(2));
    orientByNesting(disjoint, false);
    EXPECT_FALSE(disjoint[0].isCCW());
    EXPECT_FALSE(disjoint[1].isCCW());
}

// A circle of one full-circle arc about c.
Boundary2D fullCircle(const Vector2D& c, double r, bool clockwise) {
    Boundary2D contour;
    contour.add(Boundary2D::getArc(c + Vector2D(r, 0), c + Vector2D(r, 0), c, clockwise));
    return contour;
}

bool allArcsClockwise(const Boundary2D& contour, bool clockwise) {
    return std::all_of(contour.entities.begin(), contour.entities.end(),
                       [&](const Boundary2D::Entity& e) { return !e.isArc() || e.clockwise == clockwise; });
}

TEST(ContourNestingTest, CirclesTakeTheirOrientationFromTheirArcs) {
    EXPECT_TRUE(fullCircle({0, 0}, 1, false).contains(at({0.5, 0})));
    EXPECT_TRUE(fullCircle({0, 0}, 1, true).contains(at({0, -0.5})));
    EXPECT_FALSE(fullCircle({0, 0}, 1, false).contains(at({2, 0})));

    // A circle of two semicircles and one of a single arc, alone and with an island of
    // either kind (and a square island), every input direction.
    for (int directions = 0; directions < 4; ++directions) {
        bool outerClockwise = directions & 1;
        bool innerClockwise = directions & 2;
        for (bool outerCounterClockwise : {false, true}) {
            std::vector<Boundary2D> contours = {circle({0, 0}, 1, outerClockwise)};
            orientByNesting(contours, outerCounterClockwise);
            EXPECT_TRUE(allArcsClockwise(contours[0], !outerCounterClockwise)) << directions;

            contours = {fullCircle({0, 0}, 1, outerClockwise)};
            orientByNesting(contours, outerCounterClockwise);
            EXPECT_TRUE(allArcsClockwise(contours[0], !outerCounterClockwise)) << directions;

            contours = {circle({0, 0}, 2, innerClockwise), fullCircle({0, 0}, 5, outerClockwise),
                        fullCircle({3, 0}, 0.5, innerClockwise), square(-1, -4, 2, innerClockwise)};
            orientByNesting(contours, outerCounterClockwise);
            EXPECT_TRUE(allArcsClockwise(contours[1], !outerCounterClockwise)) << directions;
            EXPECT_TRUE(allArcsClockwise(contours[0], outerCounterClockwise)) << directions;
            EXPECT_TRUE(allArcsClockwise(contours[2], outerCounterClockwise)) << directions;
            EXPECT_EQ(outerCounterClockwise, !contours[3].isCCW()) << directions;
        }
    }
}

TEST(ContourNestingTest, AnOutlineGivenTwiceGetsOneDepth) {
    // The same square twice in every pair of directions, with an island and a contour
    // around both; and the same circle twice.
    for (int directions = 0; directions < 4; ++directions) {
        std::vector<Boundary2D> contours = {square(0, 0, 4, directions & 1), square(0, 0, 4, directions & 2),
                                            square(1, 1, 1, true), square(-5, -5, 20, true)};
        ContainmentGraph graph = buildContainmentGraph(contours);
        EXPECT_EQ((std::vector<int32_t>{2, 2, 3, 1, 0}), graph.getDepths(4)) << directions;
        orientByNesting(contours, false);
        EXPECT_TRUE(contours[0].isCCW()) << directions;
        EXPECT_TRUE(contours[1].isCCW()) << directions;
        EXPECT_FALSE(contours[2].isCCW()) << directions;

        std::vector<Boundary2D> alone = {square(0, 0, 4, directions & 1), square(0, 0, 4, directions & 2)};
        EXPECT_EQ((std::vector<int32_t>{1, 1, 0}), buildContainmentGraph(alone).getDepths(2)) << directions;

        std::vector<Boundary2D> circles = {circle({0, 0}, 1, directions & 1),
                                           circle({0, 0}, 1, directions & 2)};
        orientByNesting(circles, false);
        EXPECT_TRUE(allArcsClockwise(circles[0], true)) << directions;
        EXPECT_TRUE(allArcsClockwise(circles[1], true)) << directions;
    }
}

TEST(ContourNestingTest, ContoursContainingEachOtherTerminate) {
    // Identical contours each hold the other's first point; an island lies in both.
    std::vector<Boundary2D> contours = {square(0, 0, 4, true), square(0, 0, 4, true), square(1, 1, 1, true),
                                        square(-5, -5, 20, true)};
    ContainmentGraph graph = buildContainmentGraph(contours);
    EXPECT_EQ(2, graph.getChildCount(0));
    EXPECT_EQ(1, graph.getChild(0, 0));
    EXPECT_EQ(0, graph.getChild(1, 0));
    std::vector<int32_t> depths = graph.getDepths(4);
    EXPECT_EQ(1, depths[3]);
    for (int32_t depth : depths)
        EXPECT_LE(depth, 4);
    orientByNesting(contours, false);
    EXPECT_FALSE(contours[3].isCCW());
}

TEST(ContourNestingTest, GraphHoldsExactlyThePairwiseContainments) {
    // Contours with arcs bulging out of their start points' box, islands, contours that
    // touch at vertices, a start point just beside another contour's vertex, and
    // disjoint ones.
    Boundary2D bulging = square(0, 0, 4, true);
    bulging.entities[1] = Boundary2D::getArc({4, 0}, {4, 4}, {2, 2}, false);
    std::vector<Boundary2D> contours = {
        bulging,
        at({4.5, 2}),                   // in the bulge, outside the start points' box
        at({4 + 2e-5, 4}),              // next to a vertex
        square(4, 4, 2, false),         // touching at a vertex
        circle({2, 2}, 1, true),        // island
        circle({2, 2}, 3, false),       // overlapping
        square(20, 20, 1, true),        // far away
        square(20.5, 20.5, 0.2, true),  // its island
        Boundary2D(),                   // empty
        square(10, 0, 4, true),
        at({14 + 2e-5, 4 + 2e-5}),  // beside its corner: counts as coinciding with it
    };
    ContainmentGraph graph = buildContainmentGraph(contours);
    int n = static_cast<int>(contours.size());
    for (int c = 0; c < n; ++c) {
        std::vector<int> expected;
        for (int i = 0; i < n; ++i) {
            if (i != c && contours[c].contains(contours[i]))
                expected.push_back(i);
        }
        std::vector<int> actual;
        for (int k = 0; k < graph.getChildCount(c); ++k)
            actual.push_back(graph.getChild(c, k));
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(expected, actual) << c;
    }
    EXPECT_TRUE(contours[0].contains(contours[1]));
    EXPECT_TRUE(contours[0].contains(contours[4]));
    EXPECT_TRUE(contours[6].contains(contours[7]));
    EXPECT_TRUE(contours[9].contains(contours[10]));
}

TEST(ContourNestingTest, EmptyContoursInTheList) {
    std::vector<Boundary2D> contours = {Boundary2D(), square(0, 0, 4, true), Boundary2D()};
    orientByNesting(contours, false);
    EXPECT_FALSE(contours[1].isCCW());
    EXPECT_EQ(0u, contours[0].getNumberOfEntities());
    orientByNesting(std::span<Boundary2D>(), false);
}

}  // namespace

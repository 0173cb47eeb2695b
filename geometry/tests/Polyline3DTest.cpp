/*
 * Checks polyline and segment queries on small point lists whose answers can be worked out by
 * hand. A segment is addressed by the index of its end point, and index 0 stands for the closing
 * step, so several answers depend on whether the first and last points meet. Calls such as close,
 * scale and reverse change the polyline in place, so later expectations in a test build on earlier
 * ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Polyline3D.h"
#include "geometry/Segment3D.h"

namespace {

Polyline3D line(std::initializer_list<Vector3D> points) { return Polyline3D(std::vector<Vector3D>(points)); }

TEST(Polyline3DTest, ClosestPoint) {
    Polyline3D p = line({{0, 0, 0}, {10, 0, 0}});
    EXPECT_EQ(Vector3D(5, 0, 0), p.getClosestPoint(Vector3D(5, 1, 0)));
    EXPECT_EQ(Vector3D(0, 0, 0), p.getClosestPoint(Vector3D(-3, 0, 0)));
    EXPECT_EQ(Vector3D(10, 0, 0), p.getClosestPoint(Vector3D(12, 0, 0)));
    // The repeated (2, 0, 0) makes a zero-length segment, which must not disturb the search; the
    // answer lies on the last segment.
    EXPECT_EQ(Vector3D(2, 1, 0),
              line({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 2, 0}}).getClosestPoint(Vector3D(3, 1, 0)));
    EXPECT_EQ(Vector3D(7, 8, 9), Polyline3D().getClosestPoint(Vector3D(7, 8, 9)));
    EXPECT_EQ(Vector3D(1, 1, 1), line({{1, 1, 1}}).getClosestPoint(Vector3D(7, 8, 9)));
    // Equally near points: the earliest wins.
    EXPECT_EQ(Vector3D(0, 0, 0),
              line({{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}}).getClosestPoint(Vector3D(1, 0, 0)));
}

TEST(Polyline3DTest, Closing) {
    Polyline3D open = line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    open.close(0.001);
    ASSERT_EQ(4u, open.size());
    EXPECT_EQ(Vector3D(0, 0, 0), open[3]);
    EXPECT_TRUE(open.isClosed(0));

    // The gap of 0.0005 is already within 0.001, so no point is added and the gap stays; the
    // tighter 0.0004 then fails.
    Polyline3D nearly = line({{0, 0, 0}, {1, 0, 0}, {0.0005, 0, 0}});
    nearly.close(0.001);
    EXPECT_EQ(3u, nearly.size());
    EXPECT_TRUE(nearly.isClosed(0.001));
    EXPECT_FALSE(nearly.isClosed(0.0004));

    Polyline3D single = line({{1, 2, 3}});
    single.close(0.001);
    EXPECT_EQ(1u, single.size());
    EXPECT_FALSE(single.isClosed(1));
}

TEST(Polyline3DTest, PointsAndDirectionsBySegment) {
    Polyline3D p = line({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}});
    // Index 7 is past the end and does not wrap: 7 modulo 3 would pick segment 1 and give (2, 0,
    // 0).
    EXPECT_EQ(Vector3D(0, 0, 0), p.getPoint(7, 0.5));
    EXPECT_EQ(Vector3D(4, 1, 0), p.getPoint(2, 0.5));
    EXPECT_EQ(Vector3D(0, 0, 0), p.getPoint(0, 0.5));  // open: the first point
    EXPECT_EQ(Vector3D(0, 1, 0), p.getDirection(2));
    // On an open line index 0 takes the first segment's direction. An index past the end or a lone
    // point gives the zero vector, coincident points (0, 0, 1).
    EXPECT_EQ(Vector3D(1, 0, 0), p.getDirection(0));
    EXPECT_EQ(Vector3D(0, 0, 0), p.getDirection(3));
    EXPECT_EQ(Vector3D(1, 0, 0), line({{0, 0, 0}, {3, 0, 0}}).getDirection(0));
    EXPECT_EQ(Vector3D(0, 0, 0), line({{0, 0, 0}}).getDirection(0));
    EXPECT_EQ(Vector3D(0, 0, 1), line({{1, 0, 0}, {1, 0, 0}, {2, 0, 0}}).getDirection(1));

    // Closed: segment 0 is the closing segment.
    Polyline3D closed = line({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 0, 0}});
    EXPECT_EQ(Vector3D(0, 0, 0), closed.getPoint(0, 0.5));  // last and first coincide
    EXPECT_EQ(Vector3D(0, 0, 1), closed.getDirection(0));   // a zero-length closing segment
}

TEST(Polyline3DTest, LongestStep) {
    EXPECT_EQ(0u, line({{0, 0, 0}, {5, 0, 0}, {5, 1, 0}}).getLongestStepIndex());  // open
    // The closing step is sqrt(26), about 5.1, and beats the first step of 5.
    EXPECT_EQ(3u, line({{0, 0, 0}, {5, 0, 0}, {5, 1, 0}, {0, 0, 0}}).getLongestStepIndex());
    EXPECT_EQ(1u,
              line({{0, 0, 0}, {4, 1, 0}, {0, 2, 0}, {0, 0, 0}}).getLongestStepIndex());  // first of equal
    EXPECT_EQ(0u, line({{1, 1, 1}, {1, 1, 1}}).getLongestStepIndex());

    // 250 points: every second point is sampled; the odd-indexed long step is not seen.
    std::vector<Vector3D> points;
    for (int i = 0; i < 249; ++i)
        points.push_back(Vector3D(i, 0, 0));
    points[101] = Vector3D(101, 50, 0);
    // Steps run from sample to sample: 148 to 150 measures sqrt(4 + 9), about 3.6, and 150 to 152
    // ties but comes later. The jump back to the start ends at odd index 249, so it is not seen
    // either.
    points[150] = Vector3D(150, 3, 0);
    points.push_back(points.front());
    unsigned index = Polyline3D(points).getLongestStepIndex();
    EXPECT_EQ(0u, index % 2);
    EXPECT_EQ(150u, index);
}

TEST(Polyline3DTest, ScaleTranslateTransformReverse) {
    Polyline3D square = line({{0.1, 0.1, 0}, {1.1, 0.1, 0}, {1.1, 1.1, 0}, {0.1, 1.1, 0}, {0.1, 0.1, 0}});
    square.scale(2);
    EXPECT_EQ(square[0], square[4]);
    EXPECT_EQ(Vector3D(2.2, 0.2, 0), square[1]);
    square.translate(Vector3D(1, 0, 0));
    EXPECT_EQ(Vector3D(3.2, 0.2, 0), square[1]);
    square.transform(Matrix4x4::translation(Vector3D(0, 0, 5)));
    EXPECT_EQ(Vector3D(3.2, 0.2, 5), square[1]);
    square.reverse();
    EXPECT_EQ(Vector3D(3.2, 0.2, 5), square[3]);
}

TEST(Polyline3DTest, ExtractAcrossTheSeam) {
    Polyline3D p = line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    // Start index and count: four points from index 3 wrap round to 3, 4, 0, 1. A start or count
    // beyond the list is refused, but a count of 0 succeeds with an empty polyline.
    auto part = p.extract(3, 4);
    ASSERT_TRUE(part);
    ASSERT_EQ(4u, part->size());
    EXPECT_EQ(3, (*part)[0].x);
    EXPECT_EQ(4, (*part)[1].x);
    EXPECT_EQ(0, (*part)[2].x);
    EXPECT_EQ(1, (*part)[3].x);
    EXPECT_FALSE(p.extract(5, 1));
    EXPECT_FALSE(p.extract(0, 6));
    ASSERT_TRUE(p.extract(4, 5));
    EXPECT_EQ(5u, p.extract(4, 5)->size());
    EXPECT_EQ(0u, p.extract(2, 0)->size());
}

TEST(Segment3DTest, ParameterAndClosestPoint) {
    Segment3D s(Vector3D(0, 0, 0), Vector3D(10, 0, 0));
    // The parameter is not clamped (15 / 10 = 1.5), whereas the closest point stops at the
    // segment's ends.
    EXPECT_EQ(1.5, s.getParameter(Vector3D(15, 3, 0)));
    EXPECT_EQ(Vector3D(10, 0, 0), s.getClosestPoint(Vector3D(15, 3, 0)));
    EXPECT_EQ(Vector3D(0, 0, 0), s.getClosestPoint(Vector3D(-15, 3, 0)));
    EXPECT_EQ(Vector3D(4, 0, 0), s.getClosestPoint(Vector3D(4, 3, 1)));
    // A zero-length segment would divide by zero; it must give parameter 0 and its own point.
    Segment3D point(Vector3D(1, 2, 3), Vector3D(1, 2, 3));
    EXPECT_EQ(0, point.getParameter(Vector3D(5, 5, 5)));
    EXPECT_EQ(Vector3D(1, 2, 3), point.getClosestPoint(Vector3D(5, 5, 5)));
}

}  // namespace

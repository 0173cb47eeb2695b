/*
 * Checks the loops at which a tool's tip height over a mesh crosses a given level, using parts
 * whose loops can be worked out by hand. A mesh goes into a MeshIndex, a DropCutter holds a tool
 * over it, and a HeightMap built from the cutter is asked for levelLoops. The sign of ringArea
 * tells raised ground (positive) from a hole (negative), and round parts are judged by each
 * point's distance from the Z axis.
 */
#include "standins/xqkernel/cam/HeightMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/tests/LevelTestSupport.h"

namespace xqk::cam {
namespace {

double radiusOf(const Vector2D& p) { return std::hypot(p.x, p.y); }

TEST(HeightMap, CylinderBossLoopsLieAtTheRadiusPlusTheCutter) {
    const double r = 10, R = 3, tolerance = 0.01;
    MeshIndex mesh(test::cylinder(r, 20, 512));
    DropCutter cutter(mesh, {R, 0, 0, 0});
    HeightMap map(cutter, tolerance);
    EXPECT_NEAR(map.getHighest(), 20, 1e-9);
    for (double z : {0.5, 7.0, 19.5}) {
        SCOPED_TRACE(z);
        auto loops = map.levelLoops(z);
        ASSERT_EQ(loops.size(), 1u);
        EXPECT_GT(ringArea(loops[0]), 0);  // the raised boss on the left
        for (const Vector2D& p : loops[0]) {
            // The 512 facets lie at most about 0.0002 inside the true circle, so the tolerance is
            // left almost wholly to the map.
            EXPECT_NEAR(radiusOf(p), r + R, tolerance);
        }
    }
    EXPECT_TRUE(map.levelLoops(20.5).empty());
}

TEST(HeightMap, HemisphereLevelsAreTheAnalyticCircles) {
    // A ball of radius b on a sphere of radius s: the tip runs on a sphere of
    // radius s + b about (0, 0, -b).
    const double s = 20, b = 4, tolerance = 0.02;
    MeshIndex mesh(test::hemisphere(s, 256));
    DropCutter cutter(mesh, {b, b, 0, 0});
    HeightMap map(cutter, tolerance);
    for (double z : {2.0, 10.0, 18.0}) {
        SCOPED_TRACE(z);
        // At z = 10 this is sqrt(24² - 14²), about 19.49.
        double expected = std::sqrt((s + b) * (s + b) - (z + b) * (z + b));
        auto loops = map.levelLoops(z);
        ASSERT_EQ(loops.size(), 1u);
        for (const Vector2D& p : loops[0]) {
            EXPECT_NEAR(radiusOf(p), expected, tolerance);
        }
        // Fine enough between the points too.
        for (size_t k = 0; k < loops[0].size(); ++k) {
            Vector2D m = (loops[0][k] + loops[0][(k + 1) % loops[0].size()]) * 0.5;
            EXPECT_NEAR(radiusOf(m), expected, tolerance);
        }
    }
}

TEST(HeightMap, PocketLoopRunsClockwiseAndAFlatFloorIsNotRaised) {
    MeshIndex mesh(test::squarePocket(10, 20, 5));
    DropCutter cutter(mesh, {2, 0, 0, 0});
    HeightMap map(cutter, 0.01);
    EXPECT_NEAR(map.getLowest(), -5, 1e-9);
    // At the floor's own height only the block round the pocket is raised.
    auto loops = map.levelLoops(-5);
    ASSERT_EQ(loops.size(), 2u);
    int holes = 0;
    for (const Ring& loop : loops) {
        if (ringArea(loop) < 0) {
            ++holes;
            // The tool of radius 2 keeps its centre 2 off each wall, so the 20 wide pocket leaves
            // a 16 wide square.
            EXPECT_NEAR(-ringArea(loop), 16 * 16, 0.5);
        }
    }
    EXPECT_EQ(holes, 1);
}

TEST(HeightMap, EmptyMeshAndBadTolerance) {
    MeshIndex empty({});
    DropCutter cutter(empty, {1, 0, 0, 0});
    // A mesh without triangles is valid input and gives no loops; a zero tolerance throws.
    HeightMap map(cutter, 0.01);
    EXPECT_TRUE(map.levelLoops(0).empty());
    EXPECT_THROW(HeightMap(cutter, 0), std::invalid_argument);
}

TEST(HeightMap, NodeLimitCoarsensTheGridButKeepsThePointsExact) {
    MeshIndex mesh(test::cylinder(10, 5, 512));
    DropCutter cutter(mesh, {3, 0, 0, 0});
    HeightMap map(cutter, 0.001, {}, 2000);
    // Spreading 2000 nodes over just the 26 by 26 square the tool can touch already needs a
    // spacing of about 0.58.
    EXPECT_GT(map.getSpacing(), 0.5);
    auto loops = map.levelLoops(2);
    ASSERT_EQ(loops.size(), 1u);
    for (const Vector2D& p : loops[0]) {
        EXPECT_NEAR(radiusOf(p), 13, 0.01);
    }
}

}  // namespace
}  // namespace xqk::cam

// The straight moves between computed points split where they would cut into
// the part, and only there.

#include <gtest/gtest.h>

#include <cmath>

#include "standins/xqkernel/cam/ChordRefinement.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/tests/LevelTestSupport.h"

namespace xqk::cam::test {
namespace {

constexpr double kTolerance = 0.01;

// The deepest the shrunk tool reaches above the moves of the path.
double deepestGouge(const Toolpath& path, const DropCutter& shrunk) {
    double deepest = -HUGE_VAL;
    walk(path, 0.02, [&](const Vector3D& p, int) {
        double z = shrunk.getTipZ(p.x, p.y);
        if (z != kNoContact) {
            deepest = std::max(deepest, z - p.z);
        }
    });
    return deepest;
}

TEST(ChordRefinement, AMoveOverADomeFollowsItAndOneGrazingAWallStaysWhole) {
    struct Case {
        const char* name;
        std::vector<Triangle> part;
        Cutter cutter;
        Vector2D from, to;
        bool split;
    };
    const Case cases[] = {
        // From one foot of the dome to the other, straight through it.
        {"dome", hemisphere(10, 64), {3, 3, 0, 0}, {-11, 0}, {11, 0}, true},
        {"dome, flat", hemisphere(10, 64), {3, 0, 0, 0}, {-11, 2}, {11, 2}, true},
        // Along a boss's wall at its foot, the flat tool half the tolerance into it.
        {"wall",
         cylinder(8, 10, 4),
         {3, 0, 0, 0},
         {-8, -11 + kTolerance / 2},
         {8, -11 + kTolerance / 2},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshIndex mesh(c.part);
        DropCutter part(mesh, c.cutter);
        DropCutter shrunk(mesh, shrunkCutter(c.cutter, kTolerance));
        double z = c.split ? part.getTipZ(c.from.x, c.from.y) : 0;
        Toolpath path{
            {kCutting,
             {{kLine, Vector3D(c.from.x, c.from.y, z), {}}, {kLine, Vector3D(c.to.x, c.to.y, z), {}}}}};
        ASSERT_EQ(deepestGouge(path, shrunk) > 0, c.split);
        refineOnPart(path, part, shrunk, kTolerance);
        EXPECT_EQ(path.front().moves.size() > 2, c.split);
        // Splitting ends at moves of about half the tolerance: where the flat
        // tool's height rises almost vertically the last may still reach a
        // little past the tolerance.
        EXPECT_LE(deepestGouge(path, shrunk), kTolerance / 10);
    }
}

}  // namespace
}  // namespace xqk::cam::test

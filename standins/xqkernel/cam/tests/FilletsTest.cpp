#include "standins/xqkernel/cam/Fillets.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Vector2D.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/tests/CamTestSupport.h"

namespace xqk::cam {
namespace {

// A floor (z = 0, 0 <= u <= 20) meeting a wall (u = 0, up to z = 10) along
// the v axis, for 0 <= v <= 20, turned by `angle` about Z; a block behind the
// wall closes the part.
struct Corner {
    double cosine, sine;
    Vector3D at(double u, double v, double z) const {
        return {u * cosine - v * sine, u * sine + v * cosine, z};
    }
    // (u, v) of a point.
    Vector2D local(const Vector3D& p) const {
        return {p.x * cosine + p.y * sine, -p.x * sine + p.y * cosine};
    }
};

std::vector<Triangle> cornerPart(const Corner& c) {
    std::vector<Triangle> out;
    test::addQuad(out, c.at(0, 0, 0), c.at(20, 0, 0), c.at(20, 20, 0), c.at(0, 20, 0));
    test::addQuad(out, c.at(0, 0, 0), c.at(0, 20, 0), c.at(0, 20, 10), c.at(0, 0, 10));
    test::addQuad(out, c.at(-10, 0, 10), c.at(0, 0, 10), c.at(0, 20, 10), c.at(-10, 20, 10));
    return out;
}

// Over a 90° corner the rolled ball leaves the cylinder of its radius tangent
// to both faces: every corner, edge middle and centre of every triangle lies
// on it within the tolerance, away from the ends of the corner, where the ball
// leaves the part.
TEST(Fillets, CornerTrianglesLieOnTheCylinderTangentToBothFaces) {
    const double radius = 3, tolerance = 0.01;
    for (double degrees : {0.0, 30.0}) {
        SCOPED_TRACE(degrees);
        Corner c{std::cos(degrees * M_PI / 180), std::sin(degrees * M_PI / 180)};
        MeshIndex mesh(cornerPart(c));
        std::vector<Triangle> fillet = filletSurfaces(mesh, radius, tolerance);
        size_t checked = 0;
        double worst = 0;
        for (const Triangle& t : fillet) {
            for (const Vector3D& p : {t.a, t.b, t.c, (t.a + t.b) * 0.5, (t.b + t.c) * 0.5, (t.a + t.c) * 0.5,
                                      (t.a + t.b + t.c) * (1.0 / 3)}) {
                Vector2D uv = c.local(p);
                if (uv.y < radius || uv.y > 20 - radius) {
                    continue;
                }
                ASSERT_GE(uv.x, -tolerance);
                ASSERT_LE(uv.x, radius + tolerance);
                double off = std::fabs(std::hypot(uv.x - radius, p.z - radius) - radius);
                if (off > worst) {
                    worst = off;
                    std::printf("worst %g at u %g z %g\n", off, uv.x, p.z);
                }
                ++checked;
            }
        }
        EXPECT_LE(worst, tolerance);
        // The band covers the corner: most of its 3 wide run is present.
        EXPECT_GT(checked, 1000u);
    }
}

TEST(Fillets, ConvexPartAndBadInputs) {
    // A dome has no corner the ball cannot reach.
    MeshIndex dome(test::hemisphere(10, 64));
    EXPECT_TRUE(filletSurfaces(dome, 2, 0.01).empty());
    EXPECT_THROW(filletSurfaces(dome, 0, 0.01), std::invalid_argument);
    EXPECT_THROW(filletSurfaces(dome, 2, 0), std::invalid_argument);
}

}  // namespace
}  // namespace xqk::cam

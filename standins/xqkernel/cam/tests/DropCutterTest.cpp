#include "standins/xqkernel/cam/DropCutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <span>
#include <stdexcept>

#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/tests/CamTestSupport.h"

namespace xqk::cam {
namespace {

// Height of the cutter's lower surface above its tip at distance rho from the axis.
double profileHeight(const Cutter& c, double rho) {
    double R = c.radius + c.radialStock, r = c.cornerRadius + c.radialStock, Rc = R - r;
    return rho <= Rc ? 0 : r - std::sqrt(std::max(0.0, r * r - (rho - Rc) * (rho - Rc)));
}

// Deepest penetration into points sampled on the triangles of the offset cutter
// (grown by the radial stock) whose lowest point lies the axial stock below the tip.
double sampledGouge(const std::vector<Triangle>& triangles, const Cutter& c, double x, double y, double tip) {
    double R = c.radius + c.radialStock, worst = -1e300;
    for (const Triangle& t : triangles) {
        const int n = 24;
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; i + j <= n; ++j) {
                Vector3D q = t.a + (t.b - t.a) * (double(i) / n) + (t.c - t.a) * (double(j) / n);
                double rho = std::hypot(q.x - x, q.y - y);
                if (rho <= R) {
                    worst = std::max(worst, q.z - profileHeight(c, rho) + c.axialStock - tip);
                }
            }
        }
    }
    return worst;
}

struct CutterCase {
    const char* name;
    Cutter cutter;
};

const CutterCase kCutters[] = {
    {"flat", {2.0, 0.0, 0.0, 0.0}},
    {"ball", {1.5, 1.5, 0.0, 0.0}},
    {"bull", {2.5, 0.7, 0.0, 0.0}},
    {"ball with stock", {1.5, 1.5, 0.3, 0.3}},
    {"flat with radial and axial stock", {2.0, 0.0, 0.2, 0.5}},
    {"bull with axial stock only", {2.5, 0.7, 0.0, 0.4}},
};

// Every cutter dropped at `points` places of the square of half side `half`
// lands where the brute-force oracle does, a miss where it misses.
void expectTheOracle(const std::vector<Triangle>& triangles, const MeshIndex& index, int points,
                     std::mt19937_64& random, double half) {
    std::uniform_real_distribution<double> coordinate(-half, half);
    for (const CutterCase& c : kCutters) {
        DropCutter cutter(index, c.cutter);
        for (int k = 0; k < points; ++k) {
            double x = coordinate(random), y = coordinate(random);
            double fast = cutter.getTipZ(x, y);
            double oracle = dropCutterBruteForce(triangles, c.cutter, x, y);
            if (oracle == kNoContact) {
                ASSERT_EQ(fast, kNoContact) << c.name << " at " << x << ", " << y;
            } else {
                ASSERT_NEAR(fast, oracle, 1e-9) << c.name << " at " << x << ", " << y;
            }
        }
    }
}

TEST(DropCutter, MatchesTheBruteForceOracleOnRandomMeshes) {
    std::mt19937_64 random(37);
    std::uniform_real_distribution<double> coordinate(-10, 10), height(-3, 3), offset(-2.5, 2.5);
    for (int mesh = 0; mesh < 4; ++mesh) {
        std::vector<Triangle> triangles;
        for (int k = 0; k < 300; ++k) {
            Vector3D a(coordinate(random), coordinate(random), height(random));
            triangles.push_back({a, a + Vector3D(offset(random), offset(random), height(random)),
                                 a + Vector3D(offset(random), offset(random), height(random))});
        }
        MeshIndex index(triangles, mesh % 2 ? 0.7 : 0);
        expectTheOracle(triangles, index, 300, random, 12);
    }
}

// A closed surface of shared vertices and edges, as parts come: a height
// field on a grid (two triangles a square, each inner vertex in six) with a
// few large triangles across it and a vertical wall, once with a reach hint
// that makes the finest cells small.
TEST(DropCutter, MatchesTheOracleOnAMeshOfSharedVerticesAndEdges) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> height(-1, 1);
    const int n = 24;
    auto at = [&](int i, int j) { return Vector3D(i - n / 2.0, j - n / 2.0, 0); };
    std::vector<double> z((n + 1) * (n + 1));
    for (double& h : z) {
        h = height(random);
    }
    std::vector<Triangle> triangles;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            auto v = [&](int a, int b) {
                Vector3D p = at(a, b);
                p.z = z[a * (n + 1) + b];
                return p;
            };
            test::addQuad(triangles, v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1));
        }
    }
    triangles.push_back({Vector3D(-12, -12, 0.5), Vector3D(12, -12, -0.5), Vector3D(0, 12, 1.5)});
    triangles.push_back({Vector3D(-20, 0, -3), Vector3D(20, 1, 2), Vector3D(0, 2, -1)});
    test::addQuad(triangles, {5, -5, -2}, {5, 5, -2}, {5, 5, 2.5}, {5, -5, 2.5});
    for (double reach : {0.0, 0.5}) {
        MeshIndex index(triangles, reach);
        expectTheOracle(triangles, index, 400, random, 12);
    }
}

// A fine smooth surface, where each cell's pieces lie close under the plane
// of its mean slope and the search leans on that plane: gentle waves, and
// a ridge whose flanks steepen past any slope the plane keeps.
TEST(DropCutter, MatchesTheOracleOnFineSmoothSurfaces) {
    using Height = double (*)(double, double);
    const Height surfaces[] = {
        [](double x, double y) { return std::sin(x / 2) * std::cos(y / 3) + 0.3 * x; },
        [](double x, double y) { return 6 / (1 + std::exp(-3 * (2 - std::fabs(x + 0.2 * y)))) + 0.1 * y; },
    };
    std::mt19937_64 random(5);
    for (Height height : surfaces) {
        const int n = 60;
        const double step = 16.0 / n;
        std::vector<Triangle> triangles;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                auto v = [&](int a, int b) {
                    double x = -8 + a * step, y = -8 + b * step;
                    return Vector3D(x, y, height(x, y));
                };
                test::addQuad(triangles, v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1));
            }
        }
        MeshIndex index(triangles, 2.5);
        expectTheOracle(triangles, index, 150, random, 8);
    }
}

TEST(DropCutter, NeverGougesSampledTriangles) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> coordinate(-5, 5), height(-2, 2);
    std::vector<Triangle> triangles;
    for (int k = 0; k < 40; ++k) {
        triangles.push_back({Vector3D(coordinate(random), coordinate(random), height(random)),
                             Vector3D(coordinate(random), coordinate(random), height(random)),
                             Vector3D(coordinate(random), coordinate(random), height(random))});
    }
    MeshIndex index(triangles);
    for (const CutterCase& c : kCutters) {
        DropCutter cutter(index, c.cutter);
        for (int k = 0; k < 40; ++k) {
            double x = coordinate(random), y = coordinate(random);
            double tip = cutter.getTipZ(x, y);
            if (tip != kNoContact) {
                double gouge = sampledGouge(triangles, c.cutter, x, y, tip);
                EXPECT_LE(gouge, 1e-9) << c.name << " at " << x << ", " << y;
            }
        }
    }
}

TEST(DropCutter, AnalyticSurfaces) {
    // Ball on a plane: the tip rests on the plane.
    std::vector<Triangle> plane;
    test::addQuad(plane, {-50, -50, 2}, {50, -50, 2}, {50, 50, 2}, {-50, 50, 2});
    MeshIndex planeIndex(plane);
    EXPECT_NEAR(DropCutter(planeIndex, {3, 3}).getTipZ(1.5, -7.25), 2.0, 1e-12);
    EXPECT_NEAR(DropCutter(planeIndex, {3, 3, 0.5, 0.25}).getTipZ(0, 0), 2.25, 1e-12);

    // Flat cutter on a tilted plane: the rim's highest point touches.
    double a = 0.3, b = -0.2, c = 1;
    std::vector<Triangle> tilted;
    auto z = [&](double x, double y) { return a * x + b * y + c; };
    test::addQuad(tilted, {-50, -50, z(-50, -50)}, {50, -50, z(50, -50)}, {50, 50, z(50, 50)},
                  {-50, 50, z(-50, 50)});
    MeshIndex tiltedIndex(tilted);
    for (double x : {-3.0, 0.0, 4.5}) {
        EXPECT_NEAR(DropCutter(tiltedIndex, {2, 0}).getTipZ(x, 1), z(x, 1) + 2 * std::hypot(a, b), 1e-9);
    }

    // Bull nose beside the top edge of a box (x <= 0, top at 5, floor at 0).
    std::vector<Triangle> box;
    test::addQuad(box, {-40, -40, 5}, {0, -40, 5}, {0, 40, 5}, {-40, 40, 5});
    test::addQuad(box, {0, -40, 0}, {0, 40, 0}, {0, 40, 5}, {0, -40, 5});
    test::addQuad(box, {0, -40, 0}, {40, -40, 0}, {40, 40, 0}, {0, 40, 0});
    MeshIndex boxIndex(box);
    Cutter bull{3, 1};
    DropCutter boxCutter(boxIndex, bull);
    for (double d : {-1.0, 1.0, 2.0, 2.3, 2.7, 2.99, 3.5}) {
        double expected = d <= 2 ? 5 : d < 3 ? 5 - (1 - std::sqrt(1 - (d - 2) * (d - 2))) : 0;
        EXPECT_NEAR(boxCutter.getTipZ(d, 0.3), expected, 1e-9) << d;
    }

    // Ball in a hemispherical bowl of radius 10: within the facets' sag of the
    // sphere, and exactly the oracle.
    std::vector<Triangle> bowl = test::hemisphere(10, 256, false);
    MeshIndex bowlIndex(bowl);
    Cutter ball{2, 2};
    DropCutter bowlCutter(bowlIndex, ball);
    double sag = 10 * (1 - std::cos(M_PI / 256));
    for (double rho : {0.0, 3.0, 6.5, 7.9}) {
        double x = rho * std::cos(0.4), y = rho * std::sin(0.4);
        double tip = bowlCutter.getTipZ(x, y);
        // The ball's centre lies 10 - 2 from the bowl's centre, less the sag along the normal.
        EXPECT_NEAR(std::hypot(rho, tip + 2), 8, 2 * sag) << rho;
        EXPECT_LT(tip + 2, 0);
        EXPECT_NEAR(tip, dropCutterBruteForce(bowl, ball, x, y), 1e-9);
    }
}

// Built over the corners of two meshes (a job's part and check surface, the
// first with two corners of a triangle left over, a triangle that is not
// finite among them), the index holds the same pieces in the same cells as
// one built from the triangles, and the cutter finds the same heights.
// Whether an index over corners holds the pieces of the one over the same
// triangles, bit for bit, and cuts the same.
void expectSameIndex(const MeshIndex& listed, const MeshIndex& viewed) {
    EXPECT_FALSE(viewed.isEmpty());
    EXPECT_TRUE(viewed.getTriangles().empty());
    EXPECT_EQ(viewed.getMinimum(), listed.getMinimum());
    EXPECT_EQ(viewed.getMaximum(), listed.getMaximum());
    EXPECT_EQ(viewed.getCellSize(), listed.getCellSize());
    ASSERT_EQ(viewed.getLevels().size(), listed.getLevels().size());
    ASSERT_EQ(viewed.getCells().size(), listed.getCells().size());
    for (size_t c = 0; c < listed.getCells().size(); ++c) {
        const MeshIndex::Cell& l = listed.getCells()[c];
        const MeshIndex::Cell& v = viewed.getCells()[c];
        ASSERT_EQ(std::memcmp(&l, &v, sizeof l), 0) << "cell " << c;
        const size_t doubles = 3 * l.vertices + 5 * l.facets + 2 * l.edges;
        const auto* first = reinterpret_cast<const double*>(listed.getVertices(l));
        const auto* second = reinterpret_cast<const double*>(viewed.getVertices(v));
        ASSERT_EQ(std::memcmp(first, second, doubles * sizeof(double)), 0) << "cell " << c;
    }
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> coordinate(-8, 8);
    const DropCutter a(listed, {1.5, 0.5});
    const DropCutter b(viewed, {1.5, 0.5});
    for (int k = 0; k < 200; ++k) {
        const double x = coordinate(random), y = coordinate(random);
        EXPECT_EQ(a.getTipZ(x, y), b.getTipZ(x, y));
    }
}

// Corners in doubles, and in floats as an STL file holds them: the index over
// the floats is the one over the doubles they are.
TEST(DropCutter, AnIndexOverMeshCornersIsTheIndexOverTheirTriangles) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> coordinate(-8, 8), height(-2, 2), offset(-2, 2);
    std::vector<Triangle> triangles;
    std::vector<Vector3D> part;
    std::vector<Vector3D> check;
    for (int k = 0; k < 400; ++k) {
        Vector3D a(coordinate(random), coordinate(random), height(random));
        Triangle t{a, a + Vector3D(offset(random), offset(random), height(random)),
                   a + Vector3D(offset(random), offset(random), height(random))};
        if (k == 17) {
            t.b.z = NAN;
        }
        triangles.push_back(t);
        std::vector<Vector3D>& mesh = k < 250 ? part : check;
        mesh.insert(mesh.end(), {t.a, t.b, t.c});
    }
    part.insert(part.end(), {Vector3D(1, 1, 9), Vector3D(2, 1, 9)});
    auto narrowed = [](const std::vector<Vector3D>& corners) {
        std::vector<Vector3F> out;
        for (const Vector3D& c : corners) {
            out.emplace_back(c);
        }
        return out;
    };
    const std::vector<Vector3F> partFloats = narrowed(part), checkFloats = narrowed(check);
    std::vector<Triangle> narrowedTriangles;
    for (const Triangle& t : triangles) {
        narrowedTriangles.push_back(
            {Vector3F(t.a).toVector3D(), Vector3F(t.b).toVector3D(), Vector3F(t.c).toVector3D()});
    }
    for (double reach : {0.0, 0.6}) {
        SCOPED_TRACE(reach);
        {
            SCOPED_TRACE("doubles");
            expectSameIndex(MeshIndex(triangles, reach), MeshIndex(part, check, reach));
        }
        {
            SCOPED_TRACE("floats");
            expectSameIndex(MeshIndex(narrowedTriangles, reach), MeshIndex(partFloats, checkFloats, reach));
        }
    }
    EXPECT_TRUE(MeshIndex(std::span<const Vector3D>(), std::span<const Vector3D>()).isEmpty());
    EXPECT_TRUE(MeshIndex(std::span<const Vector3F>(), std::span<const Vector3F>()).isEmpty());
}

// A bull nose standing on the low end of a long, gently rising edge far from
// the origin: it rests on the edge just beyond its flat, where the corner's
// slope meets the edge's. The search's bound between two places on the edge
// once lost the tangents there to the rounding of their positions and passed
// the edge over.
TEST(DropCutter, ABullNoseFindsAnEdgeFarFromTheOrigin) {
    const Vector3D low(1.8523600588218255e+28, 2.7260821587710758e+20, 1.3563191323622204e-19);
    const Vector3D high(0, 2, 2.6218605950662817e+20);
    const std::vector<Triangle> sliver{{Vector3D(1, 2, 0.69614458084106445), high, low}};
    const Cutter bull{4.6309001470545638e+27, 1.5436333823515212e+27};
    const MeshIndex index(sliver, bull.radius);
    const double tip = DropCutter(index, bull).getTipZ(low.x, low.y);
    // The edge rises k a unit from the axis: the tip at the flat's rim plus
    // what the corner gives back, r (sqrt(1 + k^2) - 1).
    const double k = (high.z - low.z) / std::hypot(high.x - low.x, high.y - low.y);
    const double r = bull.cornerRadius, flat = bull.radius - r;
    const double expected = low.z + k * flat + r * k * k / (std::sqrt(1 + k * k) + 1);
    EXPECT_NEAR(tip, expected, 1e-12 * expected);
}

// A sliver 7e-41 wide along the line y = x, seen from beyond its end on that
// line: the plane's touch point lies on the line's continuation, where the
// signed areas of the inside test round to zero and once took it for inside.
// Only the corner at (1, 1) can touch.
TEST(DropCutter, ASliversFacetEndsWhereItDoes) {
    const std::vector<Triangle> sliver{
        {Vector3D(0, 0, 0), Vector3D(1, 1, -3.3881317890172014e-21), Vector3D(6.8558527367091675e-41, 0, 0)}};
    const Cutter ball{5, 5};
    const MeshIndex index(sliver, ball.radius);
    const double expected = -3.3881317890172014e-21 - (5 - std::sqrt(7.0));
    EXPECT_NEAR(DropCutter(index, ball).getTipZ(4, 4), expected, 1e-12);
    EXPECT_NEAR(dropCutterBruteForce(sliver, ball, 4, 4), expected, 1e-12);
    // A bull nose on the low end of a sliver 1.4e-43 wide rising to (1, 1, 1):
    // the plane would be touched beyond the high end, so the corner there,
    // sqrt 2 from the axis, holds the tip, on the nose's rounded corner.
    const std::vector<Triangle> rising{{Vector3D(0, 0, 0), Vector3D(-1e-43, 1e-43, 0), Vector3D(1, 1, 1)}};
    const Cutter bull{2, 2.0 / 3};
    const MeshIndex risingIndex(rising, bull.radius);
    const double u = std::sqrt(2.0) - (bull.radius - bull.cornerRadius);
    const double onTheCorner =
        1 - (bull.cornerRadius - std::sqrt(bull.cornerRadius * bull.cornerRadius - u * u));
    EXPECT_NEAR(DropCutter(risingIndex, bull).getTipZ(0, 0), onTheCorner, 1e-12);
    EXPECT_NEAR(dropCutterBruteForce(rising, bull, 0, 0), onTheCorner, 1e-12);
}

TEST(DropCutter, EmptyMeshAndBadCutter) {
    MeshIndex empty({});
    EXPECT_EQ(DropCutter(empty, {1, 0}).getTipZ(0, 0), kNoContact);
    EXPECT_THROW(DropCutter(empty, {0, 0}), std::invalid_argument);
    EXPECT_THROW(DropCutter(empty, {1, 0, -1, 0}), std::invalid_argument);
    EXPECT_THROW(DropCutter(empty, {NAN, 0}), std::invalid_argument);
}

}  // namespace
}  // namespace xqk::cam

// Swarf milling of a twisted ruled wall standing on a floor, measured against
// the wall's own rulings and its triangles, on the side its normals and the
// side parameters ask for; of the walls round a pocket, given as one closed
// ring as a solid's faces come, from the pocket's side and never into a wall
// (the oracle: the tool shrunk by the tolerance dropped along every move); a
// bulged wall is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <locale>

#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/XQKernel.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/tests/CamTestSupport.h"
#include "standins/xqkernel/cam/tests/LevelTestSupport.h"
#include "standins/xqkernel/tests/KernelTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace xqk::test {
namespace {

using cam::Toolpath;

class TestRun final : public StrategyRun {
public:
    bool stopRequested() const override { return false; }
    void progress(double) override {}
    void warning(const std::string&) override {}
};

constexpr double kRadius = 3;
constexpr double kTolerance = 0.01;
constexpr double kLength = 40;
constexpr double kHeight = 20;
constexpr double kDegree = M_PI / 180;

// The wall: rulings from (40 u, 0, 0) of length 20 leaning in y by an angle
// turning from -4° to 4° along it (a twisted, not developable, ruled surface).
Vector3D rulingDirection(double u) {
    double lean = (-4 + 8 * u) * kDegree;
    return {0, std::sin(lean), std::cos(lean)};
}

// The wall as 160 twisted quads, each two triangles, their corners
// counter-clockwise seen from -y (so their normals face -y); `bulge` pushes a
// middle row of points out (no longer ruled).
std::vector<cam::Triangle> wall(double bulge = 0) {
    const int n = 160;
    std::vector<cam::Triangle> out;
    auto point = [&](int i, double s) {
        double u = static_cast<double>(i) / n;
        Vector3D p = Vector3D(kLength * u, 0, 0) + rulingDirection(u) * (kHeight * s);
        return p + Vector3D(0, s == 0.5 ? bulge : 0, 0);
    };
    const std::vector<double> rows = bulge != 0 ? std::vector<double>{0, 0.5, 1} : std::vector<double>{0, 1};
    for (int i = 0; i < n; ++i) {
        for (size_t r = 0; r + 1 < rows.size(); ++r) {
            Vector3D b0 = point(i, rows[r]), b1 = point(i + 1, rows[r]);
            Vector3D t0 = point(i, rows[r + 1]), t1 = point(i + 1, rows[r + 1]);
            out.push_back({b0, b1, t1});
            out.push_back({b0, t1, t0});
        }
    }
    return out;
}

std::vector<cam::Triangle> floorPlane() {
    std::vector<cam::Triangle> out;
    cam::test::addQuad(out, {-20, -20, 0}, {60, -20, 0}, {60, 20, 0}, {-20, 20, 0});
    return out;
}

double distanceToTriangles(const Vector3D& p, const std::vector<cam::Triangle>& triangles) {
    double best = std::numeric_limits<double>::infinity();
    auto segment = [&](const Vector3D& a, const Vector3D& b) {
        Vector3D d = b - a;
        double t = std::clamp((p - a).dot(d) / d.getSquaredLength(), 0.0, 1.0);
        return (a + d * t - p).getLength();
    };
    for (const cam::Triangle& t : triangles) {
        Vector3D n = (t.b - t.a).cross(t.c - t.a).normalized();
        Vector3D q = p - n * (p - t.a).dot(n);
        auto inside = [&](const Vector3D& u, const Vector3D& v) { return (v - u).cross(q - u).dot(n) >= 0; };
        if (inside(t.a, t.b) && inside(t.b, t.c) && inside(t.c, t.a)) {
            best = std::min(best, (p - q).getLength());
        } else {
            best = std::min({best, segment(t.a, t.b), segment(t.b, t.c), segment(t.c, t.a)});
        }
    }
    return best;
}

// A swarf job as the add-in writes it: side 21 from the other-side switch,
// 106 always set.
StrategyJob swarfJob(const std::vector<cam::Triangle>& drive,
                     const std::vector<std::pair<int, int>>& ints = {},
                     const std::vector<cam::Triangle>& part = floorPlane(), double cornerRadius = 0) {
    StrategyJob job;
    job.strategy = 14;
    job.store.setInt(0, 1);  // flat end mill
    job.store.setInt(21, 1);
    job.store.setInt(106, 1);
    for (auto [number, value] : ints) {
        job.store.setInt(number, value);
    }
    const std::pair<int, double> reals[] = {{1, kRadius}, {2, cornerRadius}, {5, kTolerance},
                                            {63, 60},     {70, 2},           {110, 0.5}};
    for (auto [number, value] : reals) {
        job.store.setDouble(number, value);
    }
    job.parameters = StrategyParameters::read(job.store);
    for (auto [type, triangles] : {std::pair{XQ_INPUT_SURFACE_TYPE_SWARF_DRIVE, drive},
                                   std::pair{XQ_INPUT_SURFACE_TYPE_ORIGINAL, part}}) {
        auto mesh = std::make_shared<Mesh>();
        for (const cam::Triangle& t : triangles) {
            mesh->insert(mesh->end(), {t.a, t.b, t.c});
        }
        job.surfaces[type] = std::make_shared<const Surface>(std::move(*mesh));
    }
    return job;
}

Toolpath swarfPath(StrategyJob& job) {
    auto strategy = createStrategy(14);
    EXPECT_TRUE(strategy);
    if (!strategy) {
        return {};
    }
    std::vector<std::string> problems;
    strategy->verify(job, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    TestRun run;
    Toolpath path = strategy->generate(job, run);
    strategy->order(job, run, path);
    strategy->link(job, run, path);
    return path;
}

TEST(Swarf, FlankOnTheRulingsTipOverTheFloorOnTheAskedSide) {
    const std::vector<cam::Triangle> drive = wall();
    // The wall's normals face -y. 21: on the normals' side (1) or the other;
    // 106: normals with the corners counter-clockwise (1) or clockwise.
    struct Case {
        int side;
        int leftNormals;
        double towards;  // the side of the wall the tool stands on, in y
    };
    for (Case c : {Case{1, 1, -1}, Case{0, 1, 1}, Case{1, 0, 1}, Case{0, 0, -1}}) {
        SCOPED_TRACE(std::to_string(c.side) + " " + std::to_string(c.leftNormals));
        StrategyJob job = swarfJob(drive, {{21, c.side}, {106, c.leftNormals}});
        const Toolpath path = swarfPath(job);

        size_t moves = 0;
        double previousX = -1;
        for (const cam::Pass& pass : path) {
            for (const cam::Move& m : pass.moves) {
                ASSERT_EQ(m.type, cam::kLine5DAxis);
                ASSERT_NEAR(m.centre.getLength(), 1, 1e-9);
                if (pass.kind != cam::kCutting) {
                    continue;
                }
                ++moves;
                const Vector3D& tip = m.end;
                const Vector3D& axis = m.centre;
                // The tool stands on the asked side.
                EXPECT_GT(c.towards * tip.y, 0);
                // Its flat end's lowest point over the floor.
                Vector3D down = Vector3D(0, 0, -1) - axis * -axis.z;
                ASSERT_GE(tip.z - kRadius * down.getLength(), -kTolerance) << tip.x;
                // Parallel to the ruling nearest the axis's middle.
                Vector3D middle = tip + axis * (kHeight / 2);
                double bestU = 0, bestDistance = 1e300;
                for (int k = 0; k <= 4000; ++k) {
                    double u = k / 4000.0;
                    Vector3D a(kLength * u, 0, 0), d = rulingDirection(u);
                    double distance = (middle - a - d * (middle - a).dot(d)).getLength();
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        bestU = u;
                    }
                }
                double angle = std::acos(std::clamp(axis.dot(rulingDirection(bestU)), -1.0, 1.0)) / kDegree;
                ASSERT_LE(angle, 0.1) << tip.x;
                // The side touches the wall and stays out of it along the flutes.
                double nearest = 1e300;
                for (double s = kRadius; s <= kHeight; s += 0.5) {
                    double d = distanceToTriangles(tip + axis * s, drive);
                    ASSERT_GE(d, kRadius - kTolerance) << tip.x << ' ' << s;
                    nearest = std::min(nearest, d);
                }
                ASSERT_NEAR(nearest, kRadius, kTolerance) << tip.x;
                // Climb: the wall on the tool's right, so towards -x on the -y side.
                if (previousX >= 0) {
                    EXPECT_EQ(tip.x > previousX, c.towards > 0);
                }
                previousX = tip.x;
            }
        }
        EXPECT_GT(moves, 160u);
    }
}

// The walls of a pocket 16 mm square and 5 mm deep (normals into the pocket
// as a solid's faces have them) over the whole pocket as the part: once as one
// closed ring (the four walls share their corner edges), once as four walls of
// their own that stop half a millimetre short of the corners. Each tool shape
// cuts every wall from inside the pocket, touches it, and never cuts into a
// wall beyond the tolerance, the next one at a corner included. The ring is
// cut round in one pass: climb milling counter-clockwise seen from above (the
// wall on the tool's right), conventional milling the other way.
TEST(Swarf, CutsAPocketsWallsFromInsideThePocket) {
    constexpr double kInner = 8;
    constexpr double kDepth = 5;
    const std::vector<cam::Triangle> part = cam::test::squarePocket(kInner, 14, kDepth);
    // The floor is the first two triangles, the four walls the next eight.
    const std::vector<cam::Triangle> ring(part.begin() + 2, part.begin() + 10);
    std::vector<cam::Triangle> apart;
    const Vector3D corners[] = {
        {-kInner, -kInner, 0}, {kInner, -kInner, 0}, {kInner, kInner, 0}, {-kInner, kInner, 0}};
    for (int k = 0; k < 4; ++k) {
        const Vector3D along = (corners[(k + 1) % 4] - corners[k]).normalized() * 0.5;
        const Vector3D a = corners[k] + along, b = corners[(k + 1) % 4] - along, down(0, 0, -kDepth);
        cam::test::addQuad(apart, a, b, b + down, a + down);
    }
    const cam::MeshIndex index(part);
    struct Tool {
        const char* name;
        int type;
        double corner;
    };
    const Tool tools[] = {{"flat", 1, 0}, {"ball", 2, kRadius}, {"bull nose", 3, 1}};
    for (const bool closed : {true, false}) {
        for (const Tool& tool : tools) {
            for (int milling : {0, 1}) {
                SCOPED_TRACE(std::string(closed ? "ring " : "four walls ") + tool.name +
                             (milling == 1 ? " conventional" : " climb"));
                StrategyJob job =
                    swarfJob(closed ? ring : apart, {{0, tool.type}, {6, milling}}, part, tool.corner);
                const Toolpath path = swarfPath(job);
                const cam::DropCutter oracle(index, {kRadius, tool.corner, -kTolerance, -kTolerance});
                // How near the tool's axis comes to each wall: -y, +x, +y, -x.
                double nearest[4] = {HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL};
                double deepest = -HUGE_VAL;
                Vector3D where;
                size_t passes = 0;
                for (const cam::Pass& pass : path) {
                    if (pass.kind != cam::kCutting) {
                        continue;
                    }
                    ++passes;
                    double area = 0;  // twice the signed area the pass encloses
                    for (size_t k = 0; k < pass.moves.size(); ++k) {
                        ASSERT_NEAR(pass.moves[k].centre.z, 1, 1e-9) << "a vertical wall's ruling";
                        const Vector3D b = pass.moves[k].end, a = k > 0 ? pass.moves[k - 1].end : b;
                        area += a.x * b.y - b.x * a.y;
                        const int samples =
                            std::max(1, static_cast<int>(std::ceil((b - a).getLength() / 0.05)));
                        for (int s = 0; s <= samples; ++s) {
                            const Vector3D p = a + (b - a) * (static_cast<double>(s) / samples);
                            ASSERT_LE(std::max(std::abs(p.x), std::abs(p.y)), kInner - kRadius + kTolerance)
                                << "outside the pocket at " << p.x << ", " << p.y;
                            const double z = oracle.getTipZ(p.x, p.y);
                            if (z != cam::kNoContact && z - p.z > deepest) {
                                deepest = z - p.z;
                                where = p;
                            }
                            const double gaps[4] = {p.y + kInner, kInner - p.x, kInner - p.y, p.x + kInner};
                            for (int w = 0; w < 4; ++w) {
                                nearest[w] = std::min(nearest[w], gaps[w]);
                            }
                        }
                    }
                    if (closed) {
                        EXPECT_LE((pass.moves.back().end - pass.moves.front().end).getLength(), 1e-9)
                            << "round the whole ring";
                        EXPECT_EQ(area > 0, milling == 0) << area;
                    }
                }
                EXPECT_EQ(passes, closed ? 1u : 4u);
                EXPECT_LE(deepest, 1e-6) << "at " << where.x << ", " << where.y << ", " << where.z;
                for (double gap : nearest) {
                    EXPECT_NEAR(gap, kRadius, kTolerance);
                }
            }
        }
    }
}

void writeSTL(const std::filesystem::path& path, const std::vector<cam::Triangle>& triangles) {
    std::ofstream out(path);
    out.imbue(std::locale::classic());  // STL numbers have a "." whatever the locale
    out << "solid wall\n";
    for (const cam::Triangle& t : triangles) {
        out << "facet normal 0 0 0\nouter loop\n";
        for (const Vector3D& p : {t.a, t.b, t.c}) {
            out << "vertex " << p.x << ' ' << p.y << ' ' << p.z << '\n';
        }
        out << "endloop\nendfacet\n";
    }
    out << "endsolid wall\n";
}

TEST(Swarf, VerifyParametersRefusesAWallThatIsNotRuled) {
    qortest::TempFolder folder;
    struct Case {
        double bulge;
        bool refused;
    };
    for (Case c : {Case{0, false}, Case{1.5, true}}) {
        SCOPED_TRACE(c.bulge);
        writeSTL(folder / "wall.stl", wall(c.bulge));
        int op = makeOperation(14, {{1, kRadius}, {5, kTolerance}}, {{0, 1}});
        std::u16string path = widen(folder / "wall.stl");
        loadSTL(op, XQ_INPUT_SURFACE_TYPE_SWARF_DRIVE, path.data(), static_cast<int>(path.size()));
        std::string text = verifyText(op);
        if (c.refused) {
            EXPECT_NE(text.find("not ruled within the tolerance"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, "");
        }
        deleteOperation(op);
    }
}

}  // namespace
}  // namespace xqk::test

// Swarf milling of a twisted ruled wall standing on a floor, measured against
// the wall's own rulings and its triangles; a bulged wall is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/XQKernel.h"
#include "standins/xqkernel/cam/tests/CamTestSupport.h"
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

// The wall as 160 twisted quads, each two triangles, their left-hand normals
// facing +y; `bulge` pushes a middle row of points out (no longer ruled).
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

StrategyJob swarfJob(const std::vector<cam::Triangle>& drive,
                     const std::vector<std::pair<int, int>>& ints = {}) {
    StrategyJob job;
    job.strategy = 14;
    job.store.setInt(0, 1);  // flat end mill
    job.store.setInt(21, 1);
    job.store.setInt(106, 1);
    for (auto [number, value] : ints) {
        job.store.setInt(number, value);
    }
    const std::pair<int, double> reals[] = {{1, kRadius}, {5, kTolerance}, {63, 60}, {70, 2}, {110, 0.5}};
    for (auto [number, value] : reals) {
        job.store.setDouble(number, value);
    }
    job.parameters = StrategyParameters::read(job.store);
    for (auto [type, triangles] : {std::pair{XQ_INPUT_SURFACE_TYPE_SWARF_DRIVE, drive},
                                   std::pair{XQ_INPUT_SURFACE_TYPE_ORIGINAL, floorPlane()}}) {
        auto mesh = std::make_shared<Mesh>();
        for (const cam::Triangle& t : triangles) {
            mesh->insert(mesh->end(), {t.a, t.b, t.c});
        }
        job.surfaces[type] = mesh;
    }
    return job;
}

TEST(Swarf, FlankOnTheRulingsTipOverTheFloorOnTheAskedSide) {
    const std::vector<cam::Triangle> drive = wall();
    for (int side : {1, 0}) {
        SCOPED_TRACE(side);
        StrategyJob job = swarfJob(drive, {{21, side}});
        auto strategy = createStrategy(14);
        ASSERT_TRUE(strategy);
        std::vector<std::string> problems;
        strategy->verify(job, problems);
        ASSERT_TRUE(problems.empty()) << problems.front();
        TestRun run;
        Toolpath path = strategy->generate(job, run);
        strategy->order(job, run, path);
        strategy->link(job, run, path);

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
                // The tool stands on the asked side: +y for the normals' side.
                EXPECT_GT((side == 1 ? 1 : -1) * tip.y, 0);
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
                // Climb: the wall on the tool's right, so towards +x on the normals' side.
                if (previousX >= 0) {
                    EXPECT_EQ(tip.x > previousX, side == 1);
                }
                previousX = tip.x;
            }
        }
        EXPECT_GT(moves, 160u);
    }
}

void writeSTL(const std::filesystem::path& path, const std::vector<cam::Triangle>& triangles) {
    std::ofstream out(path);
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

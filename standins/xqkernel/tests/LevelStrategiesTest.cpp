// Z-level contour, spiral contour, 3D pocket, horizontal, adaptive and 2D
// adaptive clearing, run as strategies on small parts: generated, ordered and linked.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/tests/LevelTestSupport.h"

namespace xqk::test {
namespace {

using cam::Pass;
using cam::Toolpath;

class QuietRun final : public StrategyRun {
public:
    bool stopRequested() const override { return false; }
    void progress(double) override {}
    void warning(const std::string& text) override { warnings.push_back(text); }
    std::vector<std::string> warnings;
};

std::shared_ptr<const Surface> meshOf(const std::vector<cam::Triangle>& triangles) {
    Mesh mesh;
    for (const cam::Triangle& t : triangles) {
        mesh.insert(mesh.end(), {t.a, t.b, t.c});
    }
    return std::make_shared<const Surface>(std::move(mesh));
}

// A job of the strategy on the part with tolerance 0.01 and the parameters given.
StrategyJob jobFor(int strategy, const std::vector<cam::Triangle>& part,
                   const std::vector<std::pair<int, double>>& reals) {
    StrategyJob job;
    job.strategy = strategy;
    job.store.setDouble(5, 0.01);
    job.store.setDouble(70, 1);
    job.store.setDouble(63, 50);
    for (auto [number, value] : reals) {
        job.store.setDouble(number, value);
    }
    job.parameters = StrategyParameters::read(job.store);
    if (!part.empty()) {
        job.surfaces[0] = meshOf(part);
    }
    return job;
}

Toolpath runJob(const StrategyJob& job) {
    auto strategy = createStrategy(job.strategy);
    EXPECT_TRUE(strategy);
    std::vector<std::string> problems;
    strategy->verify(job, problems);
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
    QuietRun run;
    Toolpath path = strategy->generate(job, run);
    strategy->order(job, run, path);
    strategy->link(job, run, path);
    return path;
}

// Every point along the cutting passes (arcs followed), with its pass kind.
std::vector<std::pair<Vector3D, int>> pointsOf(const Toolpath& path, double step) {
    std::vector<std::pair<Vector3D, int>> out;
    cam::test::walk(path, step, [&](const Vector3D& p, int kind) { out.push_back({p, kind}); });
    return out;
}

TEST(LevelStrategies, ZLevelLoopsOfACylinderBossLieAtTheRadiusPlusTheCutter) {
    const double r = 10, R = 3;
    for (int milling : {0, 1}) {
        SCOPED_TRACE(milling);
        StrategyJob job =
            jobFor(4, cam::test::cylinder(r, 20, 512), {{0, 1}, {1, R}, {25, 4}, {6, double(milling)}});
        Toolpath path = runJob(job);
        std::set<double> levels;
        double turning = 0;  // sum of cross products of successive cutting points
        Vector3D previous;
        bool have = false;
        for (auto [p, kind] : pointsOf(path, 0.2)) {
            if (kind != cam::kCutting) {
                have = false;
                continue;
            }
            EXPECT_NEAR(std::hypot(p.x, p.y), r + R, 0.01);
            levels.insert(std::round(p.z * 1e6) / 1e6);
            if (have) {
                turning += previous.x * p.y - previous.y * p.x;
            }
            previous = p, have = true;
        }
        EXPECT_EQ(levels, (std::set<double>{0, 4, 8, 12, 16}));
        // Climb runs clockwise round the boss, conventional counter-clockwise.
        EXPECT_EQ(turning < 0, milling == 0);
    }
}

TEST(LevelStrategies, SpiralContourDescendsWithoutPlunging) {
    StrategyJob job = jobFor(26, cam::test::hemisphere(20, 128), {{0, 2}, {1, 3}, {25, 2}, {66, 10}});
    Toolpath path = runJob(job);
    int rapids = 0;
    for (const Pass& pass : path) {
        rapids += pass.kind == cam::kRapid;
    }
    EXPECT_EQ(rapids, 2);  // down once, up at the end
    // After the first cut the tool only goes down while it moves sideways.
    bool cutting = false;
    Vector3D at;
    double lowest = 1e9;
    for (const Pass& pass : path) {
        cutting = cutting || pass.kind == cam::kCutting;
        for (const cam::Move& m : pass.moves) {
            if (cutting && pass.kind != cam::kRapid) {
                double sideways = std::hypot(m.end.x - at.x, m.end.y - at.y);
                EXPECT_FALSE(m.end.z < at.z - 1e-9 && sideways < 1e-6) << "plunge at z " << m.end.z;
                // Never back up, but onto the part where a move across a
                // convex stretch was split so as not to cut into it.
                EXPECT_LE(m.end.z, at.z + 0.01);
                lowest = std::min(lowest, m.end.z);
            }
            at = m.end;
        }
    }
    EXPECT_NEAR(lowest, 0, 1e-6);  // down to the part's lowest point
}

// The tool at p touches the part within the tolerance: it does not cut into
// it by more, and moved down or sideways by the tolerance it meets it.
::testing::AssertionResult touchesThePart(const cam::DropCutter& cutter, const Vector3D& p,
                                          double tolerance) {
    double below = cutter.getTipZ(p.x, p.y);
    if (below > p.z + tolerance) {
        return ::testing::AssertionFailure()
               << "cuts " << below - p.z << " into the part at " << p.x << ", " << p.y << ", " << p.z;
    }
    double reached = below;
    for (int k = 0; k < 16; ++k) {
        double a = k * M_PI / 8;
        reached =
            std::max(reached, cutter.getTipZ(p.x + tolerance * std::cos(a), p.y + tolerance * std::sin(a)));
    }
    if (reached < p.z - tolerance) {
        return ::testing::AssertionFailure()
               << "stands " << p.z - reached << " above the part at " << p.x << ", " << p.y << ", " << p.z;
    }
    return ::testing::AssertionSuccess();
}

// The spiral contour's descent between levels follows the part, as the
// Z-level loops do, instead of running a level's loop at the height above.
TEST(LevelStrategies, EveryContourPointTouchesThePart) {
    auto part = cam::test::hemisphere(20, 128);
    cam::MeshIndex index(part);
    cam::DropCutter cutter(index, {3, 3});
    for (int strategy : {4, 26}) {
        SCOPED_TRACE(strategy);
        StrategyJob job = jobFor(strategy, part, {{0, 2}, {1, 3}, {25, 2}, {66, 10}});
        Toolpath path = runJob(job);
        int cutting = 0, failures = 0;
        for (const Pass& pass : path) {
            if (pass.kind != cam::kCutting) {
                continue;
            }
            for (const cam::Move& m : pass.moves) {
                ++cutting;
                auto touch = touchesThePart(cutter, m.end, 0.01);
                if (!touch && ++failures <= 5) {
                    ADD_FAILURE() << touch.message();
                }
            }
        }
        EXPECT_GT(cutting, 100);
        EXPECT_EQ(failures, 0) << "of " << cutting;
    }
}

// A relief of sharp ridges, as a scanned carving has them: the ways up from
// neighbouring loop points fan out over a ridge, and the spiral's descent once
// ran straight between them up to 0.37 mm above the groove between.
std::vector<cam::Triangle> ridgedRelief() {
    const double waves[][4] = {{0.712, 0.772, 0.197, 3.416}, {1.811, 0.115, 0.133, 1.487},
                               {0.781, 0.656, 0.216, 2.719}, {1.147, 0.383, 0.494, 5.480},
                               {2.797, 0.879, 0.422, 3.317}, {1.419, 0.569, 0.320, 2.728}};
    auto z = [&](double x, double y) {
        double h = 0.3 * std::sin(3.7 * x) * std::cos(2.9 * y);
        for (const auto& w : waves) {
            h += w[0] * std::fabs(std::sin(w[1] * x + w[2] * y + w[3]));
        }
        return h;
    };
    std::vector<cam::Triangle> out;
    const int n = 150;
    const double step = 40.0 / n;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            double x0 = -20 + i * step, y0 = -20 + j * step, x1 = x0 + step, y1 = y0 + step;
            cam::test::addQuad(out, {x0, y0, z(x0, y0)}, {x1, y0, z(x1, y0)}, {x1, y1, z(x1, y1)},
                               {x0, y1, z(x0, y1)});
        }
    }
    return out;
}

TEST(LevelStrategies, TheSpiralsDescentFollowsARidgedRelief) {
    auto part = ridgedRelief();
    cam::MeshIndex index(part);
    cam::DropCutter cutter(index, {3, 3});
    StrategyJob job = jobFor(26, part, {{0, 2}, {1, 3}, {2, 3}, {25, 0.7}, {66, 5}});
    Toolpath path = runJob(job);
    int cutting = 0, failures = 0;
    double highest = 0;  // how far a point stands above the part at most
    for (const Pass& pass : path) {
        if (pass.kind != cam::kCutting) {
            continue;
        }
        for (const cam::Move& m : pass.moves) {
            // The relief's border falls away into nothing: only its inside counts.
            if (std::fabs(m.end.x) > 16 || std::fabs(m.end.y) > 16) {
                continue;
            }
            ++cutting;
            const double below = cutter.getTipZ(m.end.x, m.end.y);
            EXPECT_LE(below, m.end.z + 0.01) << "cuts in at " << m.end.x << ", " << m.end.y;
            if (!touchesThePart(cutter, m.end, 0.01)) {
                ++failures;
                highest = std::max(highest, m.end.z - below);
            }
        }
    }
    EXPECT_GT(cutting, 1000);
    // Single points may stand a few hundredths above a groove where the loop's
    // grid passes it; none cuts in, and none rides the groove's whole depth.
    EXPECT_LE(failures, 2) << "of " << cutting;
    EXPECT_LE(highest, 0.05);
}

// On the same relief the Z-level loops follow the creases between the ridges:
// where a loop's chord spanned a crease's notch the tool once stood up to
// 0.054 mm over the part along the chord, at 3 in 1,000 points.
TEST(LevelStrategies, TheZLevelLoopsFollowTheCreasesOfARidgedRelief) {
    auto part = ridgedRelief();
    cam::MeshIndex index(part);
    cam::DropCutter cutter(index, {3, 3});
    StrategyJob job = jobFor(4, part, {{0, 2}, {1, 3}, {2, 3}, {25, 0.7}, {66, 5}});
    int cutting = 0, failures = 0;
    double highest = 0;
    for (auto [p, kind] : pointsOf(runJob(job), 0.02)) {
        // The relief's border falls away into nothing: only its inside counts.
        if (kind != cam::kCutting || std::fabs(p.x) > 16 || std::fabs(p.y) > 16) {
            continue;
        }
        ++cutting;
        const double below = cutter.getTipZ(p.x, p.y);
        EXPECT_LE(below, p.z + 0.01) << "cuts in at " << p.x << ", " << p.y;
        if (!touchesThePart(cutter, p, 0.01)) {
            ++failures;
            highest = std::max(highest, p.z - below);
        }
    }
    EXPECT_GT(cutting, 10000);
    EXPECT_LE(failures * 1000, cutting) << failures << " of " << cutting;
    EXPECT_LE(highest, 0.045);
}

TEST(LevelStrategies, PocketNeverGougesAndCoversEveryLevel) {
    const double stepover = 2, radius = 3, tolerance = 0.01;
    auto part = cam::test::bowl(15, 25, 64);
    StrategyJob job =
        jobFor(3, part, {{0, 2}, {1, radius}, {14, stepover}, {25, 3}, {49, 4}, {51, 3}, {55, 4}});
    job.store.setInt(35, 1);
    job.parameters = StrategyParameters::read(job.store);
    Toolpath path = runJob(job);
    auto points = pointsOf(path, 0.1);

    // The oracle at every output point.
    cam::Cutter ball{radius, radius, 0, 0};
    double worst = -1e9;
    for (const Pass& pass : path) {
        for (const cam::Move& m : pass.moves) {
            worst = std::max(worst, cam::dropCutterBruteForce(part, ball, m.end.x, m.end.y) - m.end.z);
        }
    }
    EXPECT_LE(worst, tolerance);

    // The ball's centre runs on a sphere of radius 12 about the origin: at tip
    // height z the region is the disk of radius sqrt(144 - (z + 3)^2).
    for (double z : {-3.0, -6.0, -9.0, -12.0}) {
        SCOPED_TRACE(z);
        std::vector<Vector2D> level;
        for (auto [p, kind] : points) {
            if (kind == cam::kCutting && std::fabs(p.z - z) < 1e-9) {
                level.emplace_back(p.x, p.y);
            }
        }
        ASSERT_FALSE(level.empty());
        double disk = std::sqrt(144 - (z + 3) * (z + 3)) - 0.05, far = 0;
        for (double x = -disk; x <= disk; x += 0.5) {
            for (double y = -disk; y <= disk; y += 0.5) {
                if (std::hypot(x, y) > disk) {
                    continue;
                }
                double best = 1e9;
                for (const Vector2D& q : level) {
                    best = std::min(best, std::hypot(q.x - x, q.y - y));
                }
                far = std::max(far, best);
            }
        }
        EXPECT_LE(far, stepover / 2 + 0.06);  // the walk's samples lie 0.1 apart
    }
}

TEST(LevelStrategies, AdaptiveEngagementInASquarePocket) {
    const double R = 3, load = 1;
    StrategyJob job = jobFor(6, cam::test::squarePocket(10, 20, 3),
                             {{0, 1}, {1, R}, {25, 3}, {34, load}, {49, 4}, {51, 3}, {55, 4}});
    Toolpath path = runJob(job);
    // One level at the floor: the tool's centre stays 3 inside the walls.
    std::vector<cam::Ring> region = {{{-7, -7}, {7, -7}, {7, 7}, {-7, 7}}};
    cam::test::EngagementProbe probe(region, R, 0.1, 12);
    int cuttingPasses = 0, previousKind = -1;
    double worst = 0, widest = 0;
    for (auto [p, kind] : pointsOf(path, 0.05)) {
        if (kind != previousKind && kind == cam::kCutting) {
            ++cuttingPasses;
        }
        previousKind = kind;
        if (std::fabs(p.z + 3) > 1e-9) {
            continue;
        }
        widest = std::max({widest, std::fabs(p.x), std::fabs(p.y)});
        double engagement = probe.cut({p.x, p.y});
        if (kind == cam::kCutting && cuttingPasses > 1) {
            worst = std::max(worst, engagement);
        }
    }
    EXPECT_NEAR(widest, 7, 0.01);
    EXPECT_LE(worst, load + 0.2);
}

TEST(LevelStrategies, HorizontalClearingCutsOnlyAtAndAboveTheFlats) {
    StrategyJob job =
        jobFor(7, cam::test::squarePocket(10, 20, 6), {{0, 1}, {1, 3}, {14, 2}, {26, 1}, {27, 2}});
    Toolpath path = runJob(job);
    std::set<double> levels;
    for (auto [p, kind] : pointsOf(path, 0.5)) {
        if (kind == cam::kCutting) {
            levels.insert(std::round(p.z * 1e6) / 1e6);
            // On the floor's levels the tool stays over the floor.
            if (p.z < -1) {
                EXPECT_LE(std::max(std::fabs(p.x), std::fabs(p.y)), 7.01);
            }
        }
    }
    EXPECT_EQ(levels, (std::set<double>{-6, -5, 0}));
}

TEST(LevelStrategies, HorizontalClearingSaysWhenThePartHasNoFlats) {
    StrategyJob job = jobFor(7, cam::test::hemisphere(10, 32), {{0, 1}, {1, 3}, {14, 2}, {26, 1}, {27, 2}});
    auto strategy = createStrategy(7);
    QuietRun run;
    Toolpath path = strategy->generate(job, run);
    strategy->order(job, run, path);
    strategy->link(job, run, path);
    for (const Pass& pass : path) {
        EXPECT_NE(pass.kind, cam::kCutting);
    }
    EXPECT_EQ(run.warnings, std::vector<std::string>{"The part has no flat areas to clear"});
}

TEST(LevelStrategies, RestMachiningCutsOnlyWhereTheStockStands) {
    // Stock left at z = -2 over the pocket's left half.
    std::vector<cam::Triangle> stock;
    cam::test::addQuad(stock, {-10, -10, -2}, {0, -10, -2}, {0, 10, -2}, {-10, 10, -2});
    for (double restOffset : {0.0, 1.5}) {
        SCOPED_TRACE(restOffset);
        StrategyJob job = jobFor(3, cam::test::squarePocket(10, 20, 6),
                                 {{0, 1}, {1, 3}, {14, 2}, {25, 3}, {143, restOffset}});
        job.surfaces[1] = meshOf(stock);
        Toolpath path = runJob(job);
        std::set<double> levels;
        for (auto [p, kind] : pointsOf(path, 0.5)) {
            if (kind == cam::kCutting) {
                levels.insert(std::round(p.z * 1e6) / 1e6);
                EXPECT_LE(p.x, 3.01);  // the tool reaches the stock from up to its radius away
            }
        }
        // The stock stands 1 above the first level: below the larger rest offset.
        EXPECT_EQ(levels, (restOffset > 1 ? std::set<double>{-6} : std::set<double>{-6, -3}));
    }
}

// Without a stepdown and a load written, one level at the bottom at the
// stepover of the other 2D strategies.
TEST(LevelStrategies, PlanarAdaptiveClearsTheContourLessTheTool) {
    struct Case {
        std::vector<std::pair<int, double>> reals;
        std::set<double> levels;
    };
    const Case cases[] = {
        {{{0, 1}, {1, 3}, {25, 2}, {34, 1}, {9, 0}, {10, -4}}, {-4, -2}},
        {{{0, 1}, {1, 3}, {9, 0}, {10, -4}}, {-4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels.size());
        StrategyJob job = jobFor(5, {}, c.reals);
        job.store.setInt(204, 1);
        job.parameters = StrategyParameters::read(job.store);
        InputContour square;
        for (Vector3D p : {Vector3D(-10, -10, 0), Vector3D(10, -10, 0), Vector3D(10, 10, 0),
                           Vector3D(-10, 10, 0), Vector3D(-10, -10, 0)}) {
            square.moves.push_back({cam::kLine, p, {}});
        }
        job.contours.push_back(square);
        Toolpath path = runJob(job);
        std::set<double> levels;
        double widest = 0;
        for (auto [p, kind] : pointsOf(path, 0.5)) {
            if (kind == cam::kCutting) {
                levels.insert(std::round(p.z * 1e6) / 1e6);
                widest = std::max({widest, std::fabs(p.x), std::fabs(p.y)});
            }
        }
        EXPECT_EQ(levels, c.levels);
        EXPECT_NEAR(widest, 7, 0.01);
    }
}

TEST(LevelStrategies, VerifyNamesWhatIsMissing) {
    struct Case {
        int strategy;
        std::string problem;
    } cases[] = {{6, "The optimal load must be greater than 0"},
                 {3, "The stepover must be greater than 0"},
                 {4, "The stepdown must be greater than 0"},
                 {5, "No machining contour was given"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strategy);
        StrategyJob job = jobFor(c.strategy, cam::test::cylinder(5, 5, 16), {{1, 3}});
        std::vector<std::string> problems;
        createStrategy(c.strategy)->verify(job, problems);
        EXPECT_NE(std::find(problems.begin(), problems.end(), c.problem), problems.end());
    }
}

}  // namespace
}  // namespace xqk::test

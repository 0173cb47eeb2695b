// Scallop finishing measured on the part itself: the material the swept balls
// leave over every point of the part (dense samples of its triangles) against
// the cusp a flat surface would keep at the stepover, and the balls' distance
// to every triangle.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/cam/tests/CamTestSupport.h"

namespace xqk::test {
namespace {

using cam::Toolpath;

class TestRun final : public StrategyRun {
public:
    bool stopRequested() const override { return ++asked > stopAfter; }
    void progress(double) override {}
    void warning(const std::string&) override {}
    mutable std::atomic<int> asked = 0;
    int stopAfter = std::numeric_limits<int>::max();
};

constexpr double kRadius = 3;
constexpr double kStepover = 1.2;
constexpr double kTolerance = 0.01;

StrategyJob scallopJob(const std::vector<cam::Triangle>& part,
                       const std::vector<std::pair<int, int>>& ints = {}) {
    StrategyJob job;
    job.strategy = 34;
    job.store.setInt(0, 2);
    for (auto [number, value] : ints) {
        job.store.setInt(number, value);
    }
    const std::pair<int, double> reals[] = {{1, kRadius},    {2, kRadius}, {5, kTolerance},
                                            {18, kStepover}, {63, 60},     {70, 1}};
    for (auto [number, value] : reals) {
        job.store.setDouble(number, value);
    }
    job.parameters = StrategyParameters::read(job.store);
    auto mesh = std::make_shared<Mesh>();
    for (const cam::Triangle& t : part) {
        mesh->insert(mesh->end(), {t.a, t.b, t.c});
    }
    job.surfaces[0] = std::make_shared<const Surface>(std::move(*mesh));
    return job;
}

Toolpath runJob(const StrategyJob& job, TestRun& run) {
    auto strategy = createStrategy(34);
    EXPECT_TRUE(strategy);
    std::vector<std::string> problems;
    strategy->verify(job, problems);
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
    Toolpath path = strategy->generate(job, run);
    strategy->order(job, run, path);
    strategy->link(job, run, path);
    return path;
}

// The closest point of a triangle (Voronoi regions of its corners and edges).
Vector3D closestOnTriangle(const Vector3D& p, const cam::Triangle& t) {
    Vector3D ab = t.b - t.a, ac = t.c - t.a, ap = p - t.a;
    double d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) {
        return t.a;
    }
    Vector3D bp = p - t.b;
    double d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) {
        return t.b;
    }
    double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        return t.a + ab * (d1 / (d1 - d3));
    }
    Vector3D cp = p - t.c;
    double d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) {
        return t.c;
    }
    double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        return t.a + ac * (d2 / (d2 - d6));
    }
    double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
        return t.b + (t.c - t.b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    double denominator = 1 / (va + vb + vc);
    return t.a + ab * (vb * denominator) + ac * (vc * denominator);
}

// Ball centres of the whole toolpath in XY buckets of 1 mm.
class Centres {
public:
    explicit Centres(const Toolpath& path) {
        cam::test::walk(path, 0.1, [&](const Vector3D& tip, int) {
            Vector3D c = tip + Vector3D(0, 0, kRadius);
            all.push_back(c);
            buckets[key(bucket(c.x), bucket(c.y))].push_back(c);
        });
    }
    // How far the nearest ball's surface lies from p (negative inside a ball),
    // or at most `enough` once a ball that near is found: the ball found last
    // is tried first, as samples come in order.
    double clearance(const Vector3D& p, double enough) {
        if ((p - last).getLength() - kRadius <= enough) {
            return (p - last).getLength() - kRadius;
        }
        double best = std::numeric_limits<double>::infinity();
        const int reach = static_cast<int>(std::ceil(kRadius)) + 1;
        for (int j = bucket(p.y) - reach; j <= bucket(p.y) + reach; ++j) {
            for (int i = bucket(p.x) - reach; i <= bucket(p.x) + reach; ++i) {
                auto it = buckets.find(key(i, j));
                if (it == buckets.end()) {
                    continue;
                }
                for (const Vector3D& c : it->second) {
                    double d = (p - c).getLength();
                    if (d < best) {
                        best = d;
                        last = c;
                    }
                }
            }
        }
        return best - kRadius;
    }
    std::vector<Vector3D> all;

private:
    static int bucket(double v) { return static_cast<int>(std::floor(v)); }
    static long long key(int i, int j) { return (static_cast<long long>(i) << 32) ^ (j & 0xffffffffLL); }
    std::unordered_map<long long, std::vector<Vector3D>> buckets;
    Vector3D last{1e300, 0, 0};
};

struct Measure {
    double highestCusp = -1;
    Vector3D worst;
    double deepestGouge = 0;
    size_t samples = 0;
};

// The material left over every sample of the part's triangles where `reached`
// says a ball can reach, and the balls' depth into any triangle.
Measure measure(const Toolpath& path, const std::vector<cam::Triangle>& part,
                const std::function<bool(const Vector3D&)>& reached) {
    Centres centres(path);
    Measure m;
    for (const cam::Triangle& t : part) {
        double longest =
            std::max({(t.b - t.a).getLength(), (t.c - t.b).getLength(), (t.a - t.c).getLength()});
        int n = std::max(2, static_cast<int>(std::ceil(longest / 0.15)));
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; i + j <= n; ++j) {
                Vector3D p = t.a + (t.b - t.a) * (static_cast<double>(i) / n) +
                             (t.c - t.a) * (static_cast<double>(j) / n);
                if (!reached(p)) {
                    continue;
                }
                ++m.samples;
                double cusp = centres.clearance(p, m.highestCusp);
                if (cusp > m.highestCusp) {
                    m.highestCusp = cusp;
                    m.worst = p;
                }
            }
        }
    }
    for (size_t k = 0; k < centres.all.size(); k += 7) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const cam::Triangle& t : part) {
            nearest = std::min(nearest, (centres.all[k] - closestOnTriangle(centres.all[k], t)).getLength());
        }
        m.deepestGouge = std::max(m.deepestGouge, kRadius - nearest);
    }
    return m;
}

// A dome of radius 12 on a plate 36 wide, and a saddle z = (x² - y²) / 60 over 30 x 30.
constexpr double kDome = 12;

std::vector<cam::Triangle> domeOnPlate() {
    std::vector<cam::Triangle> out = cam::test::hemisphere(kDome, 96);
    cam::test::addQuad(out, {-18, -18, 0}, {18, -18, 0}, {18, 18, 0}, {-18, 18, 0});
    return out;
}

std::vector<cam::Triangle> saddle() {
    std::vector<cam::Triangle> out;
    auto at = [](double x, double y) { return Vector3D(x, y, (x * x - y * y) / 60); };
    const int n = 60;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double x0 = -15 + 30.0 * i / n, x1 = -15 + 30.0 * (i + 1) / n;
            double y0 = -15 + 30.0 * j / n, y1 = -15 + 30.0 * (j + 1) / n;
            cam::test::addQuad(out, at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1));
        }
    }
    return out;
}

TEST(Scallop, CuspStaysAtTheFlatHeightOnADomeAndASaddleWithoutGouging) {
    // The cusp two balls leave over a plane at the stepover.
    const double target = kRadius - std::sqrt(kRadius * kRadius - kStepover * kStepover / 4);
    // Where a ball reaches the dome's surface: above the corner with the
    // plate, where the ball touches dome and plate at once.
    const double footHeight = kDome * kRadius / (kDome + kRadius) + 0.3;
    const double plateReach = std::sqrt((kDome + kRadius) * (kDome + kRadius) - kRadius * kRadius) + 0.3;
    struct Case {
        const char* name;
        std::vector<cam::Triangle> part;
        std::function<bool(const Vector3D&)> reached;
    };
    const Case cases[] = {
        {"dome", domeOnPlate(),
         [&](const Vector3D& p) {
             return p.z > 1e-9 ? p.z >= footHeight : std::hypot(p.x, p.y) >= plateReach;
         }},
        // Where the ball touching the saddle has its centre over the part.
        {"saddle", saddle(),
         [](const Vector3D& p) {
             Vector3D n = Vector3D(-p.x / 30, p.y / 30, 1).normalized() * kRadius;
             return std::fabs(p.x + n.x) <= 14.7 && std::fabs(p.y + n.y) <= 14.7;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRun run;
        Toolpath path = runJob(scallopJob(c.part), run);
        Measure m = measure(path, c.part, c.reached);
        EXPECT_GT(m.samples, 10000u);
        EXPECT_LE(m.highestCusp, target + kTolerance) << m.worst.x << ' ' << m.worst.y << ' ' << m.worst.z;
        EXPECT_LE(m.deepestGouge, kTolerance);
    }
}

// The cutting passes in machining order, each as its points.
// Each cutting pass's points; a pass entered along the part starts where the
// link before it ended, which a closed pass then comes back to.
std::vector<std::vector<Vector3D>> cutsInOrder(const Toolpath& path) {
    std::vector<std::vector<Vector3D>> out;
    Vector3D at;
    for (const cam::Pass& pass : path) {
        if (pass.kind == cam::kCutting && !pass.moves.empty()) {
            out.emplace_back();
            if (pass.moves.back().end == at) {
                out.back().push_back(at);
            }
            for (const cam::Move& move : pass.moves) {
                out.back().push_back(move.end);
            }
        }
        if (!pass.moves.empty()) {
            at = pass.moves.back().end;
        }
    }
    return out;
}

double signedArea(const std::vector<Vector3D>& loop) {
    double area = 0;
    for (size_t k = 0; k + 1 < loop.size(); ++k) {
        area += loop[k].x * loop[k + 1].y - loop[k + 1].x * loop[k].y;
    }
    return area / 2;
}

TEST(Scallop, RingsOutsideInOrInsideOutTurningAsTheMillingTypeSays) {
    // A flat square 20 wide: the passes are squares half a stepover and then
    // a stepover apart, the middle last (first from the inside).
    std::vector<cam::Triangle> plate;
    cam::test::addQuad(plate, {0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0});
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> ints;
        bool outsideIn;
        double turn;
    };
    const Case cases[] = {
        {"climb, outside in", {}, true, 1},
        {"clockwise", {{6, 1}}, true, -1},
        {"from the inside", {{35, 1}}, false, 1},
    };
    auto edgeDistance = [](const std::vector<Vector3D>& cut) {
        double nearest = 1e300;
        for (const Vector3D& p : cut) {
            nearest = std::min({nearest, p.x, p.y, 20 - p.x, 20 - p.y});
        }
        return nearest;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRun run;
        auto cuts = cutsInOrder(runJob(scallopJob(plate, c.ints), run));
        ASSERT_GE(cuts.size(), 8u);
        const auto& first = c.outsideIn ? cuts.front() : cuts.back();
        EXPECT_NEAR(edgeDistance(first), kStepover / 2, kTolerance);
        // The rings: closed round the middle and more than half a stepover
        // from it (what fills the middle and the corners comes after them),
        // a stepover apart in machining order, each turning as asked.
        double previous = -1;
        size_t rings = 0;
        for (size_t k = 0; k < cuts.size(); ++k) {
            const auto& cut = c.outsideIn ? cuts[k] : cuts[cuts.size() - 1 - k];
            double distance = edgeDistance(cut);
            if (cut.size() < 5 || cut.front() != cut.back() || distance > 10 - kStepover / 2 ||
                std::fabs(signedArea(cut)) < 1) {
                continue;
            }
            ++rings;
            if (previous >= 0) {
                EXPECT_NEAR(distance - previous, kStepover, kTolerance);
            }
            previous = distance;
            EXPECT_GT(signedArea(cut) * c.turn, 0);
        }
        EXPECT_EQ(rings, 8u);
    }
}

TEST(Scallop, StopsBetweenPasses) {
    TestRun run;
    run.stopAfter = 3;
    StrategyJob job = scallopJob(saddle());
    auto strategy = createStrategy(34);
    EXPECT_THROW(strategy->generate(job, run), RunStopped);
}

}  // namespace
}  // namespace xqk::test

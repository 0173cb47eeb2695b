// Pencil and multiple pencil milling on corners whose faces are known, with
// the distances measured against the faces themselves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/tests/CamTestSupport.h"

namespace xqk::test {
namespace {

using cam::Toolpath;

class TestRun final : public StrategyRun {
public:
    bool stopRequested() const override { return stop; }
    void progress(double) override {}
    void warning(const std::string& text) override { warnings.push_back(text); }
    bool stop = false;
    std::vector<std::string> warnings;
};

// An axis-aligned rectangle (one extent zero): a face of the part.
struct Face {
    Vector3D lo, hi;
    double distance(const Vector3D& p) const {
        Vector3D q(std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z));
        return (p - q).getLength();
    }
};

struct Part {
    const char* name;
    std::vector<Face> faces;
    // The corner lines the ball's centre should follow, as segments.
    std::vector<std::pair<Vector3D, Vector3D>> corners;
    bool onlyCorners;
};

std::vector<cam::Triangle> trianglesOf(const std::vector<Face>& faces) {
    std::vector<cam::Triangle> out;
    for (const Face& f : faces) {
        const Vector3D& a = f.lo;
        const Vector3D& b = f.hi;
        if (a.z == b.z) {
            cam::test::addQuad(out, a, {b.x, a.y, a.z}, b, {a.x, b.y, a.z});
        } else if (a.x == b.x) {
            cam::test::addQuad(out, a, {a.x, b.y, a.z}, b, {a.x, a.y, b.z});
        } else {
            cam::test::addQuad(out, a, {b.x, a.y, a.z}, b, {a.x, a.y, b.z});
        }
    }
    return out;
}

constexpr double kRadius = 2;
constexpr double kTolerance = 0.01;

// Two planes meeting at 90° along the Y axis, and a 20 x 20 cavity 8 deep.
std::vector<Part> parts() {
    const double r = kRadius;
    Part corner{"corner",
                {{{0, 0, 0}, {20, 20, 0}}, {{0, 0, 0}, {0, 20, 10}}, {{-10, 0, 10}, {0, 20, 10}}},
                {{{r, r, r}, {r, 20 - r, r}}},
                true};
    Part cavity{"cavity",
                {{{0, 0, 0}, {20, 20, 0}},
                 {{0, 0, 0}, {0, 20, 8}},
                 {{20, 0, 0}, {20, 20, 8}},
                 {{0, 0, 0}, {20, 0, 8}},
                 {{0, 20, 0}, {20, 20, 8}},
                 {{-5, -5, 8}, {0, 25, 8}},
                 {{20, -5, 8}, {25, 25, 8}},
                 {{0, -5, 8}, {20, 0, 8}},
                 {{0, 20, 8}, {20, 25, 8}}},
                {{{r, r, r}, {r, 20 - r, r}},
                 {{20 - r, r, r}, {20 - r, 20 - r, r}},
                 {{r, r, r}, {20 - r, r, r}},
                 {{r, 20 - r, r}, {20 - r, 20 - r, r}}},
                false};
    return {corner, cavity};
}

StrategyJob jobFor(int strategy, const std::vector<cam::Triangle>& part,
                   const std::vector<std::pair<int, double>>& reals = {}) {
    StrategyJob job;
    job.strategy = strategy;
    job.store.setInt(0, 2);
    job.store.setDouble(1, kRadius);
    job.store.setDouble(2, kRadius);
    job.store.setDouble(5, kTolerance);
    job.store.setDouble(63, 50);
    job.store.setDouble(70, 1);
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
    auto strategy = createStrategy(job.strategy);
    EXPECT_TRUE(strategy);
    std::vector<std::string> problems;
    strategy->verify(job, problems);
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
    Toolpath path = strategy->generate(job, run);
    strategy->order(job, run, path);
    strategy->link(job, run, path);
    return path;
}

// The cutting passes' points, every half millimetre.
std::vector<std::vector<Vector3D>> cuts(const Toolpath& path) {
    std::vector<std::vector<Vector3D>> out;
    for (const cam::Pass& pass : path) {
        if (pass.kind != cam::kCutting) {
            continue;
        }
        std::vector<Vector3D> points;
        cam::test::walk({pass}, 0.5, [&](const Vector3D& p, int) { points.push_back(p); });
        out.push_back(std::move(points));
    }
    return out;
}

double distanceToSegment(const Vector3D& p, const std::pair<Vector3D, Vector3D>& s) {
    Vector3D d = s.second - s.first;
    double t = std::clamp((p - s.first).dot(d) / d.getSquaredLength(), 0.0, 1.0);
    return (p - (s.first + d * t)).getLength();
}

TEST(Pencil, BallTouchesTwoFacesAlongEveryCorner) {
    for (const Part& part : parts()) {
        SCOPED_TRACE(part.name);
        TestRun run;
        auto passes = cuts(runJob(jobFor(20, trianglesOf(part.faces)), run));
        ASSERT_FALSE(passes.empty());
        EXPECT_TRUE(run.warnings.empty());
        std::vector<Vector3D> centres;
        for (const auto& pass : passes) {
            for (size_t k = 1; k < pass.size(); ++k) {
                // The first point is where the linking brought the tool.
                Vector3D centre = pass[k] + Vector3D(0, 0, kRadius);
                std::vector<double> d;
                for (const Face& f : part.faces) {
                    d.push_back(f.distance(centre));
                }
                std::sort(d.begin(), d.end());
                ASSERT_NEAR(d[0], kRadius, kTolerance) << centre.x << ' ' << centre.y << ' ' << centre.z;
                ASSERT_NEAR(d[1], kRadius, kTolerance) << centre.x << ' ' << centre.y << ' ' << centre.z;
                centres.push_back(centre);
            }
        }
        // Every corner line is followed, end to end.
        for (const auto& line : part.corners) {
            for (double t = 0; t <= 1; t += 0.05) {
                Vector3D q = line.first + (line.second - line.first) * t;
                double nearest = 1e9;
                for (const Vector3D& c : centres) {
                    nearest = std::min(nearest, (c - q).getLength());
                }
                EXPECT_LT(nearest, 0.6) << q.x << ' ' << q.y;
            }
        }
        // And, with no other hollow, nothing else. (In the cavity the ball
        // also bridges each corner on the two edges of the rim.)
        for (const Vector3D& c : part.onlyCorners ? centres : std::vector<Vector3D>{}) {
            double nearest = 1e9;
            for (const auto& line : part.corners) {
                nearest = std::min(nearest, distanceToSegment(c, line));
            }
            ASSERT_LT(nearest, kRadius + kTolerance) << c.x << ' ' << c.y;
        }
    }
}

// A height field sampled on a 1 mm grid, as a scanned or exported part
// comes: a top at 10 with a hole of radius 3 and a round boss of radius 8,
// 4 high. The grid leaves the rims in steps, with notches in the boss's top
// and the hole's rim; only the boss's foot is a corner.
std::vector<cam::Triangle> gridPart() {
    auto height = [](double x, double y) {
        if (std::hypot(x - 60, y - 8) < 3) {
            return 4.0;
        }
        return std::hypot(x - 25, y - 20) <= 8 ? 14.0 : 10.0;
    };
    std::vector<cam::Triangle> out;
    for (int j = 0; j < 40; ++j) {
        for (int i = 0; i < 70; ++i) {
            auto at = [&](int u, int v) { return Vector3D(u, v, height(u, v)); };
            cam::test::addQuad(out, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return out;
}

TEST(Pencil, RimsOfATessellatedPartAreNoCorners) {
    TestRun run;
    auto passes = cuts(runJob(jobFor(20, gridPart(), {{1, 5}, {2, 5}}), run));
    ASSERT_FALSE(passes.empty());
    // Every cut runs round the boss's foot: the ball's centre over the top,
    // resting on the boss's rim 4.9 mm out (give or take the grid's steps).
    // None over the hole, none on the boss's top, and the whole way round.
    std::vector<bool> quarters(4);
    for (const auto& pass : passes) {
        for (size_t k = 1; k < pass.size(); ++k) {
            const Vector3D& p = pass[k];
            ASSERT_NEAR(std::hypot(p.x - 25, p.y - 20), 12.9, 0.7) << p.x << ' ' << p.y << ' ' << p.z;
            quarters[(p.x > 25) + 2 * (p.y > 20)] = true;
        }
    }
    EXPECT_EQ(quarters, std::vector<bool>(4, true));
}

TEST(Pencil, MultiplePencilCutsOffsetsOutsideInThenTheCorner) {
    const Part corner = parts().front();
    TestRun run;
    auto passes = cuts(runJob(jobFor(29, trianglesOf(corner.faces), {{18, 1.5}, {19, 2}}), run));
    ASSERT_EQ(passes.size(), 5u);
    // Sideways from the corner line x = r: two steps out on the floor side;
    // towards the wall the tool stands on the wall's top edge.
    std::vector<double> offsets;
    for (const auto& pass : passes) {
        const Vector3D& middle = pass[pass.size() / 2];
        offsets.push_back(middle.x - kRadius);
    }
    EXPECT_NEAR(std::fabs(offsets.front()), 3, kTolerance);
    EXPECT_NEAR(offsets.back(), 0, kTolerance);
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    const double expected[] = {-3, -1.5, 0, 1.5, 3};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(sorted[k], expected[k], kTolerance);
    }
}

// Feed length and the part of it more than 0.05 mm over the part (the tool
// grown by the tolerance), the times the tool comes down, the length of the
// cuts and links on the part and that of the longest lead (its plunge left out).
struct FeedInAir {
    double feed = 0, air = 0;
    int entries = 0;
    double cut = 0, longestLead = 0;
};

FeedInAir feedInAir(const Toolpath& path, const std::vector<cam::Triangle>& part) {
    cam::MeshIndex index(part);
    cam::DropCutter grown(index, {kRadius, kRadius, kTolerance, kTolerance});
    FeedInAir out;
    Vector3D last;
    bool started = false;
    int before = cam::kRapid;
    cam::test::walk(path, 0.05, [&](const Vector3D& p, int kind) {
        if (started && kind != cam::kRapid) {
            double length = (p - last).getLength();
            double z = grown.getTipZ(p.x, p.y);
            out.feed += length;
            out.air += z == cam::kNoContact || z < p.z - 0.05 ? length : 0;
        }
        out.entries += before == cam::kRapid && kind != cam::kRapid;
        before = kind;
        last = p;
        started = true;
    });
    Vector3D at = path.front().moves.front().end;
    for (const cam::Pass& pass : path) {
        double length = 0;
        for (const cam::Move& m : pass.moves) {
            bool plunge = m.end.x == at.x && m.end.y == at.y;
            length += plunge && pass.kind == cam::kLeadIn ? 0 : (m.end - at).getLength();
            at = m.end;
        }
        if (pass.kind == cam::kCutting || pass.kind == cam::kTransition) {
            out.cut += length;
        } else if (pass.kind == cam::kLeadIn || pass.kind == cam::kLeadOut) {
            out.longestLead = std::max(out.longestLead, length);
        }
    }
    return out;
}

TEST(Pencil, ShortCornersGetShortLeadsAndPiecesOfOneCornerAreJoinedOnThePart) {
    // Leads of 2.5 mm arcs (7.9 mm each), conventional milling.
    const std::vector<std::pair<int, double>> leads{{39, 2.5}, {41, 2.5}, {44, 2.5}, {46, 2.5}};
    struct Expected {
        int entries;
        double airShare;
    };
    // The corner is one cut of 16 mm, its leads a tenth of that (whole, they
    // would be 43 % of the feed, in the air). The cavity's bottom corners,
    // traced in pieces that run either way, are one loop on the floor entered
    // once.
    const Expected expected[] = {{1, 0.2}, {1, 0.02}};
    const std::vector<Part> all = parts();
    for (size_t k = 0; k < all.size(); ++k) {
        const Part& part = all[k];
        SCOPED_TRACE(part.name);
        TestRun run;
        StrategyJob job = jobFor(20, trianglesOf(part.faces), leads);
        job.store.setInt(6, 1);
        job.parameters = StrategyParameters::read(job.store);
        FeedInAir f = feedInAir(runJob(job, run), trianglesOf(part.faces));
        EXPECT_EQ(f.entries, expected[k].entries);
        EXPECT_GT(f.longestLead, 0);
        EXPECT_LE(f.longestLead, 0.1 * f.cut + kTolerance);
        EXPECT_LE(f.air, expected[k].airShare * f.feed) << "of " << f.feed << " mm";
    }
}

TEST(Pencil, ConvexPartGivesNoPassAndAWarning) {
    for (int strategy : {20, 29}) {
        TestRun run;
        auto path = runJob(jobFor(strategy, cam::test::hemisphere(10, 64), {{18, 1}, {19, 2}}), run);
        EXPECT_TRUE(cuts(path).empty());
        ASSERT_EQ(run.warnings.size(), 1u);
    }
}

TEST(Pencil, StopsWhenAsked) {
    TestRun run;
    run.stop = true;
    StrategyJob job = jobFor(29, trianglesOf(parts().back().faces), {{18, 1}, {19, -1}});
    auto strategy = createStrategy(29);
    EXPECT_THROW(strategy->generate(job, run), RunStopped);
}

}  // namespace
}  // namespace xqk::test

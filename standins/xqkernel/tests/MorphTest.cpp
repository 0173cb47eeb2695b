// Morph finishing between two guide curves on a plane and on a cylinder,
// measured against the curves and the part's triangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "geometry/Vector2D.h"
#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/XQKernel.h"
#include "standins/xqkernel/cam/tests/CamTestSupport.h"

namespace xqk::test {
namespace {

using cam::Toolpath;

// Runs the morph strategy directly, without the C functions, on two parts whose exact surface
// height is known, and measures the passes with brute-force geometry written here. A job is built
// from a part's triangles and its guide curves; generate makes the passes, order arranges them and
// link joins them, in that sequence on the same toolpath. Pass spacing is checked before ordering,
// cutting order and gouging after linking. The run object handed to each step does not ask to stop
// and drops progress and warnings, so a warning alone fails no test.
class TestRun final : public StrategyRun {
public:
    bool stopRequested() const override { return false; }
    void progress(double) override {}
    void warning(const std::string&) override {}
};

// The checks below use these same numbers as their limits, so changing one here changes both the
// job and what is accepted of it.
constexpr double kRadius = 3;
constexpr double kStepover = 1.8;
constexpr double kTolerance = 0.01;

using Polyline = std::vector<Vector3D>;

struct Part {
    const char* name;
    std::vector<cam::Triangle> triangles;
    // The exact height, not the height of the facets: guide curves on the cylinder lie on the true
    // arc, slightly above the triangles.
    std::function<double(double, double)> height;  // of the surface, for the curves
};

Part plane() {
    Part part{"plane", {}, [](double, double) { return 0.0; }};
    cam::test::addQuad(part.triangles, {0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0});
    return part;
}

// Half a cylinder of radius 20 about the X axis, y from -16 to 16.
Part cylinder() {
    Part part{"cylinder", {}, [](double, double y) { return std::sqrt(400 - y * y); }};
    const int n = 64;
    // The half angle whose sine puts the edge at y = 16: about 53.1 degrees. In 64 strips each
    // facet spans about 1.66 degrees and sags at most 20 * (1 - cos 0.83 degrees) = 0.002 below
    // the arc, well within kTolerance.
    const double limit = std::asin(16.0 / 20);
    for (int k = 0; k < n; ++k) {
        double a0 = -limit + 2 * limit * k / n, a1 = -limit + 2 * limit * (k + 1) / n;
        Vector3D p0(0, 20 * std::sin(a0), 20 * std::cos(a0)), p1(0, 20 * std::sin(a1), 20 * std::cos(a1));
        cam::test::addQuad(part.triangles, p0, p1, p1 + Vector3D(40, 0, 0), p0 + Vector3D(40, 0, 0));
    }
    return part;
}

// A curve y = f(x) on the surface from x0 to x1.
Polyline curve(const Part& part, double x0, double x1, const std::function<double(double)>& f) {
    // The n + 1 points include both ends. With x0 greater than x1 the step is negative and the
    // curve runs towards -x, which is how the tests get a reversed guide.
    Polyline out;
    const int n = 120;
    for (int k = 0; k <= n; ++k) {
        double x = x0 + (x1 - x0) * k / n;
        out.emplace_back(x, f(x), part.height(x, f(x)));
    }
    return out;
}

// The order of the curves matters: they become the job's contours in that order, and the cutting
// modes tell the first from the second. Entries in ints are set after the default for parameter 0,
// so they can override it.
StrategyJob morphJob(const Part& part, const std::vector<Polyline>& curves,
                     const std::vector<std::pair<int, int>>& ints = {}) {
    StrategyJob job;
    job.strategy = 40;
    job.store.setInt(0, 2);
    for (auto [number, value] : ints) {
        job.store.setInt(number, value);
    }
    const std::pair<int, double> reals[] = {{1, kRadius},    {2, kRadius}, {5, kTolerance},
                                            {14, kStepover}, {63, 60},     {70, 1}};
    for (auto [number, value] : reals) {
        job.store.setDouble(number, value);
    }
    // Read only once the store holds all the integers and reals above.
    job.parameters = StrategyParameters::read(job.store);
    auto mesh = std::make_shared<Mesh>();
    for (const cam::Triangle& t : part.triangles) {
        // The mesh is a flat list of corners, three in a row for each triangle.
        mesh->insert(mesh->end(), {t.a, t.b, t.c});
    }
    job.surfaces[0] = std::make_shared<const Surface>(std::move(*mesh));
    for (const Polyline& c : curves) {
        InputContour contour{XQ_INPUT_CONTOUR_TYPE_CURVE, kTolerance, {}};
        for (const Vector3D& q : c) {
            // Each move holds just its end point, so the first move gives the curve's start and
            // the rest are straight lines between neighbouring points.
            contour.moves.push_back({cam::kLine, q, {}});
        }
        job.contours.push_back(std::move(contour));
    }
    return job;
}

// Projects p on each segment and clamps to its ends, ignoring z. A segment of no length in plan
// counts as a point, which avoids dividing by zero. A line of fewer than two points gives
// infinity, so an upper limit on the distance fails rather than passing on nothing.
double planDistance(const Vector3D& p, const Polyline& line) {
    double best = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k + 1 < line.size(); ++k) {
        Vector2D a(line[k].x, line[k].y), b(line[k + 1].x, line[k + 1].y), q(p.x, p.y);
        Vector2D d = b - a;
        double t = d.squaredLength() > 0 ? std::clamp((q - a).dot(d) / d.squaredLength(), 0.0, 1.0) : 0;
        best = std::min(best, (a + d * t - q).length());
    }
    return best;
}

// The same search as planDistance with height counted. partDistance also uses it for one triangle
// edge, passed as a line of two points.
double spaceDistance(const Vector3D& p, const Polyline& line) {
    double best = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k + 1 < line.size(); ++k) {
        Vector3D d = line[k + 1] - line[k];
        double l2 = d.getSquaredLength();
        double t = l2 > 0 ? std::clamp((p - line[k]).dot(d) / l2, 0.0, 1.0) : 0;
        best = std::min(best, (line[k] + d * t - p).getLength());
    }
    return best;
}

// Whether two segments cross in plan (touching ends aside).
bool cross(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d) {
    // Twice the signed area of the triangle p, q, r in plan: positive with r to the left of p to
    // q, zero with r on the line.
    auto side = [](const Vector3D& p, const Vector3D& q, const Vector3D& r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    double d1 = side(a, b, c), d2 = side(a, b, d), d3 = side(c, d, a), d4 = side(c, d, b);
    // Each segment must have the other's ends strictly on opposite sides. For (0,0)-(2,2) and
    // (0,2)-(2,0) the four values are 4, -4, -4, 4: a crossing. A zero, from a touching end or
    // segments on one line, is no crossing.
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The distance from p to the nearest triangle, brute force.
double partDistance(const Vector3D& p, const std::vector<cam::Triangle>& triangles) {
    double best = std::numeric_limits<double>::infinity();
    for (const cam::Triangle& t : triangles) {
        // Inside the triangle's prism: the plane; else the nearest edge.
        Vector3D n = (t.b - t.a).cross(t.c - t.a).normalized();
        // The foot of p on the triangle's plane. The inside test compares against the same n, so
        // the result does not depend on which way round the corners run.
        Vector3D q = p - n * (p - t.a).dot(n);
        auto inside = [&](const Vector3D& u, const Vector3D& v) { return (v - u).cross(q - u).dot(n) >= 0; };
        if (inside(t.a, t.b) && inside(t.b, t.c) && inside(t.c, t.a)) {
            best = std::min(best, (p - q).getLength());
        } else {
            for (auto [u, v] : {std::pair{t.a, t.b}, std::pair{t.b, t.c}, std::pair{t.c, t.a}}) {
                best = std::min(best, spaceDistance(p, {u, v}));
            }
        }
    }
    return best;
}

// Copies the cutting passes only, so it serves both the bare result of generate and the linked
// path with its other kinds of moves. A move is reduced to its end point.
std::vector<Polyline> cutsOf(const Toolpath& path) {
    std::vector<Polyline> out;
    for (const cam::Pass& pass : path) {
        if (pass.kind == cam::kCutting) {
            out.emplace_back();
            for (const cam::Move& m : pass.moves) {
                out.back().push_back(m.end);
            }
        }
    }
    return out;
}

TEST(Morph, PassesBlendFromGuideToGuideWithoutCrossingOrGouging) {
    for (const Part& part : {plane(), cylinder()}) {
        SCOPED_TRACE(part.name);
        const bool flat = std::string(part.name) == "plane";
        // The second curve runs the other way: the morph turns it round.
        Polyline first = flat ? curve(part, 5, 35, [](double x) { return 5 + 2 * std::sin(x / 6); })
                              : curve(part, 5, 35, [](double x) { return -10 + std::sin(x / 5); });
        Polyline second = flat ? curve(part, 35, 5, [](double x) { return 25 + 3 * std::cos(x / 8); })
                               : curve(part, 35, 5, [](double x) { return 9 + 0.8 * std::cos(x / 7); });
        StrategyJob job = morphJob(part, {first, second});
        auto strategy = createStrategy(40);
        ASSERT_TRUE(strategy);
        std::vector<std::string> problems;
        strategy->verify(job, problems);
        ASSERT_TRUE(problems.empty()) << problems.front();
        TestRun run;
        Toolpath path = strategy->generate(job, run);
        std::vector<Polyline> passes = cutsOf(path);
        // Also keeps front() and back() below from being called on an empty list, and the loops
        // over neighbours from passing with nothing to compare.
        ASSERT_GE(passes.size(), 8u);

        // The first and last passes on the guide curves (in plan: over a
        // slope the tip stands off the surface), both ways round.
        for (auto [pass, guide] : {std::pair{passes.front(), first}, std::pair{passes.back(), second}}) {
            // On the cylinder a ball centred at y = 9 rests with its centre at sqrt(23 * 23 - 81)
            // = 21.17 and its tip at 18.17, while the surface there is at 17.86. A distance in
            // space to the guide would fail by that gap.
            for (const Vector3D& p : pass) {
                ASSERT_LE(planDistance(p, guide), kTolerance);
            }
            // The check above alone would accept a pass covering just part of the guide; this one
            // requires the pass to reach along all of it.
            for (const Vector3D& g : guide) {
                ASSERT_LE(planDistance(g, pass), kTolerance);
            }
        }
        for (size_t k = 0; k + 1 < passes.size(); ++k) {
            const Polyline& a = passes[k];
            const Polyline& b = passes[k + 1];
            for (size_t i = 0; i + 1 < a.size(); ++i) {
                for (size_t j = 0; j + 1 < b.size(); ++j) {
                    ASSERT_FALSE(cross(a[i], a[i + 1], b[j], b[j + 1])) << k;
                }
            }
            // Neighbours between half the stepover and the stepover apart.
            Polyline points;
            for (size_t i = 0; i + 1 < a.size(); ++i) {
                // Samples inside the segments as well as at their starts, since a long straight
                // move could drift from its neighbour between its ends.
                for (double t = 0; t < 1; t += 0.25) {
                    points.push_back(a[i] + (a[i + 1] - a[i]) * t);
                }
            }
            for (const Vector3D& p : points) {
                // Measured in space, so the slope of the cylinder counts. The accepted distances
                // run from 0.9 - 0.01 = 0.89 to 1.8 + 0.01 = 1.81.
                double d = spaceDistance(p, b);
                ASSERT_GE(d, kStepover / 2 - kTolerance) << k << ' ' << p.x << ' ' << p.y;
                ASSERT_LE(d, kStepover + kTolerance) << k << ' ' << p.x << ' ' << p.y;
            }
        }
        // No ball centre of the linked toolpath inside the part.
        strategy->order(job, run, path);
        strategy->link(job, run, path);
        cam::test::walk(path, 0.25, [&](const Vector3D& tip, int) {
            // The ball's centre sits kRadius above the tip, so it must stay at least 3 - 0.01 =
            // 2.99 from the nearest triangle, on linking moves as well as on cuts.
            ASSERT_GE(partDistance(tip + Vector3D(0, 0, kRadius), part.triangles), kRadius - kTolerance)
                << tip.x << ' ' << tip.y << ' ' << tip.z;
        });
    }
}

TEST(Morph, CuttingModeAndDirectionOrderThePasses) {
    const Part part = plane();
    const Polyline first = curve(part, 5, 35, [](double) { return 5; });
    // The gap of 14.4 is 8 * 1.8, so nine passes fit at the full stepover. The fifth lies at 5 + 4
    // * 1.8 = 12.2, the middle that the cases below expect.
    const Polyline second = curve(part, 5, 35, [](double) { return 19.4; });  // 8 stepovers on
    struct Case {
        int mode;
        int direction;
        double firstY;  // where the first cut lies
        bool alongX;    // the first cut runs towards +x
    };
    const Case cases[] = {
        {0, 1, 5, true},      // from the first curve, along it
        {3, 0, 19.4, false},  // from the second curve, the other way
        {1, 1, 12.2, true},   // from the middle outwards
        {2, 2, 5, true},      // from both curves inwards, zig-zag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        StrategyJob job = morphJob(part, {first, second}, {{137, c.mode}, {6, c.direction}});
        auto strategy = createStrategy(40);
        TestRun run;
        Toolpath path = strategy->generate(job, run);
        strategy->order(job, run, path);
        strategy->link(job, run, path);
        std::vector<Polyline> cuts = cutsOf(path);
        ASSERT_GE(cuts.size(), 9u);
        EXPECT_NEAR(cuts.front().back().y, c.firstY, kTolerance);
        // The direction is taken from the cut's first and last points; both guides here run
        // towards +x.
        EXPECT_EQ(cuts.front().back().x > cuts.front().front().x, c.alongX);
        if (c.mode == 2) {
            // Inwards from both sides: the second cut is on the second curve, the last in the middle.
            EXPECT_NEAR(cuts[1].back().y, 19.4, kTolerance);
            EXPECT_NEAR(cuts.back().back().y, 12.2, kTolerance);
            // Zig-zag: the first two cuts must run in opposite directions.
            EXPECT_NE(cuts[0].back().x > cuts[0].front().x, cuts[1].back().x > cuts[1].front().x);
        }
    }
}

// A single curve must give exactly this one problem, as the whole list is compared; generate is
// not called.
TEST(Morph, VerificationWantsAPairOfGuideCurves) {
    const Part part = plane();
    StrategyJob job = morphJob(part, {curve(part, 5, 35, [](double) { return 5; })});
    std::vector<std::string> problems;
    createStrategy(40)->verify(job, problems);
    EXPECT_EQ(problems, std::vector<std::string>{"Morph needs a pair of guide curves"});
}

}  // namespace
}  // namespace xqk::test

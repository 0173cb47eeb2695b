// Hybrid finishing on a part with a 10° floor, a 70° wall and a flat top,
// measured against the part's own faces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/Vector2D.h"
#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/cam/tests/CamTestSupport.h"

namespace xqk::test {
namespace {

using cam::Toolpath;

// Runs strategy 22 on a part extruded from a three-line profile and measures the path against that
// exact profile, not against the kernel's own geometry. hybridJob turns the profile into
// triangles; generate, order and link then work in that sequence on one path. The cutting passes
// are sampled, sorted into level loops and raster lines by their direction, and checked for the
// tilt of the face they touch. The ball centres gathered on the way serve the coverage check at
// the end.
class TestRun final : public StrategyRun {
public:
    bool stopRequested() const override { return stop; }
    void progress(double) override {}
    void warning(const std::string&) override {}
    bool stop = false;
};

constexpr double kRadius = 2;
constexpr double kStepover = 1;
constexpr double kThreshold = 40;

// The profile in XZ, extruded from y = 0 to 20: the floor rises at 10° to
// x = 30, the wall at 70° by 10, then the top is flat to x = 45.
std::vector<Vector2D> profile() {
    const double floorTop = 30 * std::tan(10 * M_PI / 180);
    // The wall's horizontal run is its height over the tangent: 10 / tan 70° = 3.64, so the top
    // starts at x = 33.64, at z = 5.29 + 10 = 15.29.
    const double wallEnd = 30 + 10 / std::tan(70 * M_PI / 180);
    return {{0, 0}, {30, floorTop}, {wallEnd, floorTop + 10}, {45, floorTop + 10}};
}

std::vector<cam::Triangle> part() {
    std::vector<cam::Triangle> out;
    auto p = profile();
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        cam::test::addQuad(out, {p[k].x, 0, p[k].y}, {p[k + 1].x, 0, p[k + 1].y},
                           {p[k + 1].x, 20, p[k + 1].y}, {p[k].x, 20, p[k].y});
    }
    return out;
}

// The nearest point of the profile to (x, z).
Vector2D nearestOnProfile(const Vector2D& q) {
    auto p = profile();
    Vector2D best;
    double distance = 1e300;
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        Vector2D d = p[k + 1] - p[k];
        // Clamping keeps the foot of the perpendicular on the segment: for (50, 20) the last
        // segment gives t = 1.44, held at 1, so the answer is its end (45, 15.29).
        double t = std::clamp((q - p[k]).dot(d) / d.squaredLength(), 0.0, 1.0);
        Vector2D r = p[k] + d * t;
        if ((r - q).length() < distance) {
            distance = (r - q).length();
            best = r;
        }
    }
    return best;
}

StrategyJob hybridJob() {
    StrategyJob job;
    job.strategy = 22;
    const std::pair<int, double> reals[] = {{1, kRadius}, {2, kRadius}, {5, 0.01}, {18, kStepover},
                                            {25, 0.8},    {63, 60},     {70, 1},   {165, kThreshold}};
    job.store.setInt(0, 2);
    for (auto [number, value] : reals) {
        job.store.setDouble(number, value);
    }
    job.parameters = StrategyParameters::read(job.store);
    auto mesh = std::make_shared<Mesh>();
    for (const cam::Triangle& t : part()) {
        mesh->insert(mesh->end(), {t.a, t.b, t.c});
    }
    job.surfaces[0] = std::make_shared<const Surface>(std::move(*mesh));
    return job;
}

TEST(Hybrid, LevelsOnTheSteepWallRasterOnTheShallowAreasCoveringTheWhole) {
    StrategyJob job = hybridJob();
    auto strategy = createStrategy(22);
    ASSERT_TRUE(strategy);
    std::vector<std::string> problems;
    strategy->verify(job, problems);
    ASSERT_TRUE(problems.empty());
    TestRun run;
    Toolpath path = strategy->generate(job, run);
    strategy->order(job, run, path);
    strategy->link(job, run, path);

    std::vector<Vector3D> centres;
    size_t steep = 0, shallow = 0;
    for (const cam::Pass& pass : path) {
        if (pass.kind != cam::kCutting) {
            continue;
        }
        std::vector<Vector3D> points;
        cam::test::walk({pass}, 0.25, [&](const Vector3D& p, int) { points.push_back(p); });
        // The first sample is left out, and a pass with fewer than two others has no direction to
        // sort it by.
        points.erase(points.begin());
        if (points.size() < 2) {
            continue;
        }
        // Level loops run along the wall (Y), raster lines across it (X).
        double dx = 0, dy = 0;
        for (const Vector3D& p : points) {
            dx = std::max(dx, std::fabs(p.x - points.front().x));
            dy = std::max(dy, std::fabs(p.y - points.front().y));
        }
        bool level = dy > dx;
        for (const Vector3D& p : points) {
            Vector3D centre = p + Vector3D(0, 0, kRadius);
            if (p.x < 0 || p.x > 45 || p.y < 0.5 || p.y > 19.5) {
                continue;  // the ball hangs over the part's edges
            }
            Vector2D contact = nearestOnProfile({centre.x, centre.z});
            // The normal runs from the touched point to the ball's centre, so its angle to the
            // vertical is the tilt of the face: about 10 on the floor, 70 on the wall, and
            // anything from 0 to 70 as the ball rolls over the upper edge.
            Vector2D normal = Vector2D(centre.x, centre.z) - contact;
            normal = normal / normal.length();
            double tilt = std::acos(std::clamp(normal.y, -1.0, 1.0)) * 180 / M_PI;
            if (level) {
                ++steep;
                // One degree of slack each side of 40: levels may reach down to 39, raster lines
                // stay below 41.
                ASSERT_GE(tilt, kThreshold - 1) << p.x << ' ' << p.y << ' ' << p.z;
                ASSERT_NEAR(p.z, points.front().z, 1e-9);
            } else {
                ++shallow;
                ASSERT_LT(tilt, kThreshold + 1) << p.x << ' ' << p.y << ' ' << p.z;
            }
            centres.push_back(centre);
        }
    }
    // Without both counts a path with one kind of pass, or none, would skip the other kind's
    // checks unnoticed.
    EXPECT_GT(steep, 0u);
    EXPECT_GT(shallow, 0u);
    // Every point of the surface lies within the stepover of a ball.
    auto p = profile();
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        for (double t = 0; t <= 1; t += 0.02) {
            Vector2D s = p[k] + (p[k + 1] - p[k]) * t;
            for (double y : {5.3, 10.1, 14.7}) {
                Vector3D q(s.x, y, s.y);
                double nearest = 1e300;
                for (const Vector3D& c : centres) {
                    // Centre distance less the radius is the gap to the ball's surface, so a
                    // centre may be up to 2 + 1 = 3 from the point.
                    nearest = std::min(nearest, (c - q).getLength() - kRadius);
                }
                ASSERT_LE(nearest, kStepover) << q.x << ' ' << q.y << ' ' << q.z;
            }
        }
    }
}

TEST(Hybrid, StopsWhenAsked) {
    TestRun run;
    // The flag is up before generate starts, so returning a short or empty path instead of
    // throwing fails the test.
    run.stop = true;
    StrategyJob job = hybridJob();
    auto strategy = createStrategy(22);
    EXPECT_THROW(strategy->generate(job, run), RunStopped);
}

}  // namespace
}  // namespace xqk::test

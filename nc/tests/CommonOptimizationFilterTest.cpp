#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "nc/CommonOptimizationFilter.h"

namespace {

// Keeps what the core emits.
class CollectingCore final : public CommonOptimizationFilter {
public:
    std::vector<OptimizationRecord> emitted;
    size_t refuseAt = 0;  // 1-based emission that answers false; 0 never

    explicit CollectingCore(double t) {
        tolerance = t;
        toleranceSquared = t * t;
        planeTolerance = 0.01 * t;
        reductionTolerance = 0.01 * t;
        reductionToleranceSquared = reductionTolerance * reductionTolerance;
        double step = std::max(std::min(1000 * t, 5.0), 10 * t);
        maximumStepSquared = step * step;
    }

    bool emitSegment(const OptimizationRecord& record, int) override {
        emitted.push_back(record);
        return emitted.size() != refuseAt;
    }

    bool addLine(const Vector3D& p, int type = 2) {
        OptimizationRecord r;
        r.kind = 2;
        r.position = p;
        r.movementType = type;
        return add(r);
    }
    // A point of the plane (XY, XZ or YZ) from its plane coordinates and w.
    static Vector3D inPlane(int plane, double u, double v, double w) {
        Vector3D p;
        p[PLANES[plane].u] = u;
        p[PLANES[plane].v] = v;
        p[PLANES[plane].w] = w;
        return p;
    }
    bool arcExcludedIn(int plane) { return arcExcluded(PLANES[plane]); }
    // Whether the search ends with a circle that commitArc would not turn
    // down for lack of records.
    bool searchFindsArcIn(int plane) {
        Circle2D circle;
        uint32_t last = 0;
        return findArc(PLANES[plane], circle, last) && last > 2;
    }
    std::vector<Vector3D> ends() const {
        std::vector<Vector3D> list;
        for (const auto& r : emitted)
            list.push_back(r.position);
        return list;
    }
};

}  // namespace

TEST(CommonOptimizationFilterTest, IntakeDropsClosePointsAndLongMiddlePoints) {
    CollectingCore core(0.1);
    core.addLine(Vector3D(0, 0, 0));
    core.addLine(Vector3D(5, 1, 0));
    // Within T / 100 of the last point: dropped, last input unchanged.
    core.addLine(Vector3D(5.0005, 1, 0));
    EXPECT_EQ(core.getLastInput(), Vector3D(5, 1, 0));
    EXPECT_EQ(core.getCount(), 1u);
    // Three long collinear points: the middle one goes at once.
    core.addLine(Vector3D(10, 1, 0));
    core.addLine(Vector3D(15, 1, 0));
    EXPECT_EQ(core.getCount(), 2u);
    EXPECT_EQ(core.getLastInput(), Vector3D(15, 1, 0));
}

TEST(CommonOptimizationFilterTest, CollinearRunBecomesOneLine) {
    for (bool arcs : {true, false}) {
        CollectingCore core(0.025);
        core.arcPlanes = arcs;
        for (int i = 0; i <= 200; ++i)
            core.addLine(Vector3D(0.05 * i, 0.02 * i, 1));
        ASSERT_TRUE(core.finish(true));
        ASSERT_EQ(core.emitted.size(), 2u) << "arcs " << arcs;
        EXPECT_EQ(core.emitted[0].position, Vector3D(0, 0, 1));
        EXPECT_EQ(core.emitted[1].position, Vector3D(10, 4, 1));
    }
}

TEST(CommonOptimizationFilterTest, SmallBumpEndsALineWhenArcsAreOff) {
    const double t = 0.025;
    CollectingCore core(t);
    core.arcPlanes = false;
    for (int i = 0; i <= 40; ++i)
        core.addLine(Vector3D(0.5 * i, i == 20 ? 0.02 * t : 0, 0));
    ASSERT_TRUE(core.finish(true));
    auto ends = core.ends();
    EXPECT_NE(std::find(ends.begin(), ends.end(), Vector3D(10, 0.02 * t, 0)), ends.end());
    EXPECT_EQ(ends.back(), Vector3D(20, 0, 0));
}

TEST(CommonOptimizationFilterTest, MovementTypeChangeDrainsTheWindow) {
    CollectingCore core(0.025);
    for (int i = 0; i <= 10; ++i)
        core.addLine(Vector3D(i, 1, 0), 2);
    for (int i = 11; i <= 20; ++i)
        core.addLine(Vector3D(i, 1, 0), 3);
    ASSERT_TRUE(core.finish(true));
    ASSERT_EQ(core.emitted.size(), 3u);
    EXPECT_EQ(core.emitted[1].position, Vector3D(10, 1, 0));
    EXPECT_EQ(core.emitted[1].movementType, 2);
    EXPECT_EQ(core.emitted[2].position, Vector3D(20, 1, 0));
    EXPECT_EQ(core.emitted[2].movementType, 3);
}

TEST(CommonOptimizationFilterTest, FullWindowStepsBeforeAppending) {
    CollectingCore core(0.025);
    core.capacity = 8;
    for (int i = 0; i < 50; ++i) {
        // A zigzag: nothing reduces.
        core.addLine(Vector3D(i, i % 2, 0));
        EXPECT_LE(core.getCount(), 8u);
    }
    ASSERT_TRUE(core.finish(true));
    EXPECT_EQ(core.emitted.size(), 50u);
}

TEST(CommonOptimizationFilterTest, WithoutReductionEveryRecordIsEmittedSaveMerges) {
    CollectingCore core(0.025);
    core.reducePoints = false;
    core.arcPlanes = false;
    // A zigzag and then a straight stretch whose points merge into one line.
    for (int i = 0; i < 10; ++i)
        core.addLine(Vector3D(i, i % 2, 0));
    for (int i = 1; i <= 5; ++i)
        core.addLine(Vector3D(9 + 0.1 * i, 1, 0));
    ASSERT_TRUE(core.finish(true));
    EXPECT_EQ(core.emitted.size(), 11u);
    EXPECT_EQ(core.emitted.back().position, Vector3D(9.5, 1, 0));
}

TEST(CommonOptimizationFilterTest, RefusalStopsWithFalse) {
    CollectingCore core(0.025);
    core.refuseAt = 2;
    for (int i = 0; i < 6; ++i)
        core.addLine(Vector3D(i, i % 2, 0));
    EXPECT_FALSE(core.finish(true));
    EXPECT_EQ(core.emitted.size(), 2u);
}

TEST(CommonOptimizationFilterTest, RadiusLimitsDecideArcs) {
    // A three-quarter circle of radius 0.04 after a tangent line.
    struct Case {
        double minimumRadius;
        bool arc;
    };
    for (Case c : {Case{0.05, false}, Case{0.03, true}}) {
        CollectingCore core(0.0005);
        core.minimumRadius = c.minimumRadius;
        core.addLine(Vector3D(-1, -0.04, 0));
        core.addLine(Vector3D(0, -0.04, 0));
        for (int i = 1; i <= 27; ++i) {
            double a = -M_PI / 2 + i * M_PI / 18;
            core.addLine(Vector3D(0.04 * std::cos(a), 0.04 * std::sin(a), 0));
        }
        ASSERT_TRUE(core.finish(true));
        bool anyArc = false;
        for (const auto& r : core.emitted)
            if (r.kind == 5 || r.kind == 6) {
                anyArc = true;
                EXPECT_NEAR(r.radius, 0.04, 0.0005);
            }
        EXPECT_EQ(anyArc, c.arc) << "minimum radius " << c.minimumRadius;
    }
}

// The decision skips a plane's search when it proves that no arc can come of
// it; the proof must never hold where the search finds an arc. Short runs of
// every kind near the edges of that proof: arcs with radii at the limits and
// noise on either side of T, zigzags, nearly straight and random runs, far
// from the origin, with small and large T, in all three planes, some cut short
// by a step out of the plane or a long step.
TEST(CommonOptimizationFilterTest, ArcExclusionNeverHidesAnArcTheSearchFinds) {
    std::mt19937 random(144);
    std::uniform_real_distribution<double> unit(0, 1);
    int runs = 0;
    int excluded = 0;
    int arcs = 0;
    auto check = [&](double t, double maximumRadius, const Vector3D& offset, const std::vector<Vector2D>& run,
                     const char* kind) {
        const int plane = runs % 3;
        CollectingCore core(t);
        core.minimumRadius = 5 * t;
        core.maximumRadius = maximumRadius;
        const double w = 10 * t * unit(random);
        for (size_t i = 0; i < run.size(); ++i) {
            // Every seventh run leaves the plane at its third record.
            double drift = runs % 7 == 0 && i == 3 ? 0.02 * t : 0;
            core.addLine(offset + CollectingCore::inPlane(plane, run[i].x, run[i].y, w + drift));
        }
        ++runs;
        bool out = core.arcExcludedIn(plane);
        bool found = core.searchFindsArcIn(plane);
        excluded += out;
        arcs += found;
        EXPECT_FALSE(out && found) << kind << " T " << t << " maximum radius " << maximumRadius << " offset "
                                   << offset.x << " plane " << plane << " run " << runs;
    };
    for (double t : {1e-6, 0.01, 0.5})
        for (double maximumRadius : {20 * t, 1e5 * t, 1e9})
            for (double far : {0.0, 1e3, 1e5}) {
                const Vector3D offset(far, -far, 0.5 * far);
                const double minimumRadius = 5 * t;
                // Arcs of radii at and beside the limits, with radial noise
                // below, at and above T.
                for (double radius : {0.9 * minimumRadius, minimumRadius, 1.1 * minimumRadius, 30 * t,
                                      300 * t, 0.9 * maximumRadius, maximumRadius, 1.1 * maximumRadius})
                    for (double chord : {2 * t, 6 * t, 20 * t})
                        for (double noise : {0.0, 0.5, 0.9, 0.95, 0.99, 1.01, 1.1, 2.0}) {
                            const double step = 2 * std::asin(std::min(1.0, chord / (2 * radius)));
                            const double start = 2 * M_PI * unit(random);
                            const bool alternate = unit(random) < 0.5;
                            // Five points, the fewest an arc takes, or nine.
                            const int n = runs % 2 == 0 ? 5 : 9;
                            std::vector<Vector2D> run;
                            for (int i = 0; i < n; ++i) {
                                // The start on the circle, as the fits hold it.
                                double sign = i == 0      ? 0
                                              : alternate ? (i % 2 == 0 ? 1 : -1)
                                                          : 2 * unit(random) - 1;
                                double r = radius + sign * noise * t;
                                run.emplace_back(r * std::cos(start + i * step),
                                                 r * std::sin(start + i * step));
                            }
                            check(t, maximumRadius, offset, run, "arc");
                        }
                // Zigzags of several amplitudes and steps in a random direction.
                for (double amplitude : {0.5, 1.0, 1.9, 2.0, 2.1, 2.5, 3.0, 4.0, 5.0, 10.0})
                    for (double step : {2.0, 3.0, 5.0, 10.0})
                        for (int phase : {0, 1}) {
                            const double angle = 2 * M_PI * unit(random);
                            const Vector2D along(std::cos(angle), std::sin(angle));
                            const Vector2D across(-along.y, along.x);
                            std::vector<Vector2D> run;
                            for (int i = 0; i < 9; ++i)
                                run.push_back(along * (i * step * t) +
                                              across * (((i + phase) % 2) * amplitude * t));
                            check(t, maximumRadius, offset, run, "zigzag");
                        }
                // Nearly straight runs and random walks.
                for (double jitter : {0.1, 1.0, 3.0})
                    for (int n = 0; n < 8; ++n) {
                        std::vector<Vector2D> straight;
                        std::vector<Vector2D> walk(1);
                        for (int i = 0; i < 9; ++i) {
                            straight.emplace_back(i * 4 * t, (2 * unit(random) - 1) * jitter * t);
                            const double a = 2 * M_PI * unit(random);
                            walk.push_back(walk.back() +
                                           Vector2D(std::cos(a), std::sin(a)) * (jitter * 3 * t));
                        }
                        check(t, maximumRadius, offset, straight, "straight");
                        check(t, maximumRadius, offset, walk, "walk");
                    }
            }
    // Both answers occur, so that the check bites.
    EXPECT_GT(excluded, runs / 20);
    EXPECT_GT(arcs, runs / 20);
}

#include <gtest/gtest.h>

#include <cmath>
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

/*
 * Checks how a region is turned into rings and how those rings are cut. Rings come from
 * pocketRings or adaptiveRings and are judged directly by area and spacing. For the toolpath,
 * clearRegion writes the entry and the cuts into a PathBuilder, and finish hands over the passes,
 * which the tests then walk or search by kind.
 */
#include "standins/xqkernel/cam/AreaClearing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "standins/xqkernel/cam/PathBuilder.h"
#include "standins/xqkernel/cam/tests/LevelTestSupport.h"

namespace xqk::cam {
namespace {

// Area 30 x 10 + 12 x 15 = 480, with an inward corner at (12, 10).
const std::vector<Ring> kLShape = {
    {{0, 0}, {30, 0}, {30, 10}, {12, 10}, {12, 25}, {0, 25}},
};

TEST(AreaClearing, PocketRingsLeaveNoSpotFartherThanHalfTheStepover) {
    for (double stepover : {1.5, 3.7}) {
        SCOPED_TRACE(stepover);
        auto rings = pocketRings(kLShape, stepover, 0.01, true);
        ASSERT_FALSE(rings.empty());
        // From the inside out: the region's edge comes last.
        EXPECT_NEAR(ringArea(rings.back()), ringArea(kLShape[0]), 0.01);
        // The innermost ring must enclose less than 480 / 4 = 120, so rings that stop short of the
        // middle fail.
        EXPECT_LT(std::fabs(ringArea(rings.front())), ringArea(kLShape[0]) / 4);
        double worst = 0;
        // Starting at 0.05 in steps of 0.3 keeps the samples off the L's edges, so isInside is not
        // asked about a point on the border.
        for (double x = 0.05; x < 30; x += 0.3) {
            for (double y = 0.05; y < 25; y += 0.3) {
                if (!isInside(kLShape, {x, y})) {
                    continue;
                }
                double best = distanceToRings(rings, {x, y});
                worst = std::max(worst, best);
            }
        }
        // The slack is twice the 0.01 tolerance: a stepover of 1.5 allows 0.77, and 3.7 allows
        // 1.87.
        EXPECT_LE(worst, stepover / 2 + 0.02);
    }
    // From the outside in the edge comes first.
    auto outsideIn = pocketRings(kLShape, 2, 0.01, false);
    EXPECT_NEAR(ringArea(outsideIn.front()), ringArea(kLShape[0]), 0.01);
    EXPECT_THROW(pocketRings(kLShape, 0, 0.01, true), std::invalid_argument);
    // A stepover that is positive but tiny must be refused as well as zero.
    EXPECT_THROW(pocketRings(kLShape, 1e-5, 0.01, true), std::invalid_argument);
}

TEST(AreaClearing, AdaptiveEngagementStaysWithinTheLoadAfterTheEntry) {
    const double R = 3, load = 1, level = -2;
    std::vector<Ring> region = {{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}};
    auto rings = adaptiveRings(region, load, 0.01);
    ASSERT_GT(rings.size(), 8u);
    EXPECT_NEAR(ringArea(rings.back()), 400, 0.01);

    ClearingParameters p;
    p.stepover = load;
    p.entry = Entry::kHelix;
    p.rampAngleDegrees = 3;
    p.helixMaxDiameter = 4;
    PathBuilder builder(Heights{20, 10, 1, false}, 0);
    clearRegion(builder, p, region, rings, level, 0);
    Toolpath path = builder.finish();

    test::EngagementProbe probe(region, R, 0.1, 14);
    int cuttingPasses = 0, previousKind = -1, helices = 0, retracts = 0;
    double worst = 0;
    test::walk(path, 0.05, [&](const Vector3D& at, int kind) {
        if (kind != previousKind && kind == kCutting) {
            ++cuttingPasses;
        }
        // Updated before the return below, so that changes of kind off the level still separate
        // one cutting run from the next.
        previousKind = kind;
        helices += kind == kHelixRamp;
        if (std::fabs(at.z - level) > 1e-9) {
            return;
        }
        double engagement = probe.cut({at.x, at.y});
        // The probe sees every position on the level, but the first cutting run, which opens up
        // the material, is not held to the load.
        if (kind == kCutting && cuttingPasses > 1) {
            worst = std::max(worst, engagement);
        }
    });
    for (const Pass& pass : path) {
        retracts += pass.kind == kRapid;
    }
    EXPECT_GT(helices, 0);
    EXPECT_EQ(retracts, 2);  // in from above once, out at the end
    EXPECT_LE(worst, load + 0.2);
}

TEST(AreaClearing, EntriesByRampType) {
    std::vector<Ring> region = {{{0, 0}, {20, 0}, {20, 20}, {0, 20}}};
    auto rings = pocketRings(region, 2, 0.01, true);
    struct Case {
        Entry entry;
        double helix;
        double smallest;
        int kind;
    } cases[] = {{Entry::kHelix, 4, 0, kHelixRamp},
                 {Entry::kHelix, 400, 100, kProfileRamp},  // no helix fits: down the ring instead
                 {Entry::kProfileRamp, 0, 0, kProfileRamp},
                 {Entry::kZigZagRamp, 0, 0, kRamp},
                 {Entry::kPlunge, 0, 0, kLeadIn}};
    for (const Case& c : cases) {
        ClearingParameters p;
        p.stepover = 2;
        p.entry = c.entry;
        p.rampAngleDegrees = 5;
        p.helixMaxDiameter = c.helix;
        p.rampMinDiameter = c.smallest;
        PathBuilder builder(Heights{20, 10, 1, false}, 0);
        clearRegion(builder, p, region, rings, -3, 0);
        Toolpath path = builder.finish();
        // Stops the test here if the path is too short, since path[1] and path[2] are read next.
        ASSERT_GE(path.size(), 3u);
        // The approach, then the entry down to the level.
        int kind = path[1].kind == kLeadIn && c.kind != kLeadIn ? path[2].kind : path[1].kind;
        EXPECT_EQ(kind, c.kind);
        double lowest = 1e9;
        for (const Pass& pass : path) {
            for (const Move& m : pass.moves) {
                lowest = std::min(lowest, m.end.z);
            }
        }
        EXPECT_DOUBLE_EQ(lowest, -3);
    }
}

}  // namespace
}  // namespace xqk::cam

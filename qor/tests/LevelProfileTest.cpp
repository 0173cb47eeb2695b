#include <gtest/gtest.h>

#include <cmath>

#include "standins/mastercam/HostControl.h"
#include "qor/mastercam/MasterCam.h"

namespace control = mastercam::control;

namespace {

class LevelProfileTest : public ::testing::Test {
protected:
    control::HostScope host;
};

}  // namespace

TEST_F(LevelProfileTest, SingleLineIsOrientedUpwardAndScaled) {
    control::addLine({0, 2, 0}, {1, 0, 0}, 7);
    control::addLine({5, 5, 0}, {6, 6, 0}, 8);  // another level
    EXPECT_EQ(MasterCam::getLevelProfile(7, 3), (ProfileElementList{{3, 0}, {0, 6}}));
    EXPECT_TRUE(MasterCam::getLevelProfile(9, 1).empty());
}

TEST_F(LevelProfileTest, SegmentsChainFromAnyOrderAndTheCapIsDropped) {
    // A bull-nose outline offset by (10, 5): the bottom drawn first, the rest out
    // of order and partly downward; the top cap ends on the axis.
    control::addLine({10, 5, 0}, {12, 5, 0}, 1);
    control::addLine({13, 8, 0}, {10, 8, 0}, 1);
    control::addLine({13, 8, 0}, {13, 6, 0}, 1);
    control::addArc({12, 6, 0}, 1, 0, -M_PI / 2, 1, 1);  // clockwise from (13, 6) down to (12, 5)
    ProfileElementList profile = MasterCam::getLevelProfile(1, 1);
    ProfileElementList expected = {{0, 0}, {2, 0}, {3, 1, 2, 1}, {3, 3}};
    ASSERT_EQ(profile.size(), expected.size());
    for (size_t i = 0; i < profile.size(); ++i) {
        EXPECT_NEAR(profile[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(profile[i].y, expected[i].y, 1e-12) << i;
        EXPECT_EQ(profile[i].isArc, expected[i].isArc) << i;
    }
    EXPECT_NEAR(profile[2].centerX, 2, 1e-12);
    EXPECT_NEAR(profile[2].centerY, 1, 1e-12);
    EXPECT_TRUE(profile[2].ccw);
}

TEST_F(LevelProfileTest, ShortArcIsAStraightPiece) {
    // Chord 0.0005 on a radius of 10.
    double sweep = 2 * std::asin(0.00025 / 10);
    control::addArc({0, -10, 0}, 10, M_PI / 2, sweep, 1, 2);
    ProfileElementList profile = MasterCam::getLevelProfile(2, 1);
    ASSERT_EQ(profile.size(), 2u);
    EXPECT_FALSE(profile[1].isArc);
}

TEST_F(LevelProfileTest, ClockwiseArcDrawnDownwardTurnsCounterClockwise) {
    // Clockwise from (1, 1) down to (0, 0) about (0, 1): swapped to run upward.
    control::addArc({0, 1, 0}, 1, 0, -M_PI / 2, 1, 3);
    ProfileElementList profile = MasterCam::getLevelProfile(3, 1);
    ASSERT_EQ(profile.size(), 2u);
    EXPECT_TRUE(profile[1].isArc);
    EXPECT_TRUE(profile[1].ccw);
    EXPECT_NEAR(profile[0].x, 0, 1e-12);
    EXPECT_NEAR(profile[1].x, 1, 1e-12);
    EXPECT_NEAR(profile[1].y, 1, 1e-12);
}

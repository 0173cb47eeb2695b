// The underside of each tool shape and the shapes that are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "standins/xqsimulation/CutterProfile.h"

namespace xqs {
namespace {

// Checks CutterProfile against a table of tool shapes: each row builds a profile and compares its
// height at one distance from the axis, and its reach, with values worked out by hand. A second
// test expects the constructor itself to throw for impossible shapes.
struct ProfileCase {
    const char* name;
    ToolShape shape;
    double distance;
    double height;
    double reach;
};

TEST(CutterProfile, HeightsAboveTheTip) {
    const double t10 = std::tan(10 / 57.29577951308232);
    // Shapes list type, radius, corner radius, flute length and taper; omitted ones are left to
    // their defaults. For "ball between", radius 4 at distance 2 gives 4 - sqrt(16 - 4), about
    // 0.536.
    const ProfileCase cases[] = {
        {"flat", {1, 3}, 2.9, 0, 3},
        {"ball centre", {2, 4}, 0, 0, 4},
        {"ball side", {2, 4}, 4, 4, 4},
        {"ball between", {2, 4}, 2, 4 - std::sqrt(12.0), 4},
        {"bull flat part", {3, 5, 1}, 4, 0, 5},
        {"bull corner", {3, 5, 1}, 5, 1, 5},
        {"drill 90 degrees", {4, 2, 0, 0, 90}, 1.5, 1.5, 2},
        {"drill default point", {4, 2}, 2, 2 / std::tan(59 / 57.29577951308232), 2},
        {"tapered side", {12, 1, 0, 20, 10}, 1 + 5 * t10, 5, 1 + 20 * t10},
        {"tapered tip", {12, 1, 0, 20, 10}, 0.9, 0, 1 + 20 * t10},
        {"unknown type is an end mill", {0, 2, 0.5}, 2, 0.5, 2},
    };
    for (const ProfileCase& c : cases) {
        CutterProfile profile(c.shape);
        EXPECT_NEAR(profile.heightAt(c.distance), c.height, 1e-9) << c.name;
        EXPECT_NEAR(profile.getReach(), c.reach, 1e-9) << c.name;
    }
}

TEST(CutterProfile, ShapesThatAreNoTools) {
    // Zero, negative and NaN radii, corner radii above the radius or below zero, and angles at
    // their limits.
    const ToolShape shapes[] = {{1, 0},       {1, -1},           {2, NAN},          {3, 2, 3},
                                {3, 2, -0.1}, {4, 1, 0, 0, 180}, {12, 1, 0, 10, 90}};
    for (const ToolShape& s : shapes)
        EXPECT_THROW(CutterProfile{s}, std::invalid_argument) << s.type << " " << s.radius;
}

}  // namespace
}  // namespace xqs

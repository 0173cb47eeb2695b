#pragma once
// The shape of the bundled sample mould, shared by its generator and the tests
// that check the toolpaths against it. Millimetres; the stock's corner is the
// origin and the part's faces are the height function below, so every
// position (x, y) of the stock has one part height.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace mould {

constexpr double kStockSize[3] = {120, 80, 40};
constexpr double kTop = 35;                          // the flat top face
constexpr double kGridStep = 1.0;                    // spacing of the mesh's points
constexpr double kCavityFloor = 15;                  // the cavity's lowest point
constexpr double kBowlRadius = 30;                   // spherical end and cylindrical sides
constexpr double kCavityAxis[4] = {35, 40, 55, 40};  // the bowl's centre moves along it
constexpr double kRampSlope = 1.5;                   // the planar east wall, from the axis's end
constexpr double kBoss[3] = {92, 52, 9};             // centre and radius
constexpr double kBossTop = 38;
constexpr double kPocket[4] = {76, 10, 104, 24};  // x0, y0, x1, y1
constexpr double kPocketFloor = 29;
constexpr double kZLevelBoundary[4] = {5, 5, 115, 75};  // Z-level's machining boundary
constexpr std::array<std::pair<double, double>, 4> kHoles = {{{8, 8}, {112, 8}, {8, 72}, {112, 72}}};
constexpr double kHoleRadius = 3;
constexpr double kHoleDepth = 20;  // below the top face

constexpr double kClearanceHeight = 42;
constexpr double kRetractHeight = 41;
constexpr double kFinishingStepover = 0.8;
constexpr int32_t kPartTime = 1765000000;
// The seed of the tool system's ids, so that each run writes the same ids.
constexpr uint64_t kToolIdSeed = 20251206;

// Tool slots of the host's tool table.
constexpr int32_t kBall6 = 1;
constexpr int32_t kFlat10 = 2;
constexpr int32_t kFlat6 = 3;

// The cavity's height at (x, y): a ball of kBowlRadius moved along the axis
// and on to the east, where the planar ramp rises out of it.
inline double cavityHeight(double x, double y) {
    const double ax = kCavityAxis[0];
    const double bx = kCavityAxis[2];
    const double cy = kCavityAxis[1];
    const double px = std::clamp(x, ax, 1e9);
    const double d = std::hypot(x - px, y - cy);
    double z =
        d < kBowlRadius ? kCavityFloor + kBowlRadius - std::sqrt(kBowlRadius * kBowlRadius - d * d) : kTop;
    if (x > bx) {
        z = std::max(z, kCavityFloor + (x - bx) * kRampSlope);
    }
    return z;
}

inline double height(double x, double y) {
    for (const auto& [hx, hy] : kHoles) {
        if (std::hypot(x - hx, y - hy) < kHoleRadius) {
            return kTop - kHoleDepth;
        }
    }
    if (x > kPocket[0] && x < kPocket[2] && y > kPocket[1] && y < kPocket[3]) {
        return kPocketFloor;
    }
    if (std::hypot(x - kBoss[0], y - kBoss[1]) < kBoss[2]) {
        return kBossTop;
    }
    return std::min(kTop, cavityHeight(x, y));
}

}  // namespace mould

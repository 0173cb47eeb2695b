#pragma once
// Facing: straight passes over a region at the stepover and angle, the tool
// running past the region's edges by the overlaps, at one Z level.

#include <vector>

#include "standins/xqkernel/cam/Offsetting.h"

namespace xqk::cam {

enum class FacingPattern {
    kOneWay,   // every pass the same way, each its own cut
    kZigZag,   // the passes joined at their ends, back and forth
    kOnePath,  // a single pass through the middle of the region
};

struct FacingParameters {
    double toolRadius = 0;
    double stepover = 0;
    double angleDegrees = 0;  // of the passes against X, counter-clockwise
    FacingPattern pattern = FacingPattern::kZigZag;
    // One-way passes run in the direction that keeps the cut climb milling
    // (else conventional); zig-zag starts that way.
    bool climb = true;
    // How far the tool's edge runs past the region across the passes (beside
    // the first and last) and along them (past their ends).
    double overlapAcross = 0;
    double overlapAlong = 0;
    double tolerance = 0.01;
};

// The cuts of one level at height z over the region (even-odd rings), each a
// run of points from its start. Throws std::invalid_argument for bad parameters.
std::vector<std::vector<Vector3D>> facingCuts(const std::vector<Ring>& region,
                                              const FacingParameters& parameters, double z);

}  // namespace xqk::cam

#pragma once
// The parameters of the 2D contour and 2D pocket strategies from a job.

#include <vector>

#include "standins/xqkernel/cam/Machining2D.h"

namespace xqk {

struct StrategyJob;
struct StrategyParameters;

// The stepover of the 2D strategies: 14, else 18, else the tool radius.
double stepover2D(const StrategyParameters& parameters);
// Levels: with the depth limits (204) from the start depth (9) down to the end
// depth (10), else down to the contours' highest Z from the top of the loaded
// surfaces or, without any, from the retract (62) or clearance (63) height.
// Stepdown 25 (one level at the bottom when not written); stepover as stepover2D; ramp type 49
// (1 and 2 profile, 4 helix, 8 zig-zag, else plunge) at angle 51 with helix
// diameter 55; milling type 1 conventional, else climb; offset direction 21:
// 1 left, else right.
cam::Parameters2D parameters2D(const StrategyJob& job, const std::vector<std::vector<Vector3D>>& contours);
// The machining contours (type 1) and curves (type 0) with arcs as lines.
std::vector<std::vector<Vector3D>> contours2D(const StrategyJob& job);

}  // namespace xqk

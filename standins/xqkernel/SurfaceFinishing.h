#pragma once
// What the finishing strategies that drop the tool along paths share: the
// depth limits, the centre and radii of the radial and spiral layouts, and the
// cuts as passes for the linking.

#include <string>
#include <vector>

#include "standins/xqkernel/cam/SurfacePath.h"

namespace xqk {

namespace cam {
class DropCutter;
struct CentredParameters;
}  // namespace cam

struct StrategyJob;
struct StrategyParameters;

// A part surface and a stepover (18).
void verifySurfaceFinishing(const StrategyJob& job, std::vector<std::string>& problems);

// The depth limits (9, 10 with 204) as the tool's top and bottom.
cam::DropLimits dropLimitsOf(const StrategyParameters& p);

// The layout of radial and spiral finishing. The centre is the first point
// written to 6, else the middle of the part's box; the radii are 184 and 185,
// an outer radius not above the inner one (-1 when not in use) reaching the
// farthest corner of the part's box; the stepover is 18, outward when the part
// is machined from the inside (35); the tolerance and depth limits.
void setCentredLayout(cam::CentredParameters& layout, const StrategyJob& job, const cam::DropCutter& part);

// One cutting pass per run: a move to its first point, then lines.
cam::Toolpath passesOf(const std::vector<std::vector<Vector3D>>& runs);

}  // namespace xqk

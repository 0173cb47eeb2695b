#pragma once
// What the finishing strategies that drop the tool along paths share: the
// depth limits, the centre and radii of the radial and spiral layouts, and the
// cuts as passes for the linking.

#include <vector>

#include "geometry/Vector2D.h"
#include "platform/xqkernel/cam/SurfacePath.h"

namespace xqk {

namespace cam {
class DropCutter;
}

struct StrategyJob;
struct StrategyParameters;

// The depth limits (9, 10 with 204) as the tool's top and bottom.
cam::DropLimits dropLimitsOf(const StrategyParameters& p);

struct CentredLayout {
    Vector2D centre;
    double innerRadius = 0;
    double outerRadius = 0;
};

// The centre is the first point written to 6, else the middle of the part's
// box; the radii are 184 and 185, an outer radius not above the inner one
// (-1 when not in use) reaching the farthest corner of the part's box.
CentredLayout centredLayoutOf(const StrategyJob& job, const cam::DropCutter& part);

// One cutting pass per run: a move to its first point, then lines.
cam::Toolpath passesOf(const std::vector<std::vector<Vector3D>>& runs);

}  // namespace xqk

#pragma once
// The tool dropped onto the part along a path in XY: sampled finely enough
// that the cut between the samples stays within the tolerance, then thinned
// to the points the tolerance needs; and a small pool that computes paths on
// several threads.

#include <functional>
#include <limits>
#include <vector>

#include "geometry/Vector2D.h"
#include "standins/xqkernel/cam/Toolpath.h"

namespace xqk::cam {

class DropCutter;

struct DropLimits {
    // Nothing is cut where the tool would stand above `top`; below `bottom`
    // the tool stays at it (the depth limits).
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();
};

// The runs of the path over which the tool touches the part, within the
// limits; each run is a polyline of tip points in the order of the path.
std::vector<std::vector<Vector3D>> dropAlong(const DropCutter& cutter, const std::vector<Vector2D>& path,
                                             double tolerance, const DropLimits& limits);

}  // namespace xqk::cam

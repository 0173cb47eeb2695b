#pragma once
// Morph finishing: passes that blend from one guide curve to the other. Both
// curves are taken by the share of their length in plan; each pair of points
// at one share is joined by a rung, and the passes are the points at equal
// shares of every rung's length over the part, so the first pass lies on the
// first curve, the last on the second, and neighbours never cross. Over a part
// the rungs and passes are the tool dropped onto it; without one, the rungs
// are the straight lines between the curves.

#include <vector>

#include "geometry/Vector3D.h"
#include "standins/xqkernel/cam/SurfacePath.h"

namespace xqk::cam {

class DropCutter;

struct MorphParameters {
    // The largest distance between neighbouring passes, along the rungs.
    double stepover = 0;
    double tolerance = 0.01;
    DropLimits limits;
};

// The passes from the first curve to the second, each in the first curve's
// direction (the second is turned round when its ends lie the other way),
// as tip points; a pass that leaves the part is split there. Throws
// std::invalid_argument for a stepover or tolerance that is not positive or a
// curve of fewer than two points; answers nothing when stopped.
std::vector<std::vector<std::vector<Vector3D>>> morphPasses(const DropCutter* cutter,
                                                            std::vector<Vector3D> first,
                                                            std::vector<Vector3D> second,
                                                            const MorphParameters& parameters,
                                                            const StopTest& stop = {});

}  // namespace xqk::cam

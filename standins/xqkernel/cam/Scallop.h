#pragma once
// Scallop finishing: passes at a constant 3D stepover over the part. Each pass
// is the offset of the ones before it, measured in space on the surface the
// cutter's centre runs on (the cutter-location surface lifted by the corner
// radius), starting half a stepover in from the edge of the area the cutter
// covers. For a ball the cusp between two neighbours depends only on their
// centres' distance and on how the centre surface bends between them, so
// where it bends concavely the step is shortened to keep the cusp at the
// height a flat surface would have; it is never lengthened. What the offsets
// leave between them (where rings meet at corners, the middle) gets passes
// of its own at the end.

#include <vector>

#include "geometry/Vector2D.h"
#include "standins/xqkernel/cam/SurfacePath.h"

namespace xqk::cam {

class DropCutter;

struct ScallopParameters {
    // Distance in space between the centres of neighbouring passes.
    double stepover = 0;
    double tolerance = 0.01;
    // Radius of the ball the cusp is kept for; 0 keeps the plain stepover
    // (a flat or bull-nose cutter).
    double ballRadius = 0;
    // Height of the cutter's centre above its tip.
    double centreLift = 0;
    // Where the centre may go: inside these rings when any are given.
    std::vector<std::vector<Vector2D>> boundary;
    DropLimits limits;
    // At most this many passes when positive.
    int maxPasses = 0;
};

struct ScallopPass {
    // Tip points, the unmachined side on the left (closed loops run
    // counter-clockwise round what they enclose from outside).
    std::vector<Vector3D> points;
    bool closed = false;
    // 0 for the passes along the edge, then one more for each offset.
    int ring = 0;
};

// The passes from the edge inwards. Throws std::invalid_argument for a
// stepover or tolerance that is not positive; answers nothing when stopped.
std::vector<ScallopPass> scallopPasses(const DropCutter& cutter, const ScallopParameters& parameters,
                                       const StopTest& stop = {});

}  // namespace xqk::cam

#pragma once
// Finishing along paths laid out about a centre or given as curves: radial
// rays, an Archimedean spiral, and curves projected onto the part. Each answers
// its cuts as runs of tip points in machining order along the path.

#include <vector>

#include "geometry/Vector2D.h"
#include "standins/xqkernel/cam/SurfacePath.h"

namespace xqk::cam {

class DropCutter;

// Paths laid out about a centre between two radii.
struct CentredParameters {
    Vector2D centre;
    double innerRadius = 0;
    double outerRadius = 0;
    // Radial: the largest distance between neighbouring rays, at the outer
    // radius; spiral: the distance between neighbouring turns.
    double stepover = 0;
    bool outward = true;
    double tolerance = 0.01;
    DropLimits limits;
};

struct RadialParameters : CentredParameters {
    // The rays sweep from the first angle counter-clockwise to the second
    // (degrees from X); equal angles sweep the whole circle.
    double fromDegrees = 0;
    double toDegrees = 0;
};

struct SpiralParameters : CentredParameters {
    bool counterClockwise = true;
};

// Throw std::invalid_argument for bad parameters; a stop answers no cuts.
std::vector<std::vector<Vector3D>> radialCuts(const DropCutter& cutter, const RadialParameters& parameters,
                                              unsigned threads = 0, const StopTest& stop = {});
std::vector<std::vector<Vector3D>> spiralCuts(const DropCutter& cutter, const SpiralParameters& parameters,
                                              unsigned threads = 0, const StopTest& stop = {});
// Each curve (XY points) dropped onto the part, curve by curve.
std::vector<std::vector<Vector3D>> projectedCuts(const DropCutter& cutter,
                                                 const std::vector<std::vector<Vector2D>>& curves,
                                                 double tolerance, const DropLimits& limits,
                                                 unsigned threads = 0, const StopTest& stop = {});

}  // namespace xqk::cam

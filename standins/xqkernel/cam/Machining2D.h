#pragma once
// 2D contour and 2D pocket: the input contours offset by the tool radius and
// stock, pocket rings inward by the stepover, cut level by level from the top
// depth to the bottom depth, each level entered by a ramp, helix or plunge.

#include <cmath>
#include <vector>

#include "standins/xqkernel/cam/Entering.h"
#include "standins/xqkernel/cam/PathBuilder.h"

namespace xqk::cam {

enum class Side { kLeft, kRight };

struct Parameters2D {
    double toolRadius = 0;
    double stock = 0;
    double tolerance = 0.01;
    double stepover = 0;  // pocket only
    double topZ = 0;      // first level is one stepdown below it
    double bottomZ = 0;
    // Where material may stand when it is above topZ: the first entry of each
    // cut at the first level comes down from it, and no rapid goes below the
    // safe distance over it. Ignored when not above topZ.
    double stockTopZ = -HUGE_VAL;
    double stepdown = 0;  // <= 0: one level at the bottom
    bool climb = true;
    Side side = Side::kRight;  // contour only: the tool's side seen along the contour
    Entry entry = Entry::kPlunge;
    double rampAngleDegrees = 0;  // entries other than the plunge; 0 or >= 90 plunges
    double helixMaxDiameter = 0;
    Heights heights;
};

// Closed contours in XY; a contour repeating its first point at the end is
// taken as closed too. Throws std::invalid_argument for bad parameters.
Toolpath pocket2D(const std::vector<std::vector<Vector3D>>& contours, const Parameters2D& parameters,
                  const StopTest& stop = {});
// Each contour on its own, closed or open, offset to the side.
Toolpath contour2D(const std::vector<std::vector<Vector3D>>& contours, const Parameters2D& parameters,
                   const StopTest& stop = {});

}  // namespace xqk::cam

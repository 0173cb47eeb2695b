#pragma once
// Clearing a planar region at one Z level with closed rings: pocket rings
// inward from the region's edge at the stepover, or adaptive rings grown
// outward from the region's deepest spot so that the tool's engagement stays
// at the stepover; rings linked at the level where the way stays in the
// region, else entered again from the level above.

#include <vector>

#include "standins/xqkernel/cam/Entering.h"
#include "standins/xqkernel/cam/Offsetting.h"

namespace xqk::cam {

class PathBuilder;

struct ClearingParameters {
    double tolerance = 0.01;
    double stepover = 0;
    // Climb: the material on the tool's right (regions' outer rings counter-clockwise).
    bool climb = true;
    // Pocket rings: the innermost ring first, the region's edge last.
    bool fromInside = true;
    Entry entry = Entry::kPlunge;
    double rampAngleDegrees = 0;
    double rampMinDiameter = 0;
    double helixMaxDiameter = 0;
    // Rings whose starts lie this close are linked at the level (never less
    // than twice the stepover) when the way stays in the region.
    double maxStaydown = 0;
};

// Rings of a region (outer rings counter-clockwise, holes clockwise) in cutting
// order, one connected part of the region after the other. Pocket: the edge and
// its inward offsets at the stepover, with a ring round every spot left farther
// than half the stepover from them. Throws std::invalid_argument when the
// stepover is not positive or too small for the region.
std::vector<Ring> pocketRings(const std::vector<Ring>& region, double stepover, double tolerance,
                              bool fromInside);
// Adaptive: the deepest spot of each part grown by the stepover ring by ring,
// cut to the region, until the region's edge is reached; every ring lies at
// most the stepover outside the one before.
std::vector<Ring> adaptiveRings(const std::vector<Ring>& region, double stepover, double tolerance);

// Cuts the rings at height z, entering from zFrom (the level above).
void clearRegion(PathBuilder& builder, const ClearingParameters& parameters, const std::vector<Ring>& region,
                 const std::vector<Ring>& rings, double z, double zFrom);

}  // namespace xqk::cam

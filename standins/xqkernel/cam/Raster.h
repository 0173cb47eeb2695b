#pragma once
// Parallel finishing and parallel roughing: raster lines at the machining angle
// and stepover over the part, on the drop-cutter surface (finishing) or at Z
// levels wherever the surface lies below the level (roughing).

#include <vector>

#include "standins/xqkernel/cam/PathBuilder.h"

namespace xqk::cam {

class DropCutter;

enum class RasterDirection { kForward, kReverse, kZigZag };

// How parallel roughing enters a cut from the level above.
enum class RasterEntry { kPlunge, kRamp };

struct RasterParameters {
    double tolerance = 0.01;
    double stepover = 0;
    double angleDegrees = 0;  // of the lines against X, counter-clockwise
    RasterDirection direction = RasterDirection::kZigZag;
    // Depth limits on the tip: nothing is cut above topZ or below bottomZ.
    bool depthLimits = false;
    double topZ = 0;
    double bottomZ = 0;
    // Closed machining boundaries in XY (even-odd), grown by boundaryOffset
    // (negative shrinks). None: the part's box.
    std::vector<std::vector<Vector3D>> boundaries;
    double boundaryOffset = 0;
    Heights heights;
    // Leads in the vertical plane of a line: a quarter arc of the radius, or
    // else a straight run of the length; a lead that would cut the part is left out.
    double leadInRadius = 0;
    double leadInLength = 0;
    double leadOutRadius = 0;
    double leadOutLength = 0;
    // Cuts whose ends are this close are joined on the surface instead of lifting.
    double maxStaydown = 0;
    // The tool over the stock the toolpath starts from (null: none known).
    // Roughing clears it from its top over its box wherever it stands more
    // than the rest offset above a level; both keep rapids above it.
    const DropCutter* stock = nullptr;
    double restOffset = 0;
    // Roughing only.
    double stepdown = 0;
    RasterEntry entry = RasterEntry::kPlunge;
    double rampAngleDegrees = 0;
};

// Throws std::invalid_argument for bad parameters. A stop test answering true ends the
// computation between lines and answers an empty toolpath.
Toolpath parallelFinishing(const DropCutter& cutter, const RasterParameters& parameters,
                           const StopTest& stop = {});
Toolpath parallelRoughing(const DropCutter& cutter, const RasterParameters& parameters,
                          const StopTest& stop = {});

}  // namespace xqk::cam

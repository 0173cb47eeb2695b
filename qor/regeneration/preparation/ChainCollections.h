#pragma once
// What the chains of an operation give a kernel job, sorted by the chains'
// roles: contours, points, fixed heights and 3D curves.

#include <utility>
#include <vector>

#include "geometry/Boundary2D.h"
#include "geometry/Vector3D.h"

struct ChainCollections {
    std::vector<double> fixedZLevels;
    std::vector<Boundary2D> machiningBoundaries;
    std::vector<Boundary2D> contactBoundaries;
    std::vector<Boundary2D> stockBoundaries;
    std::vector<Vector3D> entryPoints;
    std::vector<Vector3D> predrillPositions;
    std::vector<Vector3D> centerPoints;
    std::vector<Vector3D> synchronizationPoints;
    std::vector<std::pair<Vector3D, Vector3D>> swarfSynchronizationSegments;
    // Drive curves with the end points of their entities, in the same order.
    std::vector<std::vector<Vector3D>> driveCurves;
    std::vector<std::vector<Vector3D>> driveCurveEnds;
    std::vector<std::vector<Vector3D>> topGuideCurves;
    std::vector<std::vector<Vector3D>> bottomGuideCurves;
    std::vector<std::vector<Vector3D>> tiltCurves;
    // Bottom then top guide curve, pair by pair.
    std::vector<std::vector<Vector3D>> guideCurvePairs;
};

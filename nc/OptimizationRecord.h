#pragma once
// One move as the toolpath optimisation sees it; a plain value copied by assignment.

#include <limits>

#include "geometry/Vector3D.h"

struct OptimizationRecord {
    // 0 none; 1, 2 straight move; 3, 4 straight move with a tool direction;
    // 5 arc counter-clockwise about `normal`; 6 arc clockwise about `normal`;
    // 7 arc forwarded as it is; 8 arc forwarded with the normal reversed.
    int kind = 0;
    Vector3D position;
    Vector3D direction;
    Vector3D center;
    Vector3D normal;
    // Must match along a run.
    double attribute = 0;
    int movementType = 0;
    // Made by the arc fitting.
    bool fitted = false;
    double sweep = -std::numeric_limits<double>::infinity();
    double radius = -std::numeric_limits<double>::infinity();

    bool isLinear() const { return kind >= 1 && kind <= 4; }
    bool isArc() const { return kind >= 5 && kind <= 8; }
};

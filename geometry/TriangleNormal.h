#pragma once
// The unit normal of a triangle as the mesh readers and writers compute it: the
// cross product of the edges from the first vertex, in double, scaled to unit
// length. A squared length below 1e-18 (a degenerate triangle) or beyond the
// doubles (an overflow, a normal that is not a number) gives (0, 0, 1).

#include <cfloat>
#include <cmath>

#include "geometry/DoubleLanes.h"
#include "geometry/Math.h"

// (p1 - p0) x (p2 - p0).
inline void triangleCross(const double p0[3], const double p1[3], const double p2[3], double n[3]) {
    double e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    double e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
}

// Scales n to unit length; false, with n made (0, 0, 1), when it has none.
inline bool toUnitNormal(double n[3]) {
    double squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (squared >= Math::getSquaredEpsilon() && squared <= DBL_MAX) {
        double inverse = 1.0 / std::sqrt(squared);
        n[0] *= inverse;
        n[1] *= inverse;
        n[2] *= inverse;
        return true;
    }
    n[0] = 0;
    n[1] = 0;
    n[2] = 1;
    return false;
}

// Two triangles at once, one in each lane of a pair of doubles: the same steps
// lane by lane, so that each lane has the bits the forms above give its
// triangle, while the square root and the division of both run together.
inline void triangleCross(const DoubleLanes p0[3], const DoubleLanes p1[3], const DoubleLanes p2[3],
                          DoubleLanes n[3]) {
    const DoubleLanes e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const DoubleLanes e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
}

// Both outcomes of toUnitNormal computed, and per lane the one it would take.
inline void toUnitNormal(DoubleLanes n[3]) {
    const DoubleLanes squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    const LaneMask usable = (squared >= Math::getSquaredEpsilon()) & (squared <= DBL_MAX);
    const DoubleLanes inverse = 1.0 / laneSquareRoot(squared);
    const DoubleLanes zero = {0, 0};
    const DoubleLanes one = {1, 1};
    n[0] = usable ? n[0] * inverse : zero;
    n[1] = usable ? n[1] * inverse : zero;
    n[2] = usable ? n[2] * inverse : one;
}

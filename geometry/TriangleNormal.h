#pragma once
// The unit normal of a triangle as the mesh readers and writers compute it: the
// cross product of the edges from the first vertex, in double, scaled to unit
// length. A squared length below 1e-18 (a degenerate triangle) or beyond the
// doubles (an overflow, a normal that is not a number) gives (0, 0, 1).

#include <cfloat>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
typedef double TriangleLanes __attribute__((vector_size(16)));
// What comparing two pairs gives: all ones in each lane where it holds.
typedef int64_t TriangleLaneMask __attribute__((vector_size(16)));

inline TriangleLanes laneSquareRoot(TriangleLanes x) {
#if defined(__SSE2__)
    return _mm_sqrt_pd(x);
#else
    return TriangleLanes{std::sqrt(x[0]), std::sqrt(x[1])};
#endif
}

inline void triangleCross(const TriangleLanes p0[3], const TriangleLanes p1[3], const TriangleLanes p2[3],
                          TriangleLanes n[3]) {
    const TriangleLanes e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const TriangleLanes e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
}

// Both outcomes of toUnitNormal computed, and per lane the one it would take.
inline void toUnitNormal(TriangleLanes n[3]) {
    const TriangleLanes squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    const TriangleLaneMask usable = (squared >= Math::getSquaredEpsilon()) & (squared <= DBL_MAX);
    const TriangleLanes inverse = 1.0 / laneSquareRoot(squared);
    const TriangleLanes zero = {0, 0};
    const TriangleLanes one = {1, 1};
    n[0] = usable ? n[0] * inverse : zero;
    n[1] = usable ? n[1] * inverse : zero;
    n[2] = usable ? n[2] * inverse : one;
}

#pragma once
// A straight segment in space from `start` to `end`.

#include "geometry/Vector3D.h"

class Segment3D {
public:
    Vector3D start;
    Vector3D end;

    constexpr Segment3D() = default;
    constexpr Segment3D(const Vector3D& start, const Vector3D& end) : start(start), end(end) {}

    // ((q - start)·d) / (d·d) with d = end - start, unlimited; 0 for a zero-length segment.
    double getParameter(const Vector3D& q) const;
    // The nearest point of the segment.
    Vector3D getClosestPoint(const Vector3D& q) const;
};

#pragma once
// An axis-aligned box in space: the minimum corner, then the maximum corner
// (six doubles). Emptiness is the caller's business (for example minima at +infinity
// and maxima at -infinity).

#include "geometry/Vector3D.h"

class Matrix4x4;

class BoundingBox3D {
public:
    Vector3D minimum;
    Vector3D maximum;

    constexpr BoundingBox3D() = default;
    // A box holding one point: both corners at that point.
    explicit constexpr BoundingBox3D(const Vector3D& point) : minimum(point), maximum(point) {}
    // The box of two points: their componentwise minimum and maximum.
    BoundingBox3D(const Vector3D& a, const Vector3D& b);

    // Widens this box, coordinate by coordinate, to hold the point or the other box.
    void extend(const Vector3D& point);
    void extend(const BoundingBox3D& other);
    // The union of this box and the other one.
    BoundingBox3D unite(const BoundingBox3D& other) const;

    // The extent along each axis: maximum - minimum.
    constexpr Vector3D getSize() const { return maximum - minimum; }

    // A copy in which every coordinate strictly between -1e-9 and 1e-9 is exactly 0.
    BoundingBox3D getNiceBoundingBox() const;
};

// The axis-aligned box of the eight corners of `box` moved by the affine part of
// `transform` (rows 0 to 2: rotation and translation; the bottom row is not read).
BoundingBox3D transformBoundingBox(const BoundingBox3D& box, const Matrix4x4& transform);

static_assert(sizeof(BoundingBox3D) == 6 * sizeof(double), "BoundingBox3D is six doubles");

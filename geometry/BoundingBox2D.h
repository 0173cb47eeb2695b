#pragma once
// An axis-aligned rectangle: the minimum corner, then the maximum corner.
// Nothing enforces minimum <= maximum.

#include <string>

#include "geometry/Vector2D.h"

class BoundingBox2D {
public:
    Vector2D minimum;
    Vector2D maximum;

    constexpr BoundingBox2D() = default;
    // The corners are kept in argument order, not sorted.
    constexpr BoundingBox2D(const Vector2D& minimum, const Vector2D& maximum)
        : minimum(minimum), maximum(maximum) {}

    // Maps the box onto [-1, 1] x [-1, 1] and back; the box must have a positive size.
    Vector2D toUnitSquare(const Vector2D& p) const;
    Vector2D fromUnitSquare(const Vector2D& q) const;

    double getHeight() const { return maximum.y - minimum.y; }
    Vector2D getSize() const { return maximum - minimum; }
    // 0 (min x, min y), 1 (max x, min y), 2 (max x, max y), 3 (min x, max y); others give 0.
    Vector2D getCorner(int index) const;

    // Grows the box to hold the point; the box must already hold a point.
    void include(const Vector2D& p);
    void include(const BoundingBox2D& box);

    // "((min x, min y)->(max x, max y))".
    std::u16string toString() const;
};

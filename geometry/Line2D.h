#pragma once
// A directed line in the plane; as a segment it runs from `origin` (parameter 0)
// to origin + direction (parameter 1). The direction may have any length.

#include "geometry/Vector2D.h"

struct LineIntersection {
    Vector2D point;
    bool valid = false;
};

struct LineParameter {
    double parameter = 0;
    bool valid = false;
};

class Line2D {
public:
    Vector2D origin;
    Vector2D direction;

    constexpr Line2D() = default;
    constexpr Line2D(const Vector2D& origin, const Vector2D& direction)
        : origin(origin), direction(direction) {}
    // The line from p through q (direction q - p).
    static constexpr Line2D through(const Vector2D& p, const Vector2D& q) { return Line2D(p, q - p); }

    constexpr Vector2D getEndPoint() const { return origin + direction; }
    Vector2D getUnitDirection() const { return direction.normalize(); }

    // (P - origin)·direction / |direction|², or 0 for a degenerate direction.
    double getParameter(const Vector2D& p) const;
    // The closest point of the infinite line.
    Vector2D getClosestPoint(const Vector2D& p) const;
    // y of the line at x (a vertical line divides by zero).
    double getYAt(double x) const;
    // Distance to the infinite line; to the origin when the direction is degenerate.
    double getDistance(const Vector2D& p) const;
    double getSquaredDistance(const Vector2D& p) const;
    // Squared distance to the segment.
    double getSquaredSegmentDistance(const Vector2D& p) const;

    // The crossing point of the two infinite lines; invalid when they are parallel.
    LineIntersection intersect(const Line2D& other) const;
    // The parameter of the crossing point on this line.
    LineParameter intersectParameter(const Line2D& other) const;
    // Whether this unbounded line crosses the segment.
    bool crossesSegment(const Line2D& segment) const;
    // Whether the two segments intersect (touching ends count).
    bool segmentsIntersect(const Line2D& other) const;
    bool segmentsDoNotIntersect(const Line2D& other) const { return !segmentsIntersect(other); }
};

// The angle of point p about the directed line from a to b, by kind:
// 0 counter-clockwise in [0, 2pi), 1 clockwise in [0, 2pi), 2 counter-clockwise in
// (0, 2pi], 3 clockwise in (0, 2pi], 4 unsigned in [0, pi]; any other kind 0.
double getLineCoordinates(const Vector2D& a, const Vector2D& b, const Vector2D& p, int kind);

#pragma once
// Circles in the plane with their constructions and intersections. A circle
// (0, 0, 0) means that no circle exists.

#include <cstdint>
#include <string>
#include <utility>

#include "geometry/Line2D.h"
#include "geometry/Vector2D.h"

class Circle2D {
public:
    double x = 0;
    double y = 0;
    double radius = 0;

    constexpr Circle2D() = default;
    constexpr Circle2D(double x, double y, double radius) : x(x), y(y), radius(radius) {}
    constexpr Circle2D(const Vector2D& center, double radius) : x(center.x), y(center.y), radius(radius) {}
    // The circle about `center` through `point`.
    Circle2D(const Vector2D& center, const Vector2D& point);

    constexpr Vector2D getCenter() const { return Vector2D(x, y); }

    // "((x, y), radius)".
    std::u16string toString() const;
};

// Up to two points; points not found are (0, 0).
struct CircleIntersection {
    int32_t count = 0;
    Vector2D first;
    Vector2D second;
};

// No circle when the points are collinear (determinant within 1e-9 of 0).
Circle2D circleThroughThreePoints(const Vector2D& p1, const Vector2D& p2, const Vector2D& p3);
// The circle of the radius through both points, centred left of p1 -> p2 (right when `right`).
Circle2D circleThroughTwoPoints(const Vector2D& p1, const Vector2D& p2, double radius, bool right);
// The circle through p1 and p2 whose tangent at p1 is `direction`.
Circle2D circleTangentAtStart(const Vector2D& p1, const Vector2D& p2, const Vector2D& direction);
// The circle of the radius tangent to the lines corner -> a and corner -> b.
Circle2D filletCircle(double radius, const Vector2D& corner, const Vector2D& a, const Vector2D& b);
// v plus w scaled to the length of v; see the definition for parallel vectors.
Vector2D bisector(const Vector2D& v, const Vector2D& w);

// A tangent line gives two equal points.
CircleIntersection intersectCircleLine(const Circle2D& circle, const Line2D& line);
CircleIntersection intersectCircles(const Circle2D& c1, const Circle2D& c2);
// Points at the centre's distance along the two tangent directions from p, the
// counter-clockwise one first; both p when p lies inside the circle.
std::pair<Vector2D, Vector2D> tangentPoints(const Circle2D& circle, const Vector2D& p);

#pragma once
// Contours the contour tests build from.

#include <vector>

#include "geometry/Boundary2D.h"

namespace contourtest {

// A closed polygon of lines through the points in order.
inline Boundary2D polygon(const std::vector<Vector2D>& points, double depth = 0) {
    Boundary2D contour(depth);
    for (size_t i = 0; i < points.size(); ++i)
        contour.add(Boundary2D::getLine(points[i], points[(i + 1) % points.size()]));
    return contour;
}

// An axis-aligned square from (x, y) with side `size`, counter-clockwise or clockwise.
inline Boundary2D square(double x, double y, double size, bool ccw) {
    std::vector<Vector2D> points = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    if (!ccw)
        points = {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}};
    return polygon(points);
}

// A circle of radius r about c made of two semicircles starting at c + (r, 0).
inline Boundary2D circle(const Vector2D& c, double r, bool clockwise) {
    Boundary2D contour;
    Vector2D right = c + Vector2D(r, 0);
    Vector2D left = c - Vector2D(r, 0);
    contour.add(Boundary2D::getArc(right, left, c, clockwise));
    contour.add(Boundary2D::getArc(left, right, c, clockwise));
    return contour;
}

inline bool sameEntities(const Boundary2D& a, const Boundary2D& b) {
    if (a.getNumberOfEntities() != b.getNumberOfEntities())
        return false;
    for (unsigned i = 0; i < a.getNumberOfEntities(); ++i) {
        const Boundary2D::Entity& x = a.entities[i];
        const Boundary2D::Entity& y = b.entities[i];
        if (x.type != y.type || x.flag != y.flag || x.start != y.start || x.end != y.end ||
            x.center != y.center || x.clockwise != y.clockwise) {
            return false;
        }
    }
    return true;
}

}  // namespace contourtest

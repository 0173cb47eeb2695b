/*
 * Projects a point onto a segment's line as a parameter, which the closest point clamps to 0..1 to
 * blend the ends.
 */
#include "geometry/Segment3D.h"

#include <algorithm>

double Segment3D::getParameter(const Vector3D& q) const {
    Vector3D d = end - start;
    double length = d.dot(d);
    if (length > 0)
        return (q - start).dot(d) / length;
    return 0;
}

Vector3D Segment3D::getClosestPoint(const Vector3D& q) const {
    double s = std::clamp(getParameter(q), 0.0, 1.0);
    return start * (1 - s) + end * s;
}

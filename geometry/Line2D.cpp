/*
 * Answers distance, projection and intersection questions for a line held as an origin and a
 * direction. A point on it is origin + t * direction, with t from 0 to 1 covering the segment, so
 * the same object serves as line or segment. The intersection tests find the crossing of the
 * infinite lines first and then check its parameter on whichever side counts as a segment.
 * Directions of nearly no length are treated as the origin point in the projections and distances.
 */
#include "geometry/Line2D.h"

#include <cmath>

#include "geometry/Math.h"

double Line2D::getParameter(const Vector2D& p) const {
    double squared = direction.squaredLength();
    // Dividing by the squared length makes t relative to the direction's own length: direction
    // (4,0) from (0,0) and point (2,3) give 8 / 16 = 0.5.
    if (squared > Math::getSquaredEpsilon())
        return (p - origin).dot(direction) / squared;
    return 0;
}

Vector2D Line2D::getClosestPoint(const Vector2D& p) const { return origin + direction * getParameter(p); }

double Line2D::getYAt(double x) const {
    Vector2D u = getUnitDirection();
    return origin.y + (x - origin.x) * (u.y / u.x);
}

double Line2D::getDistance(const Vector2D& p) const {
    double squared = direction.squaredLength();
    if (squared < Math::getSquaredEpsilon())
        return (p - origin).length();
    // The cross product is the direction's length times the perpendicular distance. Direction
    // (3,4) from (0,0) and point (5,0) give 20 / 5 = 4.
    return std::fabs(direction.cross(origin - p)) / std::sqrt(squared);
}

double Line2D::getSquaredDistance(const Vector2D& p) const {
    double squared = direction.squaredLength();
    if (squared < Math::getSquaredEpsilon())
        return (p - origin).squaredLength();
    double c = direction.cross(origin - p);
    return c * c / squared;
}

double Line2D::getSquaredSegmentDistance(const Vector2D& p) const {
    double t = 0;
    if (direction.squaredLength() > Math::getSquaredEpsilon()) {
        t = getParameter(p);
        // Clamping picks the nearer end for points beyond the segment. From (0,0) with direction
        // (4,0), point (7,4) has t = 1.75, cut to 1, and the result is 9 + 16 = 25.
        if (t < 0)
            t = 0;
        if (t > 1)
            t = 1;
    }
    return (origin + direction * t - p).squaredLength();
}

LineIntersection Line2D::intersect(const Line2D& other) const {
    const Vector2D& d1 = direction;
    const Vector2D& d2 = other.direction;
    double c = d1.cross(d2);
    LineIntersection result;
    // Parallel lines, coincident ones included, have no single crossing. The cross product also
    // scales with both lengths, so very short directions can end up here too.
    if (Math::isZero(c))
        return result;
    // A line's points all have the same cross product with its direction; c1 and c2 are these
    // constants, and the next step solves for the point that meets both.
    double c1 = origin.cross(d1);
    double c2 = other.origin.cross(d2);
    result.point = Vector2D((d1.x * c2 - d2.x * c1) / c, (d1.y * c2 - d2.y * c1) / c);
    result.valid = true;
    return result;
}

LineParameter Line2D::intersectParameter(const Line2D& other) const {
    LineIntersection crossing = intersect(other);
    LineParameter result;
    if (!crossing.valid)
        return result;
    result.parameter = getParameter(crossing.point);
    result.valid = true;
    return result;
}

bool Line2D::crossesSegment(const Line2D& segment) const {
    LineIntersection crossing = intersect(segment);
    if (!crossing.valid)
        return false;
    if (segment.direction.squaredLength() <= Math::getSquaredEpsilon())
        return true;
    // Only the segment's parameter is tested, because this line counts as infinite.
    return Math::isInRange(0, 1, segment.getParameter(crossing.point));
}

bool Line2D::segmentsIntersect(const Line2D& other) const {
    LineIntersection crossing = intersect(other);
    if (!crossing.valid)
        return false;
    // Segment (0,0) to (4,0) and a vertical one at x = 6 cross at parameter 1.5 of the first, so
    // they do not meet.
    if (direction.squaredLength() > Math::getSquaredEpsilon() &&
        !Math::isInRange(0, 1, getParameter(crossing.point)))
        return false;
    if (other.direction.squaredLength() > Math::getSquaredEpsilon() &&
        !Math::isInRange(0, 1, other.getParameter(crossing.point))) {
        return false;
    }
    return true;
}

double getLineCoordinates(const Vector2D& a, const Vector2D& b, const Vector2D& p, int kind) {
    Vector2D u = (b - a).normalize();
    Vector2D d = p - a;
    double along = d.dot(u);
    double left = u.cross(d);
    // Odd kinds measure clockwise by mirroring the side. With a = (0,0), b = (1,0), p = (0,-1),
    // kind 0 gives three quarters of a turn and kind 1 a quarter.
    double side = (kind == 1 || kind == 3) ? -left : left;
    double angle = std::atan2(side, along);
    switch (kind) {
        case 0:
        case 1:
            // Range from 0 to below a full turn; a tiny negative angle is rounding and becomes 0,
            // not almost a full turn.
            if (angle < 0)
                angle = angle < -Math::getEpsilon() ? angle + Math::getTwoPi() : 0.0;
            return angle;
        case 2:
        case 3:
            // Here straight ahead counts as a full turn instead of 0, and so does a tiny positive
            // angle.
            if (angle < Math::getEpsilon())
                angle = angle <= 0 ? angle + Math::getTwoPi() : Math::getTwoPi();
            return angle;
        case 4:
            // The unsigned angle, 0 to half a turn, the same on both sides.
            return std::fabs(angle);
        default:
            return 0;
    }
}

/*
 * Derives circles from points, tangents and corners, and finds where circles meet lines or each
 * other. Checks ahead of the divisions and square roots answer input without a solution by a zero
 * radius, a zero count or the given point, so callers test for that first. filletCircle takes its
 * direction from bisector; the other functions do not call each other, and none keeps state.
 */
#include "geometry/Circle2D.h"

#include <cmath>

#include "base/TextConversion.h"
#include "geometry/Math.h"

Circle2D::Circle2D(const Vector2D& center, const Vector2D& point)
    : x(center.x), y(center.y), radius((point - center).length()) {}

std::u16string Circle2D::toString() const {
    return u"(" + getCenter().toString() + u", " + toTextG(radius) + u")";
}

Circle2D circleThroughThreePoints(const Vector2D& p1, const Vector2D& p2, const Vector2D& p3) {
    double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
    // Twice the signed area of the triangle; near 0 the points are collinear and the divisions
    // below have no use. For (1, 0), (0, 1), (-1, 0) it is 2, and the circle comes out as centre
    // (0, 0), radius 1.
    double d = x1 * (y2 - y3) - x2 * (y1 - y3) + x3 * (y1 - y2);
    if (Math::isZero(d))
        return Circle2D();
    double m1 = x1 * x1 + y1 * y1;
    double m2 = x2 * x2 + y2 * y2;
    double m3 = x3 * x3 + y3 * y3;
    double cx = ((y2 - y3) * m1 - (y1 - y3) * m2 + (y1 - y2) * m3) / (2 * d);
    double cy = -((x2 - x3) * m1 - (x1 - x3) * m2 + (x1 - x2) * m3) / (2 * d);
    double r =
        std::sqrt(((y3 * x2 - x3 * y2) * m1 - (y3 * x1 - y1 * x3) * m2 + (x1 * y2 - y1 * x2) * m3) / d +
                  cx * cx + cy * cy);
    return Circle2D(cx, cy, r);
}

Circle2D circleThroughTwoPoints(const Vector2D& p1, const Vector2D& p2, double radius, bool right) {
    Vector2D d = p2 - p1;
    double h = d.length() / 2;
    // The chord must fit into the diameter. For (0, 0), (6, 0) and radius 5, h is 3 and the centre
    // lies 4 off the middle: (3, 4), or (3, -4) when right.
    if (radius * radius < h * h)
        return Circle2D();
    Vector2D n = Vector2D(-d.y, d.x).normalize();
    if (right)
        n = -n;
    Vector2D middle = (p1 + p2) * 0.5;
    return Circle2D(middle + n * std::sqrt(radius * radius - h * h), radius);
}

Circle2D circleTangentAtStart(const Vector2D& p1, const Vector2D& p2, const Vector2D& direction) {
    Vector2D chord = p2 - p1;
    // A direction along the chord would make the two lines below parallel, leaving no centre.
    if (Math::isZero(direction.cross(chord)))
        return Circle2D();
    // The perpendicular bisector of the chord against the normal line at p1.
    Line2D bisectorLine((p1 + p2) * 0.5, chord.perpendicularLeft());
    Line2D normalLine(p1, direction.perpendicularLeft());
    LineIntersection center = bisectorLine.intersect(normalLine);
    if (!center.valid)
        return Circle2D();
    return Circle2D(center.point, (p1 - center.point).length());
}

Vector2D bisector(const Vector2D& v, const Vector2D& w) {
    double ww = w.squaredLength();
    if (ww < Math::getEpsilon())
        return Vector2D();
    // With w scaled to v's length the sum halves the angle: (2, 0) and (0, 1) give (2, 2).
    if (Math::isNonZero(w.cross(v)))
        return v + w * std::sqrt(v.squaredLength() / ww);
    if (v.dot(w) > 0)
        return v;
    // Opposite vectors would cancel to zero in the sum; a perpendicular still halves the straight
    // angle.
    return v.perpendicularLeft();
}

Circle2D filletCircle(double radius, const Vector2D& corner, const Vector2D& a, const Vector2D& b) {
    Vector2D ua = (a - corner).normalize();
    Vector2D ub = (b - corner).normalize();
    Vector2D w = bisector(ua, ub).normalize();
    // The squared cosine of half the corner angle, so the centre lies radius / sine from the
    // corner. A right angle and radius 1 give k = 0.5 and a distance of about 1.414. Legs in one
    // direction have sine 0 and no such distance.
    double k = w.dot(ub) * w.dot(ub);
    if (1 - k <= 0)
        return Circle2D(corner.x, corner.y, 0);
    return Circle2D(corner + w * (radius / std::sqrt(1 - k)), radius);
}

CircleIntersection intersectCircleLine(const Circle2D& circle, const Line2D& line) {
    CircleIntersection result;
    const Vector2D& d = line.direction;
    double dd = d.squaredLength();
    if (dd < Math::getSquaredEpsilon())
        return result;
    Vector2D pc = line.origin - circle.getCenter();
    double b = 2 * pc.dot(d);
    // Discriminant of the quadratic in t for origin + d * t lying on the circle. t is not limited,
    // so the line runs endlessly both ways, and t1 <= t2 puts first ahead of second along the
    // direction.
    double disc = b * b - 4 * dd * (pc.squaredLength() - circle.radius * circle.radius);
    if (disc < 0)
        return result;
    double root = std::sqrt(disc);
    double t1 = (-b - root) / (2 * dd);
    double t2 = (root - b) / (2 * dd);
    result.count = 2;
    result.first = line.origin + d * t1;
    result.second = line.origin + d * t2;
    return result;
}

CircleIntersection intersectCircles(const Circle2D& c1, const Circle2D& c2) {
    CircleIntersection result;
    Vector2D delta = c2.getCenter() - c1.getCenter();
    double dd = delta.squaredLength();
    if (dd <= 1e-32)
        return result;
    double d = std::sqrt(dd);
    if (d > c1.radius + c2.radius)
        return result;
    // Distance from c1's centre to the common chord: radii 5 and 5 at distance 6 give a = 3 and
    // half a chord of 4.
    double a = (dd - c2.radius * c2.radius + c1.radius * c1.radius) / (2 * d);
    double hh = c1.radius * c1.radius - a * a;
    Vector2D u = delta / d;
    Vector2D base = c1.getCenter() + u * a;
    if (hh < 1e-32) {
        result.count = 1;
        result.first = base;
        result.second = base;
        return result;
    }
    Vector2D offset = Vector2D(-u.y, u.x) * std::sqrt(hh);
    result.count = 2;
    result.first = base + offset;
    result.second = base - offset;
    return result;
}

std::pair<Vector2D, Vector2D> tangentPoints(const Circle2D& circle, const Vector2D& p) {
    Vector2D toCenter = circle.getCenter() - p;
    double f = toCenter.length();
    if (f < circle.radius)
        return {p, p};
    double alpha = std::atan2(toCenter.y, toCenter.x);
    // The angle between the line to the centre and either tangent; the check above keeps the ratio
    // from exceeding 1, the limit of asin.
    double beta = std::asin(circle.radius / f);
    return {p + Vector2D::fromAngle(alpha + beta) * f, p + Vector2D::fromAngle(alpha - beta) * f};
}

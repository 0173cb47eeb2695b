/*
 * Gives plane vectors their trigonometric, tolerance-guarded and text operations, with angles in
 * radians throughout.
 */
#include "geometry/Vector2D.h"

#include <cmath>
#include <ostream>

#include "base/TextConversion.h"
#include "geometry/Math.h"

double getDirectedAngle(const Vector2D& from, const Vector2D& to, bool ccw) {
    // atan2 gives the signed counter-clockwise turn in [-pi, pi], and neither vector needs unit
    // length. From (1, 0) to (0, 1) it is pi/2; clockwise the sign flips and 2pi is added, giving
    // 3pi/2.
    double a = std::atan2(from.cross(to), from.dot(to));
    if (!ccw)
        a = -a;
    if (a < -Math::getEpsilon())
        a += Math::getTwoPi();
    else if (a < 0)
        a = 0;
    return a;
}

void PrintTo(const Vector2D& v, std::ostream* out) {
    std::streamsize precision = out->precision(17);
    *out << '(' << v.x << ", " << v.y << ')';
    out->precision(precision);
}

Vector2D Vector2D::fromAngle(double a) { return Vector2D(std::cos(a), std::sin(a)); }

Vector2D Vector2D::fromPolar(double r, double a) { return Vector2D(r * std::cos(a), r * std::sin(a)); }

Vector2D Vector2D::normalizedForContour() const {
    double squared = squaredLength();
    // The tolerance applies to the squared length, so vectors shorter than about 3.2e-5 become (0,
    // 0), far sooner than in normalize().
    if (squared >= Math::getEpsilon()) {
        double l = std::sqrt(squared);
        return Vector2D(x / l, y / l);
    }
    return Vector2D();
}

double Vector2D::angle() const { return std::atan2(y, x); }

Vector2D Vector2D::rotated(double a) const {
    double c = std::cos(a);
    double s = std::sin(a);
    return Vector2D(x * c - y * s, y * c + x * s);
}

Vector2D Vector2D::rotationPair(double a) { return Vector2D(std::cos(a), -std::sin(a)); }

std::u16string Vector2D::toString() const { return u"(" + toTextG(x) + u", " + toTextG(y) + u")"; }

unsigned getTopmostPoint(const Vector2D* points, unsigned count) {
    unsigned best = 0;
    for (unsigned i = 1; i < count; ++i) {
        // The strict comparison keeps the first of equal points.
        if (points[i].y > points[best].y)
            best = i;
    }
    return best;
}

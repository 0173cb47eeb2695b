#include "geometry/Arc3D.h"

#include <algorithm>
#include <cmath>

#include "geometry/Angle.h"
#include "geometry/Math.h"
#include "geometry/Matrix3x3.h"

namespace {
constexpr double TWO_PI = 6.283185307179586;

double& coordinate(Vector3D& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }
double coordinate(const Vector3D& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }
}  // namespace

void Arc3D::flip() {
    advance = -advance;
    perpendicular = -perpendicular;
}

Arc3D::Arc3D(const Vector3D& c, const Vector3D& start, const Vector3D& end, const Vector3D& normal,
             int kind) {
    double a = (end - start).dot(normal);
    advance = a;
    advanceVector = normal * a;
    center = c - normal * (c - start).dot(normal);
    Vector3D radial = start - center;
    startRadius = radial.getLength();
    Vector3D e = end - advanceVector - center;
    endRadius = e.getLength();
    // A start point on the centre has no direction: the arc degenerates to a zero
    // sweep, directed at the end point so that its point at t = 1 is the end point.
    bool degenerate = radial.getSquaredLength() < 1e-18;
    if (!degenerate) {
        startDirection = radial * (1 / startRadius);
    } else if (e.getSquaredLength() >= 1e-18) {
        startDirection = e * (1 / endRadius);
    } else {
        startDirection = Matrix3x3::fromNormal(normal).getXAxis();
    }
    perpendicular = normal.cross(startDirection);

    auto phi = [&] { return std::atan2(e.dot(perpendicular), e.dot(startDirection)); };
    auto arcSweep = [&] {
        double p = phi();
        sweep = p;
        if (p < 0)
            sweep = p < -1e-9 ? p + TWO_PI : 0.0;
    };
    auto arcOrCircleSweep = [&] {
        double p = phi();
        if (p >= 1e-9) {
            sweep = p;
        } else if (p > 0) {
            sweep = TWO_PI;
        } else {
            sweep = p + TWO_PI;
        }
    };
    switch (kind) {
        case CIRCLE_CCW:
            sweep = TWO_PI;
            break;
        case CIRCLE_CW:
            flip();
            sweep = TWO_PI;
            break;
        case ARC_CCW:
            arcSweep();
            break;
        case ARC_CW:
            flip();
            arcSweep();
            break;
        case ARC_OR_CIRCLE_CCW:
            arcOrCircleSweep();
            break;
        case ARC_OR_CIRCLE_CW:
            flip();
            arcOrCircleSweep();
            break;
        case SHORTEST_ARC: {
            double p = phi();
            sweep = std::fabs(p);
            if (p < 0)
                flip();
            break;
        }
        default:
            break;
    }
    if (degenerate)
        sweep = 0;
}

double Arc3D::getLength() const {
    if (sweep <= 1e-9)
        return 0;
    double rise = advance / sweep;
    return std::sqrt(rise * rise + endRadius * endRadius) * sweep;
}

double Arc3D::getSquaredLength() const {
    if (sweep <= 1e-9)
        return 0;
    double rise = advance / sweep;
    return (rise * rise + endRadius * endRadius) * sweep * sweep;
}

Vector3D Arc3D::getPoint(double t) const {
    double r = (1 - t) * startRadius + t * endRadius;
    double angle = t * sweep;
    return center + (startDirection * std::cos(angle) + perpendicular * std::sin(angle)) * r +
           advanceVector * t;
}

void Arc3D::extendBoundingBox(BoundingBox3D& box) const {
    box.extend(center + startDirection * startRadius);
    box.extend(center + (startDirection * std::cos(sweep) + perpendicular * std::sin(sweep)) * endRadius +
               advanceVector);

    double radius = std::max(startRadius, endRadius);
    bool full = sweep >= TWO_PI - 1e-9;
    double step = std::max(std::min(sweep, Math::getHalfPi() - 1e-9), 1e-9);
    Vector3D m = startDirection.cross(perpendicular);

    // The in-plane coordinates (u, v) of an axis-parallel plane, as indices.
    int u;
    int v;
    if (Math::isZero(m.x) && Math::isZero(m.y)) {
        u = 0;
        v = 1;
    } else if (Math::isZero(m.x) && Math::isZero(m.z)) {
        u = 0;
        v = 2;
    } else if (Math::isZero(m.y) && Math::isZero(m.z)) {
        u = 1;
        v = 2;
    } else {
        // A general plane: the extremes of each coordinate of the circle that the sweep reaches.
        for (int k = 0; k < 3; ++k) {
            double first = std::atan2(coordinate(perpendicular, k), coordinate(startDirection, k));
            for (double angle : {normalizeAngle(first), normalizeAngle(first + Math::getPi())}) {
                if (angle < sweep) {
                    Vector3D p =
                        center +
                        (startDirection * std::cos(angle) + perpendicular * std::sin(angle)) * radius;
                    box.extend(p);
                    box.extend(p + advanceVector);
                }
            }
        }
        return;
    }

    bool quadrant[4] = {full, full, full, full};
    if (!full && sweep >= 0) {
        for (int k = 0; k * step <= sweep; ++k) {
            double phi = k * step;
            Vector3D d = startDirection * std::cos(phi) + perpendicular * std::sin(phi);
            double du = coordinate(d, u);
            double dv = coordinate(d, v);
            if (dv >= 0) {
                quadrant[du >= 0 ? 0 : 1] = true;
            } else {
                quadrant[du <= 0 ? 2 : 3] = true;
            }
        }
    }
    auto along = [&](int axis, double sign) {
        Vector3D p = center;
        coordinate(p, axis) += sign * radius;
        box.extend(p);
    };
    if (quadrant[0] && quadrant[1])
        along(v, 1);
    if (quadrant[1] && quadrant[2])
        along(u, -1);
    if (quadrant[2] && quadrant[3])
        along(v, -1);
    if (quadrant[3] && quadrant[0])
        along(u, 1);
}

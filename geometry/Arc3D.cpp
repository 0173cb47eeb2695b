/*
 * Reduces an arc, helix or spiral to a frame of centre, two directions, two radii, advance and
 * sweep, and derives points, tangent, length, chord count and bounding box from it. The
 * constructors settle the direction of travel by choosing the effective normal, so the other
 * methods need no clockwise case and rely on a sweep that is not negative. Angles are measured
 * from startDirection towards perpendicular.
 */
#include "geometry/Arc3D.h"

#include <algorithm>
#include <cmath>

#include "geometry/Angle.h"
#include "geometry/Math.h"
#include "geometry/Matrix3x3.h"

namespace {

double coordinate(const Vector3D& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }
}  // namespace

// Reverses the direction of turning. advanceVector stays, being a displacement in space; only its
// signed length along the now negated normal changes.
void Arc3D::flip() {
    advance = -advance;
    perpendicular = -perpendicular;
}

Arc3D::Arc3D(const Vector3D& c, const Vector3D& start, const Vector3D& end, const Vector3D& normal,
             int kind) {
    double a = (end - start).dot(normal);
    advance = a;
    advanceVector = normal * a;
    // Drops the centre into the start plane: c = (0, 0, 5), start = (1, 0, 0) and normal z give
    // (0, 0, 0).
    center = c - normal * (c - start).dot(normal);
    Vector3D radial = start - center;
    startRadius = radial.getLength();
    // The end point moved back into the start plane, as seen from the centre; without this the
    // rise of a helix would count towards endRadius.
    Vector3D e = end - advanceVector - center;
    endRadius = e.getLength();
    // A start point on the centre has no direction: the arc degenerates to a zero
    // sweep, directed at the end point so that its point at t = 1 is the end point.
    bool degenerate = radial.getSquaredLength() < Math::getSquaredEpsilon();
    if (!degenerate) {
        startDirection = radial * (1 / startRadius);
    } else if (e.getSquaredLength() >= Math::getSquaredEpsilon()) {
        // With a zero sweep, the point at t = 1 is center + startDirection * endRadius +
        // advanceVector, which this choice makes the end point.
        startDirection = e * (1 / endRadius);
    } else {
        startDirection = Matrix3x3::fromNormal(normal).getXAxis();
    }
    perpendicular = normal.cross(startDirection);

    // Reads perpendicular when called, so flip has to come first for clockwise kinds: an end point
    // at pi/2 is then seen at -pi/2 and ARC_CW sweeps 3pi/2.
    auto phi = [&] { return std::atan2(e.dot(perpendicular), e.dot(startDirection)); };
    auto arcSweep = [&] {
        double p = phi();
        // A slightly negative angle is rounding, not an almost full turn: -1e-12 gives 0, while
        // -pi/2 gives 3pi/2.
        sweep = p;
        if (p < 0)
            sweep = p < -Math::getEpsilon() ? p + Math::getTwoPi() : 0.0;
    };
    auto arcOrCircleSweep = [&] {
        double p = phi();
        // Here coinciding start and end mean a full circle: 0 and 1e-12 both give 2pi, and -pi/2
        // gives 3pi/2.
        if (p >= Math::getEpsilon()) {
            sweep = p;
        } else if (p > 0) {
            sweep = Math::getTwoPi();
        } else {
            sweep = p + Math::getTwoPi();
        }
    };
    switch (kind) {
        case CIRCLE_CCW:
            sweep = Math::getTwoPi();
            break;
        case CIRCLE_CW:
            flip();
            sweep = Math::getTwoPi();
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
            // The angle lies within [-pi, pi], so its magnitude is the shorter way round; a
            // negative one is kept positive by turning about the negated normal.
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

Arc3D::Arc3D(const Vector3D& c, const Vector3D& start, const Vector3D& end, double signedSweep,
             const Vector3D& normal) {
    // Negating the axis also negates advance, so advanceVector and center come out the same for
    // either sign of the sweep.
    Vector3D axis = signedSweep < 0 ? -normal : normal;
    advance = (end - start).dot(axis);
    advanceVector = axis * advance;
    center = c - axis * (c - start).dot(axis);
    Vector3D radial = start - center;
    startRadius = radial.getLength();
    endRadius = (end - advanceVector - center).getLength();
    if (radial.getSquaredLength() >= Math::getSquaredEpsilon())
        startDirection = radial * (1 / startRadius);
    perpendicular = axis.cross(startDirection);
    sweep = std::fabs(signedSweep);
}

Vector3D Arc3D::getStartPoint() const { return center + startDirection * startRadius; }

Vector3D Arc3D::getEndPoint() const {
    return center + (startDirection * std::cos(sweep) + perpendicular * std::sin(sweep)) * endRadius +
           advanceVector;
}

int Arc3D::boundSegmentCount(double count) {
    // Written as a negated comparison so that NaN lands here too; the cast below then sees only
    // values that fit an int.
    if (!(count < MAXIMUM_SEGMENT_COUNT))
        return MAXIMUM_SEGMENT_COUNT;
    if (count < 1)
        return 1;
    return static_cast<int>(count);
}

int Arc3D::getSegmentCount(double tolerance) const {
    double radius = getMaximumRadius();
    // Nothing to approximate: every chord is exact.
    if (!(radius > 0) || !(sweep > 0))
        return 1;
    // The larger radius needs the most chords, so the count also serves the narrower part of a
    // spiral.
    return static_cast<int>(Math::getChordCount(radius, sweep, tolerance));
}

Vector3D Arc3D::endTangent() const {
    Vector3D tangent = (perpendicular * std::cos(sweep) - startDirection * std::sin(sweep)) * endRadius;
    if (sweep > Math::getEpsilon()) {
        Vector3D outward = startDirection * std::cos(sweep) + perpendicular * std::sin(sweep);
        return tangent + (outward * (endRadius - startRadius) + advanceVector) * (1 / sweep);
    }
    return advanceVector.isNonZero() ? advanceVector : tangent;
}

double Arc3D::getLength() const {
    if (sweep <= Math::getEpsilon())
        return 0;
    // Rise per radian. With sweep 2, advance 8 and endRadius 3 it is 4, so the length is sqrt(16 +
    // 9) * 2 = 10.
    double rise = advance / sweep;
    return std::sqrt(rise * rise + endRadius * endRadius) * sweep;
}

double Arc3D::getSquaredLength() const {
    if (sweep <= Math::getEpsilon())
        return 0;
    double rise = advance / sweep;
    // The square of getLength without the root: 100 for the same numbers.
    return (rise * rise + endRadius * endRadius) * sweep * sweep;
}

Vector3D Arc3D::getPoint(double t) const {
    double r = radiusAt(t);
    double angle = t * sweep;
    return center + (startDirection * std::cos(angle) + perpendicular * std::sin(angle)) * r +
           advanceVector * t;
}

void Arc3D::extendBoundingBox(BoundingBox3D& box) const {
    box.extend(center + startDirection * startRadius);
    box.extend(center + (startDirection * std::cos(sweep) + perpendicular * std::sin(sweep)) * endRadius +
               advanceVector);

    // In the start plane each coordinate of the circle is extreme where it turns, at
    // atan2(perpendicular.k, startDirection.k) and half a turn on; within the sweep it
    // is extreme there or at an end. The radius runs between the two radii and the
    // advance from 0 to advanceVector, so those directions at both radii, with and
    // without the advance, bound the arc (exactly for circular arcs without advance).
    auto takeDirection = [&](double angle) {
        Vector3D d = startDirection * std::cos(angle) + perpendicular * std::sin(angle);
        for (double radius : {startRadius, endRadius}) {
            Vector3D p = center + d * radius;
            box.extend(p);
            box.extend(p + advanceVector);
        }
    };
    takeDirection(0);
    takeDirection(sweep);
    // Also true for sweeps beyond one turn, where every direction is passed.
    bool full = sweep >= Math::getTwoPi() - Math::getEpsilon();
    for (int k = 0; k < 3; ++k) {
        double first = std::atan2(coordinate(perpendicular, k), coordinate(startDirection, k));
        // Brought into [0, 2pi) to be comparable with sweep. In the xy plane with startDirection
        // x, perpendicular y and sweep 2, the turns at 0 and pi/2 are taken, those at pi and 3pi/2
        // are not.
        for (double angle : {normalizeAngle(first), normalizeAngle(first + Math::getPi())}) {
            if (full || angle < sweep)
                takeDirection(angle);
        }
    }
}

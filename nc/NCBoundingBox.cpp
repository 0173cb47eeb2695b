/*
 * Grows an axis-aligned box move by move, in the converted unit and frame. Straight moves go
 * through countStraight; arcs go through beginArc, which converts the move and seeds an empty box,
 * then countArc, which adds the end and the extreme points. The last end point is stored already
 * converted, so a later context does not invalidate it. Two flags steer this state: one says the
 * box holds nothing yet, the other that the next move has no known start.
 */
#include "nc/NCBoundingBox.h"

#include <cmath>

#include "geometry/Angle.h"
#include "geometry/Arc3D.h"
#include "geometry/Math.h"
#include "geometry/NCContext.h"

bool NCBoundingBox::beginDocument() {
    minimum = Vector3D();
    maximum = Vector3D();
    // While this is set the zero corners are only placeholders; the first move overwrites them, so
    // the origin does not slip into the box.
    empty_ = true;
    positionUnset_ = true;
    return true;
}

bool NCBoundingBox::setContext(const NCContext& context) {
    unitFactor_ = getUnitFactor(context.unit, unit);
    // Read right to left: the scaled point is placed by the context, then taken into the wanted
    // frame. The inverse relies on `frame` being rigid.
    transform_ = frame.inverseRigid() * context.placement();
    return true;
}

bool NCBoundingBox::toolChange() {
    positionUnset_ = true;
    return true;
}

bool NCBoundingBox::beginSection() {
    positionUnset_ = true;
    return true;
}

Vector3D NCBoundingBox::transformPoint(const Vector3D& p) const {
    return transform_.transform(p * unitFactor_);
}

Vector3D NCBoundingBox::transformDirection(const Vector3D& d) const {
    const double* m = transform_.m;
    // Only the 3x3 part is applied; leaving out m[3], m[7] and m[11] keeps the translation away
    // from directions.
    return Vector3D(m[0] * d.x + m[1] * d.y + m[2] * d.z, m[4] * d.x + m[5] * d.y + m[6] * d.z,
                    m[8] * d.x + m[9] * d.y + m[10] * d.z);
}

void NCBoundingBox::extend(const Vector3D& p) {
    // fmin and fmax answer the other operand when one is NaN, so a NaN coordinate leaves a numeric
    // bound as it was.
    minimum = Vector3D(std::fmin(minimum.x, p.x), std::fmin(minimum.y, p.y), std::fmin(minimum.z, p.z));
    maximum = Vector3D(std::fmax(maximum.x, p.x), std::fmax(maximum.y, p.y), std::fmax(maximum.z, p.z));
}

void NCBoundingBox::countStraight(const Vector3D& to) {
    Vector3D q = transformPoint(to);
    if (empty_) {
        minimum = q;
        maximum = q;
        empty_ = false;
    } else {
        if (!positionUnset_)
            extend(position_);
        extend(q);
    }
    position_ = q;
    positionUnset_ = false;
}

bool NCBoundingBox::rapid(const Vector3D& to, uint32_t) {
    countStraight(to);
    return true;
}

bool NCBoundingBox::rapid5D(const Vector3D& to, const Vector3D&, uint32_t) {
    countStraight(to);
    return true;
}

bool NCBoundingBox::linear(const Vector3D& to, double, uint32_t) {
    countStraight(to);
    return true;
}

bool NCBoundingBox::linear5D(const Vector3D& to, const Vector3D&, double, uint32_t) {
    countStraight(to);
    return true;
}

void NCBoundingBox::beginArc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, Vector3D& s,
                             Vector3D& c, Vector3D& q, Vector3D& n) {
    q = transformPoint(to);
    c = transformPoint(center);
    // The arc constructors take a unit normal.
    n = transformDirection(normal).normalized();
    // Without a known start the end stands in for it, so no stale position from before a tool
    // change or section enters the arc.
    s = positionUnset_ ? q : position_;
    if (empty_) {
        minimum = Vector3D(std::fmin(s.x, q.x), std::fmin(s.y, q.y), std::fmin(s.z, q.z));
        maximum = Vector3D(std::fmax(s.x, q.x), std::fmax(s.y, q.y), std::fmax(s.z, q.z));
        empty_ = false;
    }
}

// The end point, then the points where each coordinate is extreme on the circle
// of the larger radius in the start plane: for each axis the angle θ where it is
// largest and θ + π where it is smallest, counted when it lies inside the sweep
// (every one of them for a full circle). The rise counts through the end point only.
void NCBoundingBox::countArc(const Arc3D& arc, bool fullCircle, const Vector3D& q) {
    extend(q);
    const Vector3D& u = arc.startDirection;
    // This is the perpendicular with its part along u removed, so u and w span the start plane.
    // With u = (1, 0, 0) and w = (0, 1, 0), y peaks at atan2(1, 0) = π/2 and is lowest at 3π/2.
    Vector3D w = u.cross(arc.perpendicular).cross(u);
    double radius = std::fmax(arc.startRadius, arc.endRadius);
    for (int k = 0; k < 3; ++k) {
        double theta = normalizeAngle(std::atan2(w[k], u[k]));
        for (int side = 0; side < 2; ++side) {
            if (fullCircle || theta < arc.sweep)
                extend(arc.center + (u * std::cos(theta) + w * std::sin(theta)) * radius);
            theta = normalizeAngle(theta + Math::getPi());
        }
    }
    position_ = q;
    positionUnset_ = false;
}

bool NCBoundingBox::arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double,
                          uint32_t) {
    // Clockwise about a normal is counterclockwise about its opposite. The zeros are harmless
    // because arcCCW ignores feed and flags.
    return arcCCW(center, to, -normal, 0, 0);
}

bool NCBoundingBox::arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double,
                           uint32_t) {
    Vector3D s, c, q, n;
    beginArc(center, to, normal, s, c, q, n);
    countArc(Arc3D(c, s, q, n, Arc3D::ARC_CCW), false, q);
    return true;
}

bool NCBoundingBox::circular(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double sweep,
                             double, uint32_t) {
    Vector3D s, c, q, n;
    beginArc(center, to, normal, s, c, q, n);
    countArc(Arc3D(c, s, q, sweep, n), false, q);
    return true;
}

bool NCBoundingBox::circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                             uint32_t flags) {
    // A full circle skips the sweep test, so its direction cannot change the box.
    return circleCCW(center, to, normal, feed, flags);
}

bool NCBoundingBox::circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double,
                              uint32_t) {
    Vector3D s, c, q, n;
    beginArc(center, to, normal, s, c, q, n);
    countArc(Arc3D(c, s, q, n, Arc3D::CIRCLE_CCW), true, q);
    return true;
}

/*
 * Compares coordinate contexts and converts points between a context's plane, its work plane and
 * millimeters. A context holds two frames, origin with plane and workOrigin with workPlane, and
 * the transformations map plane coordinates outwards by rotation, then translation, then unit
 * scale. Inverses transpose the planes, so these must stay orthonormal. The cylindrical methods
 * use the plane's Z axis as the axis of revolution.
 */
#include "geometry/NCContext.h"

#include <cmath>

#include "geometry/Math.h"
#include "geometry/Unit.h"

// Frames match when they differ by less than 1e-9 in length, and the remaining fields must match
// exactly. Because of the tolerance, equality is not transitive.
bool NCContext::operator==(const NCContext& o) const {
    return reservedByte1 == o.reservedByte1 && unit == o.unit && reservedWord1 == o.reservedWord1 &&
           compensation == o.compensation && toolRotation == o.toolRotation &&
           (origin - o.origin).getSquaredLength() < Math::getSquaredEpsilon() &&
           plane.getSquaredDistance(o.plane) < Math::getSquaredEpsilon() &&
           (workOrigin - o.workOrigin).getSquaredLength() < Math::getSquaredEpsilon() &&
           workPlane.getSquaredDistance(o.workPlane) < Math::getSquaredEpsilon() &&
           axisSubstitution == o.axisSubstitution && axisSubstitutionScale == o.axisSubstitutionScale &&
           workOffset == o.workOffset && sectionStartFlag == o.sectionStartFlag &&
           reservedByte2 == o.reservedByte2 && reservedWord3 == o.reservedWord3 && feedUnit == o.feedUnit &&
           sectionGroup == o.sectionGroup && reservedWord4 == o.reservedWord4 &&
           reservedByte3 == o.reservedByte3 && reservedWord5 == o.reservedWord5 &&
           reservedByte4 == o.reservedByte4;
}

Matrix4x4 NCContext::makeTransformation(int32_t unit, const Vector3D& origin, const Matrix3x3& plane) {
    double factor = getUnitFactor(unit, UNIT_MILLIMETERS);
    Matrix4x4 rotation = Matrix4x4::fromMatrix3x3(plane);
    if (factor == 1) {
        if (origin.x == 0 && origin.y == 0 && origin.z == 0)
            return rotation;
        return Matrix4x4::translation(origin) * rotation;
    }
    // Scaling acts last because the origin is in the context's own unit too. With factor 25.4,
    // origin (1, 0, 0) and an identity plane, the point (1, 0, 0) maps to (50.8, 0, 0).
    return Matrix4x4::scaling(factor) * Matrix4x4::translation(origin) * rotation;
}

Matrix4x4 NCContext::getTransformation() const { return makeTransformation(unit, origin, plane); }

Matrix4x4 NCContext::getWorkTransformation() const { return makeTransformation(unit, workOrigin, workPlane); }

// Undoes the steps in reverse order: the unit goes first, so that the origin is subtracted in the
// context's own unit.
Matrix4x4 NCContext::getInverseTransformation() const {
    return Matrix4x4::fromMatrix3x3(plane.transposed()) * Matrix4x4::translation(-origin) *
           Matrix4x4::scaling(getUnitFactor(UNIT_MILLIMETERS, unit));
}

// Leaves out the unit factor, so results stay in the context's unit.
Matrix4x4 NCContext::placement() const {
    return Matrix4x4::translation(origin) * Matrix4x4::fromMatrix3x3(plane);
}

Matrix4x4 NCContext::inversePlacement() const {
    return Matrix4x4::fromMatrix3x3(plane.transposed()) * Matrix4x4::translation(-origin);
}

Matrix3x3 NCContext::getRelativePlane() const { return workPlane.transposed() * plane; }

void NCContext::makeWorkRelative() {
    // The origin and plane must be converted before the work frame is reset, since both need its
    // old values. With an identity work plane, origin (5, 0, 0) and work origin (2, 0, 0) give
    // origin (3, 0, 0). A second call changes nothing.
    Matrix3x3 inverse = workPlane.transposed();
    origin = inverse.transform(origin - workOrigin);
    plane = inverse * plane;
    workOrigin = Vector3D();
    workPlane = Matrix3x3();
}

void NCContext::snapToAxes(double tolerance) {
    // Clears an origin only as a whole, by its length: with tolerance 0.01, (0.003, 0.004, 0)
    // becomes zero but (0.003, 5, 0) stays as it is.
    if (tolerance * tolerance >= origin.getSquaredLength())
        origin = Vector3D();
    if (tolerance * tolerance >= workOrigin.getSquaredLength())
        workOrigin = Vector3D();
    plane = plane.snapToAxes(tolerance);
    workPlane = workPlane.snapToAxes(tolerance);
}

// Returns (axial position, angle / scale, radius), so the scale must not be 0. With an identity
// plane, zero origin and scale 1, (0, 2, 5) gives (5, pi/2, 2). The angle from atan2 lies within
// [-pi, pi], so full turns are not kept.
Vector3D NCContext::toCylindrical(const Vector3D& p) const {
    Vector3D x = plane.getXAxis();
    Vector3D y = plane.getYAxis();
    Vector3D z = plane.getZAxis();
    double axial = (p - origin).dot(z);
    Vector3D r = p - (origin + z * axial);
    double a = std::atan2(r.dot(y), r.dot(x));
    return Vector3D(axial, a / axisSubstitutionScale, r.getLength());
}

// Reverses toCylindrical by multiplying the scale back in; angles beyond one turn are accepted.
Vector3D NCContext::fromCylindrical(const Vector3D& c) const {
    double a = axisSubstitutionScale * c.y;
    return origin + plane.getZAxis() * c.x +
           (plane.getXAxis() * std::cos(a) + plane.getYAxis() * std::sin(a)) * c.z;
}

Vector3D NCContext::getRadialDirection(const Vector3D& c) const {
    if (!axisSubstitution)
        return Vector3D(0, 0, 1);
    double a = axisSubstitutionScale * c.y;
    return plane.getXAxis() * std::cos(a) + plane.getYAxis() * std::sin(a);
}

Matrix3x3 NCContext::getRotation(const Vector3D& c) const {
    if (!axisSubstitution)
        return Matrix3x3();
    // The right factor acts first: its quarter turn sends X to Z and Z to -X, before the turn
    // about the plane's Z axis.
    return Matrix3x3::rotation(plane.getZAxis(), c.y) * Matrix3x3::rotationY(Math::getHalfPi());
}

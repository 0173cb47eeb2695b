#pragma once
// The context record of an NC section: machine type, unit, compensation point,
// the NC and work coordinate systems, axis substitution, feed unit and group.
// A plain value that every stage copies whole; with its millimetre transforms
// and the cylindrical mapping of axis substitution.

#include <cstdint>

#include "geometry/Matrix3x3.h"
#include "geometry/Matrix4x4.h"
#include "geometry/Vector3D.h"

class NCContext {
public:
    uint32_t machineType = 0;  // 0 milling, 1 turning
    uint8_t reservedByte1 = 0;
    int32_t unit = 1;  // Unit: 0 inches, 1 millimetres
    int32_t reservedWord1 = 2;
    int32_t compensation = 0;  // 0 the tool tip, other values the tool centre
    Vector3D origin;
    Matrix3x3 plane;  // columns: the NC X, Y and Z axes in the world
    Vector3D workOrigin;
    Matrix3x3 workPlane;
    double toolRotation = 0;
    uint32_t reservedWord2 = 0;
    bool axisSubstitution = false;
    double axisSubstitutionScale = 0;  // radians per length unit: 1 / substitution radius
    int32_t workOffset = 0;
    bool sectionStartFlag = false;
    uint8_t reservedByte2 = 0;
    int32_t reservedWord3 = 0;
    int32_t feedUnit = 0;  // 0 per minute, 1 per revolution
    int32_t sectionGroup = 0;
    int32_t reservedWord4 = 0;
    uint8_t reservedByte3 = 0;
    int32_t reservedWord5 = 0;
    uint8_t reservedByte4 = 0;

    NCContext() = default;

    // Equal in every field but machineType and reservedWord2; origins and planes
    // within the squared tolerance 1e-18, other doubles exactly.
    bool operator==(const NCContext& other) const;
    bool operator!=(const NCContext& other) const { return !(*this == other); }

    int32_t getUnit() const { return unit; }
    const Vector3D& getOrigin() const { return origin; }
    const Matrix3x3& getPlane() const { return plane; }
    const Vector3D& getWorkOrigin() const { return workOrigin; }
    const Matrix3x3& getWorkPlane() const { return workPlane; }

    // NC coordinates to world millimetres: scaling * translation(origin) * plane.
    Matrix4x4 getTransformation() const;
    // The same with the work origin and plane.
    Matrix4x4 getWorkTransformation() const;
    // plane^T * translation(-origin) * scaling to the unit.
    Matrix4x4 getInverseTransformation() const;
    // The same without the unit: translation(origin) * plane, and its inverse
    // plane^T * translation(-origin), for callers that scale lengths themselves.
    Matrix4x4 placement() const;
    Matrix4x4 inversePlacement() const;
    // workPlane^T * plane.
    Matrix3x3 getRelativePlane() const;
    // Re-expresses origin and plane in the work coordinate system, which becomes the world.
    void makeWorkRelative();
    // Origins within `tolerance` of zero become zero; planes are snapped to the axes.
    void snapToAxes(double tolerance);

    // (axial, wrapped, radial) of a world point about the rotary axis, the line
    // through `origin` along the Z column of `plane`.
    Vector3D toCylindrical(const Vector3D& p) const;
    Vector3D fromCylindrical(const Vector3D& c) const;
    // The unit radial direction at the wrapped coordinate c.y; (0, 0, 1) without substitution.
    Vector3D getRadialDirection(const Vector3D& c) const;
    // The tool orientation at the wrapped coordinate c.y; the identity without substitution.
    Matrix3x3 getRotation(const Vector3D& c) const;

private:
    static Matrix4x4 makeTransformation(int32_t unit, const Vector3D& origin, const Matrix3x3& plane);
};

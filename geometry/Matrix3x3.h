#pragma once
// A 3x3 matrix of doubles stored row by row; element (row r, column c) is at
// index 3r + c. Vectors are columns multiplied from the left. As a frame, the
// columns are the X, Y and Z axes in world coordinates.

#include <string>

#include "geometry/Vector3D.h"

class Matrix3x3 {
public:
    double m[9];

    // The identity.
    Matrix3x3();
    static Matrix3x3 fromAxes(const Vector3D& x, const Vector3D& y, const Vector3D& z);

    // Element access names the column first; indices 0 to 2, unchecked.
    double get(int column, int row) const { return m[3 * row + column]; }
    void set(int column, int row, double value) { m[3 * row + column] = value; }

    Vector3D getXAxis() const { return getColumn(0); }
    Vector3D getYAxis() const { return getColumn(1); }
    Vector3D getZAxis() const { return getColumn(2); }
    void setXAxis(const Vector3D& v) { setColumn(0, v); }
    void setYAxis(const Vector3D& v) { setColumn(1, v); }
    void setZAxis(const Vector3D& v) { setColumn(2, v); }
    // 0 X, 1 -X, 2 Y, 3 -Y, 4 Z, 5 -Z; any other code (0, 0, 0).
    Vector3D getAxis(int code) const;

    Matrix3x3 operator*(const Matrix3x3& other) const;
    Matrix3x3 operator-(const Matrix3x3& other) const;
    Vector3D transform(const Vector3D& v) const;
    Matrix3x3 transposed() const;

    double getDeterminant() const;
    double getSquaredNorm() const;
    double getSquaredDistance(const Matrix3x3& other) const;
    double getTrace() const;

    // Right-handed rotation by `angle` about the unit axis `a`.
    static Matrix3x3 rotation(const Vector3D& a, double angle);
    // Rows (c, 0, -s), (0, 1, 0), (s, 0, c): the rotation by -angle about Y.
    static Matrix3x3 rotationY(double angle);

    // A copy with elements within `tolerance` of +1 or -1 made exact and the rest
    // of their row and column cleared.
    Matrix3x3 snapToAxes(double tolerance) const;
    // A right-handed orthonormal frame whose Z axis is the normal.
    static Matrix3x3 fromNormal(const Vector3D& normal);
    // Makes a nearly orthonormal frame exact, keeping the direction of the Z column.
    void orthonormalize();
    // The axis of a rotation matrix; (1, 0, 0) for the identity.
    Vector3D getRotationAxis() const;

    // "((m00, m01, m02), (m10, m11, m12), (m20, m21, m22))".
    std::u16string toString() const;

private:
    Vector3D getColumn(int c) const { return Vector3D(m[c], m[3 + c], m[6 + c]); }
    void setColumn(int c, const Vector3D& v) {
        m[c] = v.x;
        m[3 + c] = v.y;
        m[6 + c] = v.z;
    }
};

static_assert(sizeof(Matrix3x3) == 9 * sizeof(double), "Matrix3x3 is nine doubles");

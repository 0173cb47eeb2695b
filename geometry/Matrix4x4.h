#pragma once
// A 4x4 matrix of doubles stored row by row; element (row r, column c) is at
// index 4r + c. As a transform: linear part in the upper-left 3x3 block,
// translation in column 3, bottom row (0, 0, 0, 1).

#include <string>

#include "geometry/Matrix3x3.h"
#include "geometry/Vector3D.h"

class Vector3F;

class Matrix4x4 {
public:
    double m[16];

    // The zero matrix.
    Matrix4x4();

    // Element access names the column first; indices 0 to 3, unchecked.
    double get(int column, int row) const { return m[4 * row + column]; }
    void set(int column, int row, double value) { m[4 * row + column] = value; }

    // Diagonal (s, s, s, 1).
    static Matrix4x4 scaling(double s);
    // The identity with v in column 3.
    static Matrix4x4 translation(const Vector3D& v);
    // r in the upper-left block, no translation, bottom row (0, 0, 0, 1).
    static Matrix4x4 fromMatrix3x3(const Matrix3x3& r);

    // Makes this matrix the identity.
    void setIdentity();
    static Matrix4x4 identity();

    // The upper-left 3x3 block as nine doubles, row by row.
    void rotationPart(double out[9]) const;
    // Columns 0 to 2 (the rotated axes) and column 3 (the translation), rows 0 to 2.
    Vector3D column0() const { return Vector3D(m[0], m[4], m[8]); }
    Vector3D column1() const { return Vector3D(m[1], m[5], m[9]); }
    Vector3D column2() const { return Vector3D(m[2], m[6], m[10]); }
    Vector3D column3() const { return Vector3D(m[3], m[7], m[11]); }

    // The full 4x4 product.
    Matrix4x4 operator*(const Matrix4x4& other) const;

    // The general inverse by cofactors; a singular matrix gives infinite or NaN elements.
    Matrix4x4 inverse() const;
    // The inverse of a rotation plus translation: rotation transposed, translation
    // -R^T t, bottom row (0, 0, 0, 1).
    Matrix4x4 inverseRigid() const;

    // The affine image of a point: rows 0 to 2 applied to (p, 1); the bottom row is not read.
    Vector3D transform(const Vector3D& p) const;
    // R^T (p - t) for a rotation R plus translation t: the inverse of transform
    // for a rigid matrix, without forming the inverse.
    Vector3D inverseTransform(const Vector3D& p) const;
    // R v: the direction turned by the upper-left block, no translation.
    Vector3D rotate(const Vector3D& v) const;

    // "((row 0), (row 1), (row 2), (row 3))".
    std::u16string toString() const;
    // "(a, b, c, d)" with each value as "%g" writes it.
    static std::u16string formatRow(double a, double b, double c, double d);
};

static_assert(sizeof(Matrix4x4) == 16 * sizeof(double), "Matrix4x4 is sixteen doubles");

// The single-precision form of a Matrix4x4, for screen projections of stored
// single-precision points.
class Matrix4x4F {
public:
    float m[16];

    // The 16 elements narrowed to float.
    explicit Matrix4x4F(const Matrix4x4& matrix);

    float get(int row, int column) const { return m[4 * row + column]; }
    // Rows 0 and 1 applied to (p, 1): the projected x and y.
    void transformXY(const Vector3F& p, float& x, float& y) const;
};

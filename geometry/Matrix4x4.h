#pragma once
// A 4x4 matrix of doubles stored row by row; element (row r, column c) is at
// index 4r + c. As a transform: linear part in the upper-left 3x3 block,
// translation in column 3, bottom row (0, 0, 0, 1).

#include <string>

#include "geometry/Matrix3x3.h"
#include "geometry/Vector3D.h"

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

    // The full 4x4 product.
    Matrix4x4 operator*(const Matrix4x4& other) const;

    // The general inverse by cofactors; a singular matrix gives infinite or NaN elements.
    Matrix4x4 inverse() const;
    // The inverse of a rotation plus translation: rotation transposed, translation
    // -R^T t, bottom row (0, 0, 0, 1).
    Matrix4x4 inverseRigid() const;

    // The affine image of a point: rows 0 to 2 applied to (p, 1); the bottom row is not read.
    Vector3D transform(const Vector3D& p) const;

    // "((row 0), (row 1), (row 2), (row 3))".
    std::u16string toString() const;
    // "(a, b, c, d)" with each value as "%g" writes it.
    static std::u16string formatRow(double a, double b, double c, double d);
};

static_assert(sizeof(Matrix4x4) == 16 * sizeof(double), "Matrix4x4 is sixteen doubles");

/*
 * Builds, multiplies, inverts and applies 4x4 transforms on column vectors. The factories start
 * from the zero matrix and fill in the linear block, the translation and the final 1; products
 * then chain them, with the right factor acting first. inverse handles any invertible matrix,
 * whereas inverseRigid and inverseTransform replace inversion by transposition and so need an
 * orthonormal linear block. Matrix4x4F is a narrowed copy that computes only projected x and y.
 */
#include "geometry/Matrix4x4.h"

#include "base/TextConversion.h"
#include "geometry/Vector3F.h"

// Starts at zero, unlike Matrix3x3, so each builder must set m[15] itself; without that 1 a
// product would lose the left factor's translation.
Matrix4x4::Matrix4x4() : m{} {}

void Matrix4x4::setIdentity() { *this = scaling(1); }

Matrix4x4 Matrix4x4::identity() { return scaling(1); }

void Matrix4x4::rotationPart(double out[9]) const {
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            out[3 * row + column] = m[4 * row + column];
    }
}

// The corner stays 1 rather than s, so points really scale: scaling(2) * translation((1, 0, 0))
// has translation (2, 0, 0), while the reverse order leaves it at (1, 0, 0).
Matrix4x4 Matrix4x4::scaling(double s) {
    Matrix4x4 r;
    r.m[0] = s;
    r.m[5] = s;
    r.m[10] = s;
    r.m[15] = 1;
    return r;
}

Matrix4x4 Matrix4x4::translation(const Vector3D& v) {
    Matrix4x4 r = scaling(1);
    r.m[3] = v.x;
    r.m[7] = v.y;
    r.m[11] = v.z;
    return r;
}

Matrix4x4 Matrix4x4::fromMatrix3x3(const Matrix3x3& a) {
    Matrix4x4 r;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            r.m[4 * row + column] = a.m[3 * row + column];
    }
    r.m[15] = 1;
    return r;
}

// Writes into a separate result, so a matrix can be multiplied by itself or assigned its own
// product.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[4 * i + j] = m[4 * i] * o.m[j] + m[4 * i + 1] * o.m[4 + j] + m[4 * i + 2] * o.m[8 + j] +
                             m[4 * i + 3] * o.m[12 + j];
        }
    }
    return r;
}

Matrix4x4 Matrix4x4::inverse() const {
    // a[k] is the adjugate, stored row by row like the matrix.
    double a[16];
    // Element a[4i + j] is the signed minor of m that leaves out row j and column i, negated when
    // i + j is odd. For example, a[1] uses rows 0, 2, 3 and columns 1, 2, 3. The swapped indices
    // already include the transposition, so the final loop only scales.
    a[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    a[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    a[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    a[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    a[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    a[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    a[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    a[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    a[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    a[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    a[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    a[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    a[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    a[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    a[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    a[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // The determinant: the matrix's first column with the adjugate's first row.
    double determinant = m[0] * a[0] + m[4] * a[1] + m[8] * a[2] + m[12] * a[3];
    // Divides once and scales all elements by the quotient. For scaling(2) the determinant is 8
    // and a[0] is 4, so r.m[0] becomes 0.5, while a[15] is 8 and the corner returns to 1.
    double factor = 1.0 / determinant;
    Matrix4x4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = a[i] * factor;
    return r;
}

// Valid only for an orthonormal block: a scale of 2 would stay 2 under transposition instead of
// becoming 0.5.
Matrix4x4 Matrix4x4::inverseRigid() const {
    Matrix4x4 r;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            r.m[4 * row + column] = m[4 * column + row];
    }
    // Reads the transposed rows already in r together with the original translation in m, so the
    // rotation must be filled in first. With a quarter turn taking X to Y and translation (1, 0,
    // 0), the new translation is (0, 1, 0).
    for (int row = 0; row < 3; ++row) {
        r.m[4 * row + 3] = -(r.m[4 * row] * m[3] + r.m[4 * row + 1] * m[7] + r.m[4 * row + 2] * m[11]);
    }
    r.m[15] = 1;
    return r;
}

// There is no division by a fourth coordinate, so a perspective bottom row would have no effect.
Vector3D Matrix4x4::transform(const Vector3D& p) const {
    return Vector3D(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                    m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
}

Vector3D Matrix4x4::inverseTransform(const Vector3D& p) const {
    // The translation must come off before turning back, the reverse of transform. The sums below
    // then run down the columns of m, which applies the transpose without building it.
    Vector3D d(p.x - m[3], p.y - m[7], p.z - m[11]);
    return Vector3D(m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
                    m[2] * d.x + m[6] * d.y + m[10] * d.z);
}

// Meant for directions, which must not move with the origin. Any scale in the block still changes
// the length.
Vector3D Matrix4x4::rotate(const Vector3D& v) const {
    return Vector3D(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
                    m[8] * v.x + m[9] * v.y + m[10] * v.z);
}

// Narrowing keeps about seven significant digits, so large translations lose fine detail.
Matrix4x4F::Matrix4x4F(const Matrix4x4& matrix) : m{} {
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(matrix.m[i]);
}

// Rows 2 and 3 are skipped, so neither depth nor a perspective divide is computed.
void Matrix4x4F::transformXY(const Vector3F& p, float& x, float& y) const {
    x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
    y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
}

std::u16string Matrix4x4::formatRow(double a, double b, double c, double d) {
    return u"(" + toTextG(a) + u", " + toTextG(b) + u", " + toTextG(c) + u", " + toTextG(d) + u")";
}

std::u16string Matrix4x4::toString() const {
    return u"(" + formatRow(m[0], m[1], m[2], m[3]) + u", " + formatRow(m[4], m[5], m[6], m[7]) + u", " +
           formatRow(m[8], m[9], m[10], m[11]) + u", " + formatRow(m[12], m[13], m[14], m[15]) + u")";
}

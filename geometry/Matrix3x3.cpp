/*
 * Builds and combines 3x3 matrices that serve both as linear maps and as axis frames. Most
 * builders start from the identity and overwrite what differs, while fromNormal and orthonormalize
 * derive their axes by cross products and hand them to fromAxes. getRotationAxis works backwards
 * from a matrix, calling rotation on trial axes and keeping the closest. Results are returned as
 * new matrices; orthonormalize is the one method defined here that changes its own object.
 */
#include "geometry/Matrix3x3.h"

#include <algorithm>
#include <cmath>

#include "base/TextConversion.h"
#include "geometry/Math.h"

Matrix3x3::Matrix3x3() : m{1, 0, 0, 0, 1, 0, 0, 0, 1} {}

Matrix3x3 Matrix3x3::fromAxes(const Vector3D& x, const Vector3D& y, const Vector3D& z) {
    Matrix3x3 r;
    r.setColumn(0, x);
    r.setColumn(1, y);
    r.setColumn(2, z);
    return r;
}

Vector3D Matrix3x3::getAxis(int code) const {
    switch (code) {
        case 0:
            return getColumn(0);
        case 1:
            return -getColumn(0);
        case 2:
            return getColumn(1);
        case 3:
            return -getColumn(1);
        case 4:
            return getColumn(2);
        case 5:
            return -getColumn(2);
        default:
            return Vector3D();
    }
}

// The right factor acts first: (A * B).transform(v) equals A.transform(B.transform(v)) up to
// rounding, so swapping factors changes the result.
Matrix3x3 Matrix3x3::operator*(const Matrix3x3& other) const {
    Matrix3x3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[3 * i + j] =
                m[3 * i] * other.m[j] + m[3 * i + 1] * other.m[3 + j] + m[3 * i + 2] * other.m[6 + j];
        }
    }
    return r;
}

Matrix3x3 Matrix3x3::operator-(const Matrix3x3& other) const {
    Matrix3x3 r;
    for (int i = 0; i < 9; ++i)
        r.m[i] = m[i] - other.m[i];
    return r;
}

Vector3D Matrix3x3::transform(const Vector3D& v) const {
    return Vector3D(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                    m[6] * v.x + m[7] * v.y + m[8] * v.z);
}

Matrix3x3 Matrix3x3::transposed() const {
    Matrix3x3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[3 * i + j] = m[3 * j + i];
    }
    return r;
}

// Expands along the first row. An orthonormal frame gives about +1 when right-handed and -1 when
// mirrored.
double Matrix3x3::getDeterminant() const {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

double Matrix3x3::getSquaredNorm() const {
    double sum = 0;
    for (double v : m)
        sum += v * v;
    return sum;
}

double Matrix3x3::getSquaredDistance(const Matrix3x3& other) const {
    double sum = 0;
    for (int i = 0; i < 9; ++i) {
        double d = m[i] - other.m[i];
        sum += d * d;
    }
    return sum;
}

double Matrix3x3::getTrace() const { return m[0] + m[4] + m[8]; }

// Sums cos I, (1 - cos) a a^T and sin times the cross-product matrix of a. The axis is not
// normalized here, so another length gives a matrix that is no rotation. For a = (0, 0, 1) and a
// quarter turn, m[1] = -1 and m[3] = 1, which sends X to Y.
Matrix3x3 Matrix3x3::rotation(const Vector3D& a, double angle) {
    double c = std::cos(angle);
    double s = std::sin(angle);
    double k = 1 - c;
    Matrix3x3 r;
    r.m[0] = a.x * a.x * k + c;
    r.m[4] = a.y * a.y * k + c;
    r.m[8] = a.z * a.z * k + c;
    r.m[1] = a.x * a.y * k - s * a.z;
    r.m[3] = a.x * a.y * k + s * a.z;
    r.m[2] = a.x * a.z * k + s * a.y;
    r.m[6] = a.x * a.z * k - s * a.y;
    r.m[5] = a.y * a.z * k - s * a.x;
    r.m[7] = a.y * a.z * k + s * a.x;
    return r;
}

Matrix3x3 Matrix3x3::rotationY(double angle) {
    double c = std::cos(angle);
    double s = std::sin(angle);
    // The identity already supplies the 1 at m[4] and the zeros that are not written below.
    Matrix3x3 r;
    r.m[0] = c;
    r.m[2] = -s;
    r.m[6] = s;
    r.m[8] = c;
    return r;
}

Matrix3x3 Matrix3x3::snapToAxes(double tolerance) const {
    Matrix3x3 r = *this;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            double v = r.m[3 * row + column];
            double exact;
            if (std::fabs(v - 1) <= tolerance) {
                exact = 1;
            } else if (std::fabs(v + 1) <= tolerance) {
                exact = -1;
            } else {
                continue;
            }
            // This loop also clears the matched element, so the exact value must be stored after
            // it. With tolerance 0.01, a row (0.999, 0.02, 0) becomes (1, 0, 0). Later tests read
            // the cleared copy, and for a tolerance below 1 its zeros cannot match.
            for (int k = 0; k < 3; ++k) {
                r.m[3 * row + k] = 0;
                r.m[3 * k + column] = 0;
            }
            r.m[3 * row + column] = exact;
        }
    }
    return r;
}

Matrix3x3 Matrix3x3::fromNormal(const Vector3D& normal) {
    Vector3D n = normal.normalized();
    if (n.x > -Math::getEpsilon() && n.x < Math::getEpsilon())
        n.x = 0;
    if (n.y > -Math::getEpsilon() && n.y < Math::getEpsilon())
        n.y = 0;
    if (n.z > -Math::getEpsilon() && n.z < Math::getEpsilon())
        n.z = 0;
    // Both candidates are perpendicular to n. The choice keeps them from vanishing: for a unit n
    // with |n.z| below 0.5, x and y hold over 0.75 of the squared length, and otherwise n.z alone
    // is at least 0.5. The normal (0, 0, 1) gives u = (1, 0, 0) and so the identity.
    Vector3D u =
        std::fabs(n.z) < 0.5 ? Vector3D(n.y, -n.x, 0).normalized() : Vector3D(n.z, 0, -n.x).normalized();
    return fromAxes(u, n.cross(u), n);
}

void Matrix3x3::orthonormalize() {
    Vector3D z = getColumn(2).normalized();
    Vector3D x0 = getColumn(0);
    Vector3D y0 = getColumn(1);
    Vector3D x;
    Vector3D y;
    // The longer of X and Y keeps its direction as nearly as Z allows, and Y wins a tie. The other
    // column contributes only its length to this choice and is rebuilt by cross products, so even
    // a mirrored frame comes out right-handed. The last cross product needs no normalizing because
    // its factors are perpendicular unit vectors.
    if (y0.getSquaredLength() >= x0.getSquaredLength()) {
        y = y0.normalized();
        x = y.cross(z).normalized();
        y = z.cross(x);
    } else {
        x = x0.normalized();
        y = z.cross(x).normalized();
        x = y.cross(z);
    }
    *this = fromAxes(x, y, z);
}

Vector3D Matrix3x3::getRotationAxis() const {
    double t = getTrace();
    // Near the identity the trace approaches 3, and the division by 3 - t below would break down.
    if (t >= 2.999999999)
        return Vector3D(1, 0, 0);
    double magnitude[3];
    for (int i = 0; i < 3; ++i) {
        // The trace is 1 + 2 cos(theta) and a diagonal element is a² (1 - cos) + cos, so q is the
        // squared axis component. A quarter turn about Z has diagonal (0, 0, 1) and t = 1, giving
        // q = 0, 0, 1. Rounding can push q slightly below 0, hence the guard before the root.
        double q = (2 * m[4 * i] + 1 - t) / (3 - t);
        magnitude[i] = q > 0 ? std::sqrt(q) : 0;
    }
    // Clamping keeps rounding from taking the argument outside the domain of acos, which would
    // give NaN.
    double theta = std::acos(std::clamp((t - 1) * 0.5, -1.0, 1.0));
    static const int signs[8][3] = {{1, 1, 1},   {-1, 1, 1},  {1, -1, 1},  {1, 1, -1},
                                    {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
    Vector3D best;
    double bestDistance = 0;
    // The squares lost the signs, so each sign combination is rebuilt as a rotation and compared
    // with this matrix. Theta lies in [0, pi], so the axis sign carries the sense of the turn. For
    // a half turn, opposite axes describe the same rotation, and rounding or the table order
    // decides.
    for (int k = 0; k < 8; ++k) {
        Vector3D candidate(signs[k][0] * magnitude[0], signs[k][1] * magnitude[1],
                           signs[k][2] * magnitude[2]);
        double distance = rotation(candidate, theta).getSquaredDistance(*this);
        if (k == 0 || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

std::u16string Matrix3x3::toString() const {
    std::u16string text = u"(";
    for (int row = 0; row < 3; ++row) {
        if (row > 0)
            text += u", ";
        text += u"(" + toTextG(m[3 * row]) + u", " + toTextG(m[3 * row + 1]) + u", " +
                toTextG(m[3 * row + 2]) + u")";
    }
    return text + u")";
}

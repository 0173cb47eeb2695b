/*
 * Measures a signed angle in a plane and writes points as text.
 */
#include "geometry/Vector3D.h"

#include <cmath>
#include <ostream>

#include "base/TextConversion.h"
#include "geometry/Math.h"

double Vector3D::getChordAngle(const Vector3D& center, const Vector3D& target, const Vector3D& normal) const {
    // Removing the component along normal projects onto the plane through center only if normal
    // has unit length.
    Vector3D p = *this - normal * (*this - center).dot(normal);
    Vector3D q = target - normal * (target - center).dot(normal);
    Vector3D toCenter = center - p;
    Vector3D u =
        toCenter.getSquaredLength() < Math::getSquaredEpsilon() ? Vector3D(0, 0, 1) : toCenter.normalized();
    Vector3D w = q - p;
    // Only the ratio matters, so w stays unscaled. Center (0, 0, 0), point (1, 0, 0), target (0,
    // 1, 0) and normal (0, 0, 1) give atan2(-1, 1) = -pi/4.
    return std::atan2(normal.cross(u).dot(w), u.dot(w));
}

void PrintTo(const Vector3D& v, std::ostream* out) {
    std::streamsize precision = out->precision(17);
    *out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
    out->precision(precision);
}

std::u16string Vector3D::toString() const {
    return u"(" + toTextG(x) + u", " + toTextG(y) + u", " + toTextG(z) + u")";
}

#include "geometry/Vector3D.h"

#include <algorithm>
#include <cmath>

#include "base/TextConversion.h"

double Vector3D::getLength() const { return std::sqrt(getSquaredLength()); }

Vector3D Vector3D::normalized() const {
    double squared = getSquaredLength();
    if (squared >= 1e-18) {
        double inverse = 1.0 / std::sqrt(squared);
        return Vector3D(x * inverse, y * inverse, z * inverse);
    }
    return Vector3D(0, 0, 1);
}

double Vector3D::getChordAngle(const Vector3D& center, const Vector3D& target, const Vector3D& normal) const {
    Vector3D p = *this - normal * (*this - center).dot(normal);
    Vector3D q = target - normal * (target - center).dot(normal);
    Vector3D toCenter = center - p;
    Vector3D u = toCenter.getSquaredLength() < 1e-18 ? Vector3D(0, 0, 1) : toCenter.normalized();
    Vector3D w = q - p;
    return std::atan2(normal.cross(u).dot(w), u.dot(w));
}

Vector3D Vector3D::minimum(const Vector3D& a, const Vector3D& b) {
    return Vector3D(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3D Vector3D::maximum(const Vector3D& a, const Vector3D& b) {
    return Vector3D(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

std::u16string Vector3D::toString() const {
    return u"(" + toTextG(x) + u", " + toTextG(y) + u", " + toTextG(z) + u")";
}

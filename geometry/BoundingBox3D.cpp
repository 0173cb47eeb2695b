/*
 * Grows, unites, tidies and transforms axis-aligned boxes in space. Growth works per coordinate
 * through Vector3D::minimum and Vector3D::maximum, so a box with minima at +infinity and maxima at
 * -infinity takes on the first point it is given.
 */
#include "geometry/BoundingBox3D.h"

#include "geometry/Math.h"
#include "geometry/Matrix4x4.h"

BoundingBox3D::BoundingBox3D(const Vector3D& a, const Vector3D& b)
    : minimum(Vector3D::minimum(a, b)), maximum(Vector3D::maximum(a, b)) {}

void BoundingBox3D::extend(const Vector3D& point) {
    minimum = Vector3D::minimum(minimum, point);
    maximum = Vector3D::maximum(maximum, point);
}

void BoundingBox3D::extend(const BoundingBox3D& other) {
    minimum = Vector3D::minimum(minimum, other.minimum);
    maximum = Vector3D::maximum(maximum, other.maximum);
}

BoundingBox3D BoundingBox3D::unite(const BoundingBox3D& other) const {
    BoundingBox3D box = *this;
    box.extend(other);
    return box;
}

namespace {
Vector3D snapToZero(const Vector3D& v) {
    return Vector3D(Math::isZero(v.x) ? 0.0 : v.x, Math::isZero(v.y) ? 0.0 : v.y,
                    Math::isZero(v.z) ? 0.0 : v.z);
}
}  // namespace

BoundingBox3D BoundingBox3D::getNiceBoundingBox() const {
    BoundingBox3D box;
    // Snapping keeps an ordered box ordered, but can move a side inwards by less than 1e-9: a
    // maximum of 5e-10 becomes 0.
    box.minimum = snapToZero(minimum);
    box.maximum = snapToZero(maximum);
    return box;
}

BoundingBox3D transformBoundingBox(const BoundingBox3D& box, const Matrix4x4& transform) {
    BoundingBox3D result(transform.transform(box.minimum));
    // Bits 0, 1 and 2 pick the maximum in x, y and z, so corner 5 is (max x, min y, max z); corner
    // 0 has already started the result. Two corners would not do: a unit square turned by 45
    // degrees sends (0, 0) and (1, 1) to the same x, while the other two reach 0.707 to each side.
    for (int corner = 1; corner < 8; ++corner) {
        Vector3D point((corner & 1) != 0 ? box.maximum.x : box.minimum.x,
                       (corner & 2) != 0 ? box.maximum.y : box.minimum.y,
                       (corner & 4) != 0 ? box.maximum.z : box.minimum.z);
        result.extend(transform.transform(point));
    }
    return result;
}

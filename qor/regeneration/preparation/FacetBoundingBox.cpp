#include "qor/regeneration/preparation/FacetBoundingBox.h"

#include "geometry/DoubleLanes.h"
#include "geometry/FacetStream.h"
#include "geometry/Matrix4x4.h"

FacetBoundingBox::FacetBoundingBox(const Matrix4x4& matrix) : translation_(matrix.column3()) {
    matrix.rotationPart(rotation_);
}

void FacetBoundingBox::add(const ColorFacet* facets, size_t count) {
    if (count == 0) {
        return;
    }
    const double r0 = rotation_[0], r1 = rotation_[1], r2 = rotation_[2];
    const double r3 = rotation_[3], r4 = rotation_[4], r5 = rotation_[5];
    const double r6 = rotation_[6], r7 = rotation_[7], r8 = rotation_[8];
    if (empty_) {
        const float* p = facets[0].facet.vertices[0].position;
        const double x = p[0], y = p[1], z = p[2];
        box_ = BoundingBox3D(
            Vector3D(r0 * x + r1 * y + r2 * z, r3 * x + r4 * y + r5 * z, r6 * x + r7 * y + r8 * z));
        empty_ = false;
    }
    // The bounds move as BoundingBox3D::extend moves them (std::min and
    // std::max: only a value strictly beyond a bound replaces it), corner by
    // corner in order; x and y side by side in the lanes of a pair.
    const DoubleLanes rx = {r0, r3}, ry = {r1, r4}, rz = {r2, r5};
    DoubleLanes low = {box_.minimum.x, box_.minimum.y};
    DoubleLanes high = {box_.maximum.x, box_.maximum.y};
    double lowZ = box_.minimum.z, highZ = box_.maximum.z;
    for (size_t i = 0; i < count; ++i) {
        for (const FacetVertex& vertex : facets[i].facet.vertices) {
            const double x = vertex.position[0], y = vertex.position[1], z = vertex.position[2];
            const DoubleLanes uv = rx * x + ry * y + rz * z;
            const double w = r6 * x + r7 * y + r8 * z;
            low = uv < low ? uv : low;
            high = high < uv ? uv : high;
            lowZ = w < lowZ ? w : lowZ;
            highZ = highZ < w ? w : highZ;
        }
    }
    box_.minimum = Vector3D(low[0], low[1], lowZ);
    box_.maximum = Vector3D(high[0], high[1], highZ);
}

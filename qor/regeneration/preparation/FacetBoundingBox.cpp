#include "qor/regeneration/preparation/FacetBoundingBox.h"

#include "geometry/FacetStream.h"
#include "geometry/Matrix4x4.h"

FacetBoundingBox::FacetBoundingBox(const Matrix4x4& matrix) : translation_(matrix.column3()) {
    matrix.rotationPart(rotation_);
}

void FacetBoundingBox::add(const ColorFacet& facet) {
    for (const FacetVertex& vertex : facet.facet.vertices) {
        const double x = vertex.position[0];
        const double y = vertex.position[1];
        const double z = vertex.position[2];
        const Vector3D turned(rotation_[0] * x + rotation_[1] * y + rotation_[2] * z,
                              rotation_[3] * x + rotation_[4] * y + rotation_[5] * z,
                              rotation_[6] * x + rotation_[7] * y + rotation_[8] * z);
        if (empty_) {
            box_ = BoundingBox3D(turned);
            empty_ = false;
        } else {
            box_.extend(turned);
        }
    }
}

#pragma once
// The box of facets measured in a rotated frame: each corner is turned by the
// rotation of a matrix (its translation is kept but not applied).

#include <cstddef>

#include "geometry/BoundingBox3D.h"
#include "geometry/Vector3D.h"

class Matrix4x4;
struct ColorFacet;

class FacetBoundingBox {
public:
    explicit FacetBoundingBox(const Matrix4x4& matrix);

    // Extends the box by the facet's three rotated corners; the first facet
    // starts the box at its first corner.
    void add(const ColorFacet& facet) { add(&facet, 1); }
    // The same for each facet in order.
    void add(const ColorFacet* facets, size_t count);

    bool isEmpty() const { return empty_; }
    const BoundingBox3D& getBox() const { return box_; }
    const Vector3D& getTranslation() const { return translation_; }

private:
    double rotation_[9];  // row by row
    Vector3D translation_;
    BoundingBox3D box_;
    bool empty_ = true;
};

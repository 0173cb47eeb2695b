#pragma once
// Moves facets into another frame by a 3x4 matrix (rotation and translation),
// in single precision as the facets are stored.

struct Facet;
class Matrix4x4;

class WorkplaneTransform {
public:
    // The upper three rows of the matrix.
    explicit WorkplaneTransform(const Matrix4x4& matrix);

    // Positions are rotated and moved; normals are only rotated, so that they
    // stay directions.
    void apply(Facet& facet) const;

private:
    float m_[3][4];
};

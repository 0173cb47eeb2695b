/*
 * Copies a matrix into single precision once, then maps the normal and position of each facet
 * vertex in place.
 */
#include "qor/regeneration/preparation/WorkplaneTransform.h"

#include "geometry/FacetStream.h"
#include "geometry/Matrix4x4.h"

WorkplaneTransform::WorkplaneTransform(const Matrix4x4& matrix) {
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The getter takes the column first, so the indices are swapped against m_.
            m_[row][column] = static_cast<float>(matrix.get(column, row));
        }
    }
}

void WorkplaneTransform::apply(Facet& facet) const {
    const auto map = [this](float* p, bool move) {
        // Copied first, because the loop overwrites p while later rows still need the old
        // coordinates.
        const float x = p[0];
        const float y = p[1];
        const float z = p[2];
        for (int row = 0; row < 3; ++row) {
            p[row] = m_[row][0] * x + m_[row][1] * y + m_[row][2] * z + (move ? m_[row][3] : 0.0f);
        }
    };
    for (FacetVertex& vertex : facet.vertices) {
        map(vertex.normal, false);
        map(vertex.position, true);
    }
}

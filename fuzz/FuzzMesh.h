#pragma once
// Comparing the meshes two reads gave, position by position, bit for bit.

#include <cstring>
#include <vector>

#include "geometry/FacetStream.h"

namespace fuzz {

inline bool samePositions(const std::vector<Facet>& a, const std::vector<Facet>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t f = 0; f < a.size(); ++f) {
        for (int v = 0; v < 3; ++v) {
            if (std::memcmp(a[f].vertices[v].position, b[f].vertices[v].position,
                            sizeof(a[f].vertices[v].position)) != 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace fuzz

#pragma once
// A facet sink for the mesh targets: keeps every facet and whether the stream
// was ended, and compares positions bit for bit.

#include <cstring>
#include <vector>

#include "geometry/FacetStream.h"

namespace fuzz {

class MeshSink : public FacetStream {
public:
    bool begin() override { return true; }
    bool addFacets(const Facet* added, size_t count) override {
        facets.insert(facets.end(), added, added + count);
        return true;
    }
    bool end() override {
        ended = true;
        return true;
    }

    bool samePositions(const MeshSink& other) const {
        if (facets.size() != other.facets.size()) {
            return false;
        }
        for (size_t f = 0; f < facets.size(); ++f) {
            for (int v = 0; v < 3; ++v) {
                if (std::memcmp(facets[f].vertices[v].position, other.facets[f].vertices[v].position,
                                sizeof(facets[f].vertices[v].position)) != 0) {
                    return false;
                }
            }
        }
        return true;
    }

    std::vector<Facet> facets;
    bool ended = false;
};

}  // namespace fuzz

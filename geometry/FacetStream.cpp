/*
 * Turns plain triangles into facets and supplies the default answers for the optional stream
 * calls. Both triangle methods compute one flat normal per triangle, gather the facets in a local
 * array and hand them to the virtual addFacets, so a sink that implements addFacets receives
 * indexed and plain triangles too. The other defaults answer true, which lets the producer carry
 * on.
 */
#include "geometry/FacetStream.h"

#include <cmath>
#include <cstring>

namespace {

// The facet of one triangle, all in single precision: the unit normal of
// (p1 - p0) x (p2 - p0), or the zero vector for a degenerate triangle.
void makeFacet(Facet& facet, const float* p0, const float* p1, const float* p2) {
    float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    // The vertex order decides the side the normal points to: (0,0,0), (1,0,0), (0,1,0) gives
    // (0,0,1), and swapping the last two points gives (0,0,-1).
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                  e1[0] * e2[1] - e1[1] * e2[0]};
    float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Without this test a triangle with no area would divide by zero and carry non-finite normals.
    if (length > 0) {
        float inverse = 1.0f / length;
        n[0] *= inverse;
        n[1] *= inverse;
        n[2] *= inverse;
    }
    facet.set(n, p0, p1, p2);
}

}  // namespace

bool FacetStream::setFacetCount(size_t) { return true; }

bool FacetStream::reserved2() { return true; }

bool FacetStream::addIndexedTriangles(const float* points, size_t pointCount, const uint16_t* triangles,
                                      size_t triangleCount) {
    // An index beyond the points would read foreign memory: refuse the call whole.
    for (size_t i = 0; i < triangleCount * 3; ++i) {
        // All indices are checked in a pass of their own, before the first batch goes out. With 4
        // points the highest valid index is 3.
        if (triangles[i] >= pointCount) {
            return false;
        }
    }
    Facet batch[kConversionBatch];
    size_t filled = 0;
    for (size_t t = 0; t < triangleCount; ++t) {
        const uint16_t* index = triangles + 3 * t;
        makeFacet(batch[filled++], points + 3 * size_t(index[0]), points + 3 * size_t(index[1]),
                  points + 3 * size_t(index[2]));
        if (filled == kConversionBatch) {
            // A refusal here stops the conversion, but batches sent earlier stay with the sink.
            if (!addFacets(batch, filled)) {
                return false;
            }
            filled = 0;
        }
    }
    // The incomplete last batch: 2500 triangles go out as 1024, 1024 and 452. With no triangles
    // addFacets is not called and the answer is true.
    return filled == 0 || addFacets(batch, filled);
}

bool FacetStream::addTriangles(const float* triangles, size_t count) {
    Facet batch[kConversionBatch];
    size_t filled = 0;
    for (size_t t = 0; t < count; ++t) {
        // Nine floats a triangle, so the vertices start at offsets 0, 3 and 6.
        const float* p = triangles + 9 * t;
        makeFacet(batch[filled++], p, p + 3, p + 6);
        if (filled == kConversionBatch) {
            if (!addFacets(batch, filled)) {
                return false;
            }
            filled = 0;
        }
    }
    return filled == 0 || addFacets(batch, filled);
}

bool FacetStream::progress(double) { return true; }

bool FacetStream::setBoundingBox(const BoundingBox3D&) { return true; }

bool ColorFacetStream::setFacetCount(size_t) { return true; }

bool ColorFacetStream::progress(double) { return true; }

bool ColorFacetStream::setBoundingBox(const BoundingBox3D&) { return true; }

bool FacetModificationStream::reserved1() { return true; }

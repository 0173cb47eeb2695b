#pragma once
// The mesh records and the sink interfaces every triangle mesh flows through.
// Stages are plain objects linked by plain pointers: whoever builds a chain
// owns every stage and destroys each through its own type (the interfaces
// have protected, non-virtual destructors). Every operation answers false to
// ask the producer to stop.
//
// Calling order: begin once; setFacetCount at most once before the first
// facet; any number of adds with progress calls between them; setBoundingBox
// at most once after the last facet; end once.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "geometry/BoundingBox3D.h"

// One vertex of a facet: its normal, then its position.
struct FacetVertex {
    float normal[3];
    float position[3];
};

// One triangle as eighteen floats. Arrays of facets are contiguous and are
// copied as raw blocks.
struct Facet {
    FacetVertex vertices[3];

    // The same normal at all three vertices, and the three positions in order.
    void set(const float normal[3], const float* p0, const float* p1, const float* p2) {
        const float* positions[3] = {p0, p1, p2};
        for (int i = 0; i < 3; ++i) {
            std::memcpy(vertices[i].normal, normal, sizeof(vertices[i].normal));
            std::memcpy(vertices[i].position, positions[i], sizeof(vertices[i].position));
        }
    }
};

// A facet with the 32-bit colour its producer attached.
struct ColorFacet {
    uint32_t color;
    Facet facet;
};

static_assert(sizeof(Facet) == 18 * sizeof(float), "a facet is eighteen floats");
static_assert(sizeof(ColorFacet) == 19 * 4, "a coloured facet is nineteen 32-bit words");

class FacetStream {
public:
    // Facets the plain-triangle conversions collect before each addFacets.
    static constexpr size_t kConversionBatch = 1024;
    // The facet count a producer sends when it does not know it.
    static constexpr size_t kUnknownFacetCount = 0xFFFFFFFFu;

    virtual bool begin() = 0;
    // A hint; sinks work without it.
    virtual bool setFacetCount(size_t count);
    virtual bool reserved2();
    // Triangles of three 16-bit indices into `points` (three floats a point).
    // A triangle with an index at or beyond `pointCount` makes the whole call
    // answer false before anything is sent.
    virtual bool addIndexedTriangles(const float* points, size_t pointCount, const uint16_t* triangles,
                                     size_t triangleCount);
    // Triangles of nine floats: three positions in vertex order.
    virtual bool addTriangles(const float* triangles, size_t count);
    virtual bool addFacets(const Facet* facets, size_t count) = 0;
    // The fraction of the producer's work done, 0 to 1.
    virtual bool progress(double fraction);
    virtual bool setBoundingBox(const BoundingBox3D& box);
    virtual bool end() = 0;

protected:
    FacetStream() = default;
    FacetStream(const FacetStream&) = default;
    FacetStream& operator=(const FacetStream&) = default;
    ~FacetStream() = default;
};

class ColorFacetStream {
public:
    virtual bool begin() = 0;
    virtual bool setFacetCount(size_t count);
    virtual bool addColorFacets(const ColorFacet* facets, size_t count) = 0;
    virtual bool progress(double fraction);
    virtual bool setBoundingBox(const BoundingBox3D& box);
    virtual bool end() = 0;

protected:
    ColorFacetStream() = default;
    ColorFacetStream(const ColorFacetStream&) = default;
    ColorFacetStream& operator=(const ColorFacetStream&) = default;
    ~ColorFacetStream() = default;
};

// A pass that rewrites facets in place.
class FacetModificationStream {
public:
    virtual bool begin() = 0;
    virtual bool reserved1();
    virtual bool modifyFacets(Facet* facets, size_t count) = 0;
    virtual bool end() = 0;

protected:
    FacetModificationStream() = default;
    FacetModificationStream(const FacetModificationStream&) = default;
    FacetModificationStream& operator=(const FacetModificationStream&) = default;
    ~FacetModificationStream() = default;
};

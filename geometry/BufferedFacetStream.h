#pragma once
// A filter that collects facets arriving one at a time or in small groups and
// hands them on in blocks, and builds facets from triangles of points, among
// them the twelve of an axis-aligned box. Large arrays bypass the buffer.

#include <cstddef>

#include "base/Memory.h"
#include "geometry/FacetStreamFilter.h"
#include "geometry/Vector3D.h"

// The unit normal of the triangle a, b, c (counter-clockwise seen from the
// side it points to), in double precision; (0, 0, 1) for a degenerate one.
Vector3D triangleNormal(const Vector3D& a, const Vector3D& b, const Vector3D& c);

class BufferedFacetStream : public FacetStreamFilter {
public:
    static constexpr size_t kDefaultCapacity = 910;

    // The target is not owned; the block of `capacity` facets is allocated here.
    explicit BufferedFacetStream(FacetStream* target, size_t capacity = kDefaultCapacity);

    // Buffers an array smaller than the free room; otherwise passes the buffer
    // on and sends the array straight to the target.
    bool addFacets(const Facet* facets, size_t count) override;
    // Passes the buffered facets on, then answers the target's end.
    bool end() override;

    // Empties the buffer into the target; true at once when it is empty.
    bool flush();
    // Appends one facet with the triangle's normal at every vertex; a full
    // buffer is flushed first.
    bool addTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c);
    // The twelve triangles of the box, every normal pointing outward.
    bool addBox(const BoundingBox3D& box);

    size_t getCapacity() const { return capacity_; }
    size_t getBufferedCount() const { return size_t(fill_ - block()); }

private:
    Facet* block() const { return reinterpret_cast<Facet*>(buffer_.data()); }

    MemoryBlock buffer_;
    size_t capacity_;
    Facet* fill_ = nullptr;
    Facet* limit_ = nullptr;
};

// The type under which the rest-material step builds its stock box.
class Triangulator final : public BufferedFacetStream {
public:
    using BufferedFacetStream::BufferedFacetStream;
};

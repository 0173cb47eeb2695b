#pragma once
// Joins the coloured world to the plain one: coloured facets lose their colour
// and reach a plain target in blocks. Only begin, the facets and end reach the
// target; the facet count, progress and the bounding box stop here.

#include <cstddef>

#include "base/Memory.h"
#include "geometry/FacetStream.h"

class ColorToColorlessFacetStreamBinder final : public ColorFacetStream {
public:
    static constexpr size_t kCapacity = 1820;

    // The target is not owned; the block is allocated here (MemoryException).
    explicit ColorToColorlessFacetStreamBinder(FacetStream* target);

    bool begin() override;
    bool setFacetCount(size_t count) override;
    // A full block waits here until the next call or end.
    bool addColorFacets(const ColorFacet* facets, size_t count) override;
    bool progress(double fraction) override;
    bool setBoundingBox(const BoundingBox3D& box) override;
    // Passes the buffered rest on, then answers the target's end.
    bool end() override;

    size_t getBufferedCount() const { return size_t(fill_ - block()); }

private:
    Facet* block() const { return reinterpret_cast<Facet*>(buffer_.data()); }
    FacetStream& target() const;
    // Empties the buffer and hands what it held to the target.
    bool passOn();

    FacetStream* target_;
    MemoryBlock buffer_;
    Facet* fill_ = nullptr;
    Facet* limit_ = nullptr;
};

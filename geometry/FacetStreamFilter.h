#pragma once
// Stages that pass a facet stream on to a target they do not own. A filter
// without a target throws NullPointerException from every forwarded call.

#include <cstddef>

#include "base/Memory.h"
#include "geometry/FacetStream.h"

// Forwards begin, setFacetCount, addFacets, progress, setBoundingBox and end;
// plain triangles are converted here and reach the target as facets.
class FacetStreamFilter : public FacetStream {
public:
    FacetStreamFilter() = default;
    explicit FacetStreamFilter(FacetStream* target) : target_(target) {}
    virtual ~FacetStreamFilter() = default;

    FacetStream* getTarget() const { return target_; }
    void setTarget(FacetStream* target) { target_ = target; }

    bool begin() override;
    bool setFacetCount(size_t count) override;
    bool addFacets(const Facet* facets, size_t count) override;
    bool progress(double fraction) override;
    bool setBoundingBox(const BoundingBox3D& box) override;
    bool end() override;

protected:
    // The target, or NullPointerException when there is none.
    FacetStream& target() const;

    FacetStream* target_ = nullptr;
};

// Forwards all six operations.
class ColorFacetStreamFilter : public ColorFacetStream {
public:
    ColorFacetStreamFilter() = default;
    explicit ColorFacetStreamFilter(ColorFacetStream* target) : target_(target) {}
    virtual ~ColorFacetStreamFilter() = default;

    ColorFacetStream* getTarget() const { return target_; }
    void setTarget(ColorFacetStream* target) { target_ = target; }

    bool begin() override;
    bool setFacetCount(size_t count) override;
    bool addColorFacets(const ColorFacet* facets, size_t count) override;
    bool progress(double fraction) override;
    bool setBoundingBox(const BoundingBox3D& box) override;
    bool end() override;

protected:
    ColorFacetStream& target() const;

    ColorFacetStream* target_ = nullptr;
};

// Collects coloured facets and hands them on in full blocks, the rest at end.
class BufferedColorFacetStream : public ColorFacetStreamFilter {
public:
    static constexpr size_t kCapacity = 862;

    BufferedColorFacetStream() : BufferedColorFacetStream(nullptr) {}
    explicit BufferedColorFacetStream(ColorFacetStream* target);

    bool addColorFacets(const ColorFacet* facets, size_t count) override;
    // The free slots of the buffer (at least one) and their number, for a
    // producer that builds facets in place instead of copying them in.
    ColorFacet* room(size_t& free) {
        free = size_t(limit_ - fill_);
        return fill_;
    }
    // Takes `count` facets (at most the free room) built in the room; a
    // buffer they fill is handed on, as addColorFacets does.
    bool commit(size_t count);
    // Passes the buffered rest on, then forwards end.
    bool end() override;
    // Hands one block to the target.
    virtual bool passOn(const ColorFacet* facets, size_t count);

    size_t getBufferedCount() const { return size_t(fill_ - block()); }

private:
    ColorFacet* block() const { return reinterpret_cast<ColorFacet*>(buffer_.data()); }

    MemoryBlock buffer_;
    ColorFacet* fill_ = nullptr;
    ColorFacet* limit_ = nullptr;
};

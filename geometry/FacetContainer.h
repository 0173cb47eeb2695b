#pragma once
// Facet streams that keep every facet they receive, so that a mesh can be read
// once, changed in place and written out again. The primary container holds
// its facets in fixed blocks of 2048, so a large mesh needs no huge contiguous
// allocation and whole blocks are handed on. Containers ignore begin and end:
// facets of several runs accumulate until clear.

#include <cstddef>
#include <memory>
#include <vector>

#include "base/InputStream.h"
#include "base/Memory.h"
#include "geometry/FacetStream.h"

class FacetContainerInterface : public FacetStream {
public:
    // Answers false.
    virtual bool reserved9() = 0;
    virtual void clear() = 0;
    // Sends every facet to the target: begin, the facets, end. The listener may be null.
    virtual bool exportTo(FacetStream& target, ProgressListener* listener) = 0;
    // Passes every facet through the modification, which rewrites them in place.
    virtual bool modifyWith(FacetModificationStream& modification) = 0;
    virtual size_t getFacetCount() = 0;

protected:
    ~FacetContainerInterface() = default;
};

// One block of 2048 facets.
class SecondaryFacetContainer final : public FacetContainerInterface {
public:
    static constexpr size_t kCapacity = 2048;

    // Allocates the zero-filled block (MemoryException).
    SecondaryFacetContainer();
    ~SecondaryFacetContainer() = default;

    // True while the block has free room.
    bool begin() override;
    // Refuses the whole call (false, nothing copied) when the facets do not fit.
    bool addFacets(const Facet* facets, size_t count) override;
    bool end() override;

    bool reserved9() override;
    // Empties the block; its memory stays.
    void clear() override;
    // The listener is not used.
    bool exportTo(FacetStream& target, ProgressListener* listener) override;
    bool modifyWith(FacetModificationStream& modification) override;
    size_t getFacetCount() override { return count_; }

    size_t getFreeRoom() const { return kCapacity - count_; }
    Facet* getFacets() const { return reinterpret_cast<Facet*>(block_.data()); }
    // Appends one facet; the caller has checked the free room.
    void append(const Facet& facet) { getFacets()[count_++] = facet; }

private:
    MemoryBlock block_;
    size_t count_ = 0;
};

class PrimaryFacetContainer final : public FacetContainerInterface {
public:
    PrimaryFacetContainer() = default;
    ~PrimaryFacetContainer() = default;

    bool begin() override;
    // Fills the last block's free room first, then appends new blocks.
    bool addFacets(const Facet* facets, size_t count) override;
    bool end() override;
    // Appends one facet in constant time.
    void addFacet(const Facet& facet);

    bool reserved9() override;
    void clear() override;
    // Reports (facets sent, total) to the listener before each block and (total, total) at the end.
    bool exportTo(FacetStream& target, ProgressListener* listener) override;
    bool modifyWith(FacetModificationStream& modification) override;
    size_t getFacetCount() override { return total_; }

    size_t getBlockCount() const { return blocks_.size(); }
    SecondaryFacetContainer& getBlock(size_t index) const { return *blocks_[index]; }

private:
    SecondaryFacetContainer& appendBlock();

    std::vector<std::unique_ptr<SecondaryFacetContainer>> blocks_;
    size_t total_ = 0;
    SecondaryFacetContainer* current_ = nullptr;
};

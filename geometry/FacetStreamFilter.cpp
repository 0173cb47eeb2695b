/*
 * Forwards stream calls to a target and, in the buffered variant, regroups coloured facets into
 * full blocks on the way. Each forwarded call fetches the target anew, so it may be set or
 * exchanged after construction, and the target's answer goes back to the producer unchanged. The
 * buffer fills from its start up to a limit pointer, is rewound and handed on when full, and gives
 * up its remainder at end.
 */
#include "geometry/FacetStreamFilter.h"

#include <algorithm>
#include <cstring>

#include "base/Exception.h"

FacetStream& FacetStreamFilter::target() const {
    if (target_ == nullptr) {
        throwException(NullPointerException());
    }
    return *target_;
}

bool FacetStreamFilter::begin() { return target().begin(); }

bool FacetStreamFilter::setFacetCount(size_t count) { return target().setFacetCount(count); }

// The inherited triangle conversions arrive here as well, since they deliver their batches through
// this virtual method.
bool FacetStreamFilter::addFacets(const Facet* facets, size_t count) {
    return target().addFacets(facets, count);
}

bool FacetStreamFilter::progress(double fraction) { return target().progress(fraction); }

bool FacetStreamFilter::setBoundingBox(const BoundingBox3D& box) { return target().setBoundingBox(box); }

bool FacetStreamFilter::end() { return target().end(); }

ColorFacetStream& ColorFacetStreamFilter::target() const {
    if (target_ == nullptr) {
        throwException(NullPointerException());
    }
    return *target_;
}

bool ColorFacetStreamFilter::begin() { return target().begin(); }

bool ColorFacetStreamFilter::setFacetCount(size_t count) { return target().setFacetCount(count); }

bool ColorFacetStreamFilter::addColorFacets(const ColorFacet* facets, size_t count) {
    return target().addColorFacets(facets, count);
}

bool ColorFacetStreamFilter::progress(double fraction) { return target().progress(fraction); }

bool ColorFacetStreamFilter::setBoundingBox(const BoundingBox3D& box) { return target().setBoundingBox(box); }

bool ColorFacetStreamFilter::end() { return target().end(); }

BufferedColorFacetStream::BufferedColorFacetStream(ColorFacetStream* target)
    : ColorFacetStreamFilter(target) {
    buffer_.resize(kCapacity * sizeof(ColorFacet));
    fill_ = block();
    limit_ = block() + kCapacity;
}

bool BufferedColorFacetStream::addColorFacets(const ColorFacet* facets, size_t count) {
    while (count > 0) {
        // With 800 facets buffered and 1000 arriving, 62 complete the first block, 862 make a
        // second and 76 stay buffered.
        size_t n = std::min(count, size_t(limit_ - fill_));
        std::memcpy(fill_, facets, n * sizeof(ColorFacet));
        fill_ += n;
        facets += n;
        count -= n;
        if (fill_ == limit_) {
            // Rewinding before the hand-over keeps at least one slot free between calls, even when
            // the target refuses the block. The facets themselves stay in place until the next
            // write.
            fill_ = block();
            if (!passOn(block(), kCapacity)) {
                return false;
            }
        }
    }
    return true;
}

bool BufferedColorFacetStream::commit(size_t count) {
    // The count is cut to the free room, so the fill pointer cannot pass the limit.
    fill_ += std::min(count, size_t(limit_ - fill_));
    if (fill_ == limit_) {
        fill_ = block();
        return passOn(block(), kCapacity);
    }
    return true;
}

bool BufferedColorFacetStream::end() {
    // The count is derived from the fill pointer, so it must be read before the rewind.
    size_t rest = getBufferedCount();
    fill_ = block();
    // An empty remainder is not sent, and a refused one keeps end from reaching the target.
    if (rest > 0 && !passOn(block(), rest)) {
        return false;
    }
    return target().end();
}

bool BufferedColorFacetStream::passOn(const ColorFacet* facets, size_t count) {
    return target().addColorFacets(facets, count);
}

/*
 * Copies the plain part of each coloured facet into one fixed block, which goes to the target when
 * it is full and more arrives, or at the end. A null target is accepted at construction and raises
 * an exception only when a call needs it. Without end, the last facets stay in the block.
 */
#include "geometry/ColorToColorlessFacetStreamBinder.h"

#include <algorithm>

#include "base/Exception.h"

ColorToColorlessFacetStreamBinder::ColorToColorlessFacetStreamBinder(FacetStream* target) : target_(target) {
    buffer_.resize(kCapacity * sizeof(Facet));
    fill_ = block();
    limit_ = block() + kCapacity;
}

FacetStream& ColorToColorlessFacetStreamBinder::target() const {
    if (target_ == nullptr) {
        throwException(NullPointerException());
    }
    return *target_;
}

bool ColorToColorlessFacetStreamBinder::begin() { return target().begin(); }

bool ColorToColorlessFacetStreamBinder::setFacetCount(size_t) { return true; }

bool ColorToColorlessFacetStreamBinder::progress(double) { return true; }

bool ColorToColorlessFacetStreamBinder::setBoundingBox(const BoundingBox3D&) { return true; }

bool ColorToColorlessFacetStreamBinder::passOn() {
    size_t count = getBufferedCount();
    // Reset before the target answers, so a refused block is dropped, not sent again.
    fill_ = block();
    return target().addFacets(block(), count);
}

bool ColorToColorlessFacetStreamBinder::addColorFacets(const ColorFacet* facets, size_t count) {
    // From an empty block, 2000 facets send 1820 on and leave 180 waiting.
    while (count > 0) {
        if (fill_ == limit_ && !passOn()) {
            return false;
        }
        size_t n = std::min(count, size_t(limit_ - fill_));
        for (size_t i = 0; i < n; ++i) {
            fill_[i] = facets[i].facet;
        }
        fill_ += n;
        facets += n;
        count -= n;
    }
    return true;
}

bool ColorToColorlessFacetStreamBinder::end() {
    // An empty block is not sent; a refused one keeps the target's end from being called.
    if (fill_ != block() && !passOn()) {
        return false;
    }
    return target().end();
}

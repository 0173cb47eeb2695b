/*
 * Stores a facet stream in memory and replays it to another stream or through an in-place
 * modification. The primary container cuts incoming runs into blocks, each a secondary container
 * that copies raw facets behind those it already has. While facets arrive through the primary's
 * add methods, every block but the last stays full, and the running total equals the sum of the
 * block counts. Replay walks the blocks in arrival order and gives up at the first false answer.
 */
#include "geometry/FacetContainer.h"

#include <algorithm>
#include <cstring>

SecondaryFacetContainer::SecondaryFacetContainer() {
    block_.resize(kCapacity * sizeof(Facet));
    std::memset(block_.data(), 0, block_.size());
}

bool SecondaryFacetContainer::begin() { return count_ < kCapacity; }

bool SecondaryFacetContainer::addFacets(const Facet* facets, size_t count) {
    if (count > getFreeRoom()) {
        return false;
    }
    std::memcpy(getFacets() + count_, facets, count * sizeof(Facet));
    count_ += count;
    return true;
}

bool SecondaryFacetContainer::end() { return true; }

bool SecondaryFacetContainer::reserved9() { return false; }

void SecondaryFacetContainer::clear() { count_ = 0; }

bool SecondaryFacetContainer::exportTo(FacetStream& target, ProgressListener*) {
    // A refused begin or addFacets ends the export at once, so the target's end is reached only
    // after both have succeeded.
    if (!target.begin() || !target.addFacets(getFacets(), count_)) {
        return false;
    }
    return target.end();
}

bool SecondaryFacetContainer::modifyWith(FacetModificationStream& modification) {
    if (!modification.begin() || !modification.modifyFacets(getFacets(), count_)) {
        return false;
    }
    return modification.end();
}

bool PrimaryFacetContainer::begin() { return true; }

bool PrimaryFacetContainer::end() { return true; }

bool PrimaryFacetContainer::reserved9() { return false; }

SecondaryFacetContainer& PrimaryFacetContainer::appendBlock() {
    blocks_.push_back(std::make_unique<SecondaryFacetContainer>());
    return *blocks_.back();
}

bool PrimaryFacetContainer::addFacets(const Facet* facets, size_t count) {
    if (!blocks_.empty()) {
        SecondaryFacetContainer& last = *blocks_.back();
        // With 2000 facets in the last block and 100 arriving, 48 go in here and the loop below
        // puts the other 52 into a new block.
        size_t n = std::min(last.getFreeRoom(), count);
        if (n > 0) {
            if (!last.addFacets(facets, n)) {
                return false;
            }
            total_ += n;
            facets += n;
            count -= n;
        }
    }
    while (count > 0) {
        size_t n = std::min(SecondaryFacetContainer::kCapacity, count);
        SecondaryFacetContainer& block = appendBlock();
        // This cannot be refused: the block is new and n is at most its capacity.
        block.addFacets(facets, n);
        total_ += n;
        facets += n;
        count -= n;
    }
    return true;
}

void PrimaryFacetContainer::addFacet(const Facet& facet) {
    // The cached pointer spares the vector lookup while its block has room. It stays valid when
    // the vector grows, because the vector moves the owning pointers and not the blocks.
    if (current_ == nullptr || current_->getFreeRoom() == 0) {
        if (blocks_.empty() || blocks_.back()->getFreeRoom() == 0) {
            appendBlock();
        }
        // The last block is looked up again because addFacets may have appended blocks since the
        // pointer was set.
        current_ = blocks_.back().get();
    }
    current_->append(facet);
    ++total_;
}

void PrimaryFacetContainer::clear() {
    blocks_.clear();
    total_ = 0;
    // The block it pointed to has just been destroyed; null makes the next addFacet start a new
    // one.
    current_ = nullptr;
}

bool PrimaryFacetContainer::exportTo(FacetStream& target, ProgressListener* listener) {
    uint64_t total = total_;
    if (!target.begin()) {
        return false;
    }
    uint64_t sent = 0;
    for (const auto& block : blocks_) {
        // For 5000 facets the reports are 0, 2048 and 4096 before the blocks, then 5000 after the
        // target's end. An empty container sends begin and end with just the final report.
        if (listener != nullptr && !listener->progress(sent, total)) {
            return false;
        }
        size_t count = block->getFacetCount();
        if (!target.addFacets(block->getFacets(), count)) {
            return false;
        }
        sent += count;
    }
    if (!target.end()) {
        return false;
    }
    return listener == nullptr || listener->progress(total, total);
}

bool PrimaryFacetContainer::modifyWith(FacetModificationStream& modification) {
    if (!modification.begin()) {
        return false;
    }
    for (const auto& block : blocks_) {
        // Each block is a separate call. When one answers false, the blocks before it keep their
        // changes.
        if (!modification.modifyFacets(block->getFacets(), block->getFacetCount())) {
            return false;
        }
    }
    return modification.end();
}

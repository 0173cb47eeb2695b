#pragma once
// A coloured filter that shows every facet to an operation on its way to the
// next stage, which receives them unchanged (the regeneration measures the
// box of its STL this way). The operation needs `void add(const ColorFacet&)`,
// or takes a whole block by `void add(const ColorFacet*, size_t)`.

#include <cstddef>

#include "base/Exception.h"
#include "geometry/FacetStream.h"
#include "geometry/FacetStreamFilter.h"

template <class Operation>
class OperatingColorFacetStream final : public ColorFacetStreamFilter {
public:
    // Neither is owned.
    OperatingColorFacetStream(ColorFacetStream* target, Operation* operation)
        : ColorFacetStreamFilter(target), operation_(operation) {}

    // Throws NullPointerException without a next stage or an operation.
    bool addColorFacets(const ColorFacet* facets, size_t count) override {
        if (getTarget() == nullptr || operation_ == nullptr) {
            throwException(NullPointerException());
        }
        if constexpr (requires { operation_->add(facets, count); }) {
            operation_->add(facets, count);
        } else {
            for (size_t i = 0; i < count; ++i) {
                operation_->add(facets[i]);
            }
        }
        return ColorFacetStreamFilter::addColorFacets(facets, count);
    }

private:
    Operation* operation_;
};

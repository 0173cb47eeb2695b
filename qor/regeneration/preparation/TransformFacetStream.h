#pragma once
// The modification pass that moves every facet of a container by one
// operation in place (the regeneration's is the work-plane transform). The
// operation needs `void apply(Facet&) const`.

#include <cstddef>

#include "base/Exception.h"
#include "geometry/FacetStream.h"

template <class Operation>
class TransformFacetStream final : public FacetModificationStream {
public:
    // The operation is not owned; null throws NullPointerException.
    explicit TransformFacetStream(const Operation* operation) : operation_(operation) {
        if (operation == nullptr) {
            throwException(NullPointerException());
        }
    }

    bool begin() override { return true; }
    bool modifyFacets(Facet* facets, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            operation_->apply(facets[i]);
        }
        return true;
    }
    bool end() override { return true; }

private:
    const Operation* operation_;
};

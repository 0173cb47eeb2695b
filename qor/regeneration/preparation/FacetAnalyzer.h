#pragma once
// A facet sink that counts the facets an STL reader hands on and keeps the box
// it reports, showing the reading as the regeneration's progress.

#include <cstdint>
#include <string>

#include "geometry/BoundingBox3D.h"
#include "geometry/FacetStream.h"

class Regenerate;

class FacetAnalyzer final : public FacetStream {
public:
    FacetAnalyzer(Regenerate* regeneration, std::string name);

    bool begin() override;
    bool addFacets(const Facet* facets, size_t count) override;
    bool progress(double fraction) override;
    bool setBoundingBox(const BoundingBox3D& box) override;
    bool end() override;

    uint64_t getFacetCount() const { return facetCount_; }
    const BoundingBox3D& getBoundingBox() const { return box_; }
    const std::string& getName() const { return name_; }

private:
    Regenerate* regeneration_;
    std::string name_;
    uint64_t facetCount_ = 0;
    BoundingBox3D box_;
};

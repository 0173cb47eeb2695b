/*
 * Takes a stream of facets, counting them and keeping the bounding box it is given. Where a
 * regeneration is attached, its goOn decides whether the stream continues; without one, nothing
 * stops it here.
 */
#include "qor/regeneration/FacetAnalyzer.h"

#include "qor/regeneration/Regenerate.h"

FacetAnalyzer::FacetAnalyzer(Regenerate* regeneration, std::string name)
    : regeneration_(regeneration), name_(std::move(name)) {}

bool FacetAnalyzer::begin() {
    facetCount_ = 0;
    box_ = BoundingBox3D();
    return regeneration_ == nullptr || regeneration_->goOn();
}

bool FacetAnalyzer::addFacets(const Facet* /*facets*/, size_t count) {
    facetCount_ += count;
    return regeneration_ == nullptr || regeneration_->goOn();
}

bool FacetAnalyzer::progress(double fraction) {
    if (regeneration_ == nullptr) {
        return true;
    }
    // Read whole, changed and written back, so the status fields not set here keep their values.
    KernelStatus status = regeneration_->getStatus();
    status.progress = fraction;
    status.lines[0] = u"Analyzing external stereolithography.";
    return regeneration_->setStatus(status);
}

bool FacetAnalyzer::setBoundingBox(const BoundingBox3D& box) {
    box_ = box;
    return true;
}

bool FacetAnalyzer::end() { return true; }

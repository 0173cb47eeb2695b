/*
 * Counts facets without looking at their corners and keeps the box exactly as it is reported;
 * whether the reading may go on is answered by the regeneration, through goOn() or setStatus().
 */
#include "qor/regeneration/preparation/FacetAnalyzer.h"

#include "base/CodePage.h"
#include "qor/regeneration/Regenerate.h"

namespace {

const char16_t* const kAnalyzing = u"Analyzing external stereolithography.";

}  // namespace

FacetAnalyzer::FacetAnalyzer(Regenerate* regeneration, std::string name)
    : regeneration_(regeneration), name_(std::move(name)) {}

// Count and box start afresh here, so a second reading doesn't add to the first.
bool FacetAnalyzer::begin() {
    facetCount_ = 0;
    box_ = BoundingBox3D();
    return regeneration_ == nullptr || regeneration_->goOn();
}

bool FacetAnalyzer::addFacets(const Facet* /*facets*/, size_t count) {
    facetCount_ += count;
    return regeneration_ == nullptr || regeneration_->goOn();
}

// Without a regeneration there is nowhere to show progress, and the reading simply continues.
bool FacetAnalyzer::progress(double fraction) {
    if (regeneration_ == nullptr) {
        return true;
    }
    KernelStatus status;
    status.progress = fraction;
    status.lines[0] = kAnalyzing;
    status.lines[1] = kAnalyzing;
    status.lines[2] = toWide(name_);
    return regeneration_->setStatus(status);
}

bool FacetAnalyzer::setBoundingBox(const BoundingBox3D& box) {
    box_ = box;
    return true;
}

bool FacetAnalyzer::end() { return true; }

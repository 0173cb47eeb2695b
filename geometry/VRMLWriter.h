#pragma once
// Writes a mesh as a VRML 2.0 world with one white indexed face set. Every
// vertex becomes its own point, in the order the facets come, so face i is
// always the points 3i, 3i + 1, 3i + 2 and the face list needs no memory
// beyond the count. Lines end with CR LF.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/OutputStream.h"
#include "geometry/FacetStream.h"
#include "geometry/WriteFailure.h"

class VRMLWriter final : public FacetStream {
public:
    // The output is neither closed nor deleted.
    explicit VRMLWriter(OutputStream* output) : output_(output) {}

    // False without an output; otherwise starts a new world (header) and a new count.
    bool begin() override;
    // Writes one point line per vertex; normals are not written.
    bool addFacets(const Facet* facets, size_t count) override;
    // Writes the face list for the facets written and the closing lines.
    bool end() override;
    // Failures of the output are answers, never exceptions: false, with the
    // reason kept here, and every later write and end answer false too.
    // Empty when nothing failed.
    const std::u16string& getFailureText() const { return failure_.text(); }

    uint64_t getFacetCount() const { return facetCount_; }

private:
    void writePoints(const Facet* facets, size_t count);
    void writeFaces();

    OutputStream* output_;
    uint64_t facetCount_ = 0;
    WriteFailure failure_;
};

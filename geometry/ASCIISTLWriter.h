#pragma once
// Writes a mesh as ASCII STL: "solid", seven lines per facet ("facet normal",
// "  outer loop", three "    vertex" lines, "  endloop", "endfacet"),
// "endsolid"; every line ends with CR LF. Normals are computed from the
// positions.

#include <cstddef>
#include <string>

#include "base/BufferedOutputStream.h"
#include "geometry/FacetStream.h"
#include "geometry/WriteFailure.h"

class ASCIISTLWriter final : public FacetStream {
public:
    // No output: begin fails.
    ASCIISTLWriter() = default;
    // Writes into the caller's stream, which it never closes.
    explicit ASCIISTLWriter(OutputStream* output) : output_(output) {}

    // False without an output; otherwise writes "solid".
    bool begin() override;
    bool addFacets(const Facet* facets, size_t count) override;
    // Writes "endsolid", flushes into the output and flushes the output.
    bool end() override;
    // Failures of the output are answers, never exceptions: false, with the
    // reason kept here, and every later write and end answer false too.
    // Empty when nothing failed.
    const std::u16string& getFailureText() const { return failure_.text(); }

private:
    void writeFacets(const Facet* facets, size_t count);

    OutputStream* output_ = nullptr;
    BufferedOutputStream buffer_;
    WriteFailure failure_;
};

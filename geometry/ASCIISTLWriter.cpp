/*
 * Turns facets into ASCII STL text through a buffered stream. begin clears the recorded failure
 * and attaches the buffer to the output, addFacets appends the lines of each facet, and end closes
 * the solid, flushes and detaches. They share one failure record, so after a failed write the
 * later calls are refused until begin runs again.
 */
#include "geometry/ASCIISTLWriter.h"

#include <cmath>

#include "geometry/MeshText.h"
#include "geometry/TriangleNormal.h"

namespace {

// A keyword line followed by three numbers.
void writeNumbersLine(BufferedOutputStream& out, const char* keyword, size_t length, const double* values) {
    // The 64 bytes hold the keyword and the three separating blanks, so a keyword may have up to
    // 61 characters.
    char line[64 + 3 * kMeshNumberRoom];
    char* at = appendMeshText(line, keyword, length);
    for (int i = 0; i < 3; ++i) {
        *at++ = ' ';
        at = appendMeshNumber(at, values[i]);
    }
    out.writeLine(line, size_t(at - line));
}

}  // namespace

bool ASCIISTLWriter::begin() {
    if (output_ == nullptr) {
        return false;
    }
    failure_.clear();
    return guarded(failure_, [&] {
        buffer_.setTarget(output_);
        buffer_.setLineEnd(kLineEndCRLF);
        buffer_.writeLine("solid", 5);
    });
}

bool ASCIISTLWriter::addFacets(const Facet* facets, size_t count) {
    if (failure_.failed()) {
        return false;
    }
    return guarded(failure_, [&] { writeFacets(facets, count); });
}

void ASCIISTLWriter::writeFacets(const Facet* facets, size_t count) {
    for (size_t f = 0; f < count; ++f) {
        double p[3][3];
        for (int v = 0; v < 3; ++v) {
            for (int c = 0; c < 3; ++c) {
                p[v][c] = facets[f].vertices[v].position[c];
            }
        }
        double n[3];
        triangleCross(p[0], p[1], p[2], n);
        toUnitNormal(n);
        // The count must match the literal: "facet normal" has 12 characters.
        writeNumbersLine(buffer_, "facet normal", 12, n);
        buffer_.writeLine("  outer loop", 12);
        for (int v = 0; v < 3; ++v) {
            writeNumbersLine(buffer_, "    vertex", 10, p[v]);
        }
        buffer_.writeLine("  endloop", 9);
        buffer_.writeLine("endfacet", 8);
    }
}

bool ASCIISTLWriter::end() {
    if (output_ == nullptr || failure_.failed()) {
        // Detached here too, so the buffer keeps no pointer to the caller's stream.
        buffer_.setTarget(nullptr);
        return false;
    }
    return guarded(failure_, [&] {
        buffer_.setTarget(output_);
        buffer_.writeLine("endsolid", 8);
        // Must precede the detaching, while the buffer still has its target.
        buffer_.flush();
        buffer_.setTarget(nullptr);
    });
}

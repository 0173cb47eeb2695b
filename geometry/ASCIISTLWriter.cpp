#include "geometry/ASCIISTLWriter.h"

#include <cmath>

#include "geometry/MeshText.h"

namespace {

// A keyword line followed by three numbers.
void writeNumbersLine(BufferedOutputStream& out, const char* keyword, size_t length, const double* values) {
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
    buffer_.setTarget(output_);
    buffer_.setLineEnd(kLineEndCRLF);
    buffer_.writeLine("solid", 5);
    return true;
}

bool ASCIISTLWriter::addFacets(const Facet* facets, size_t count) {
    for (size_t f = 0; f < count; ++f) {
        double p[3][3];
        for (int v = 0; v < 3; ++v) {
            for (int c = 0; c < 3; ++c) {
                p[v][c] = facets[f].vertices[v].position[c];
            }
        }
        double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        double e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                       e1[0] * e2[1] - e1[1] * e2[0]};
        double w = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        if (w >= 1e-18) {
            double inverse = 1.0 / std::sqrt(w);
            n[0] *= inverse;
            n[1] *= inverse;
            n[2] *= inverse;
        } else {
            n[0] = n[1] = 0;
            n[2] = 1;
        }
        writeNumbersLine(buffer_, "facet normal", 12, n);
        buffer_.writeLine("  outer loop", 12);
        for (int v = 0; v < 3; ++v) {
            writeNumbersLine(buffer_, "    vertex", 10, p[v]);
        }
        buffer_.writeLine("  endloop", 9);
        buffer_.writeLine("endfacet", 8);
    }
    return true;
}

bool ASCIISTLWriter::end() {
    if (output_ == nullptr) {
        return false;
    }
    buffer_.setTarget(output_);
    buffer_.writeLine("endsolid", 8);
    buffer_.flush();
    buffer_.setTarget(nullptr);
    return true;
}

/*
 * Turns batches of plain or coloured facets into 50-byte records and sends them block by block to
 * an output stream, either the caller's or one opened on a path. A run goes from begin through an
 * optional setFacetCount and the add calls to end. Both add methods share one template, which
 * fills a buffer two facets at a time and first writes a header if the run has none yet.
 * Exceptions caught from the output become a false answer and a flag that lasts until the next
 * begin; end checks that flag before a new file may replace the old one.
 */
#include "geometry/BinarySTLWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "base/Exception.h"
#include "base/ReplacingFileOutputStream.h"
#include "geometry/TriangleNormal.h"
#include "geometry/WriteFailure.h"

static_assert(std::endian::native == std::endian::little, "records are copied as little-endian memory");

namespace {

// The records of two facets (the same one twice for an odd last record, then
// only the first written): the normal computed in double from the positions,
// (0, 0, 1) for a degenerate triangle, the positions as they are, the
// attribute. One facet in each lane, so both square roots run together.
void fillRecords(uint8_t* first, uint8_t* second, const Facet& a, const Facet& b, uint16_t attributeA,
                 uint16_t attributeB) {
    // Indexed by vertex, then coordinate; lane 0 holds facet a and lane 1 facet b throughout.
    DoubleLanes p[3][3];
#pragma GCC unroll 3
    for (int v = 0; v < 3; ++v) {
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            p[v][c] = DoubleLanes{a.vertices[v].position[c], b.vertices[v].position[c]};
        }
    }
    DoubleLanes n[3];
    triangleCross(p[0], p[1], p[2], n);
    toUnitNormal(n);
    // Copies bytes rather than storing through typed pointers, because with 50-byte records every
    // second one starts off a four-byte boundary. The offsets 12, 24, 36 and 48 follow from three
    // floats per vector.
    auto fill = [&n](uint8_t* record, const Facet& facet, uint16_t attribute, int lane) {
        const float normal[3] = {float(n[0][lane]), float(n[1][lane]), float(n[2][lane])};
        std::memcpy(record, normal, 12);
        std::memcpy(record + 12, facet.vertices[0].position, 12);
        std::memcpy(record + 24, facet.vertices[1].position, 12);
        std::memcpy(record + 36, facet.vertices[2].position, 12);
        std::memcpy(record + 48, &attribute, 2);
    };
    fill(first, a, attributeA, 0);
    if (second != nullptr) {
        fill(second, b, attributeB, 1);
    }
}

// These overloads let writeRecords treat both facet types alike; a plain facet gets attribute 0.
const Facet& facetOf(const Facet& facet) { return facet; }
const Facet& facetOf(const ColorFacet& facet) { return facet.facet; }
uint16_t attributeOf(const Facet&) { return 0; }
// The colour's first two bytes in memory.
uint16_t attributeOf(const ColorFacet& facet) {
    uint16_t attribute;
    std::memcpy(&attribute, &facet.color, 2);
    return attribute;
}

}  // namespace

BinarySTLWriter::BinarySTLWriter(const std::u16string& path) : path_(path) {}

BinarySTLWriter::BinarySTLWriter(OutputStream* output) : output_(output) {}

// A file the writer opened and never ended is dropped with its stream; the old
// file at the path stays as it was.
BinarySTLWriter::~BinarySTLWriter() = default;

// Strict, millimetres and the name "part" give "application/sla;STRICT;MM;part", 30 bytes followed
// by 50 blanks. The options stand before the free-form name because readHeaderOptions scans tokens
// from the front and stops at the first thing that is not one.
void BinarySTLWriter::buildHeader(uint64_t count, uint8_t header[kBinarySTLHeaderSize]) const {
    std::string text = kBinarySTLFormat;
    if (strict_) {
        text += ";STRICT";
    }
    if (unit_ == kSTLUnitMillimeters) {
        text += ";MM";
    } else if (unit_ == kSTLUnitInches) {
        text += ";IN";
    }
    if (!name_.empty()) {
        text += ';';
        text += name_;
    }
    std::memset(header, ' ', 80);
    std::memcpy(header, text.data(), std::min<size_t>(text.size(), 80));
    // A count too large for 32 bits is stored as 0 instead of being truncated to a plausible wrong
    // number.
    uint32_t stored = count > 0xFFFFFFFFu ? 0 : uint32_t(count);
    std::memcpy(header + 80, &stored, 4);
}

void BinarySTLWriter::writeAll(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A write that failed leaves a file that end() must not put in place.
    try {
        while (size > 0) {
            size_t written = output_->write(bytes, size);
            // Without this test an output that accepts nothing would keep the loop running
            // forever.
            if (written == 0) {
                throwException(IOException(u"Would block."));
            }
            // Keeps size from wrapping below zero should an output report more than it was given.
            written = std::min(written, size);
            bytes += written;
            size -= written;
        }
    } catch (...) {
        writeFailed_ = true;
        throw;
    }
}

void BinarySTLWriter::writeHeader(uint64_t count) {
    if (output_ == nullptr) {
        throwException(NullPointerException());
    }
    uint8_t header[kBinarySTLHeaderSize];
    buildHeader(count, header);
    // Not necessarily 0: a caller's stream may already hold data before the header. end returns to
    // this position.
    headerPosition_ = output_->isSeekable() ? output_->seek(0, kSeekCurrent) : -1;
    writeAll(header, sizeof header);
}

bool BinarySTLWriter::begin() {
    if (begun_) {
        return false;
    }
    begun_ = true;
    failure_.clear();
    writeFailed_ = false;
    if (!path_.empty()) {
        if (output_ != nullptr) {
            return false;
        }
        try {
            ownedOutput_ = std::make_unique<ReplacingFileOutputStream>(path_);
        } catch (const Exception& e) {
            fail(e);
            return false;
        }
        output_ = ownedOutput_.get();
    }
    if (output_ == nullptr) {
        return false;
    }
    // Allocated by the first begin and kept for later runs; 1310 records take 65500 bytes.
    if (!records_.isAllocated()) {
        records_.resize(kBlockRecords * kBinarySTLRecordSize);
    }
    facetCount_ = 0;
    headerWritten_ = false;
    headerPosition_ = -1;
    return true;
}

bool BinarySTLWriter::setFacetCount(size_t count) {
    if (!begun_) {
        return false;
    }
    if (!headerWritten_) {
        try {
            writeHeader(count);
        } catch (const Exception& e) {
            return fail(e);
        }
        headerWritten_ = true;
    }
    return !writeFailed_;
}

bool BinarySTLWriter::startRecords() {
    if (!begun_ || output_ == nullptr || writeFailed_) {
        return false;
    }
    if (!headerWritten_) {
        // The count is not known yet, so 0 stands in; an output that cannot seek keeps it.
        writeHeader(0);
        headerWritten_ = true;
    }
    return true;
}

bool BinarySTLWriter::fail(const Exception& failure) {
    writeFailed_ = true;
    if (failure_.empty()) {
        WriteFailure first;
        first.fail(failure);
        failure_ = first.text();
    }
    return false;
}

template <class Source>
bool BinarySTLWriter::writeRecords(const Source* facets, size_t count) {
    try {
        if (!startRecords()) {
            return false;
        }
        size_t left = count;
        while (left > 0) {
            size_t k = std::min(left, kBlockRecords);
            uint8_t* record = records_.data();
            for (size_t i = 0; i < k; i += 2, record += 2 * kBinarySTLRecordSize) {
                // For k = 5 the pairs are (0,1), (2,3) and (4,4), the last with a null second
                // record. As kBlockRecords is even, only the last block of a call can be odd.
                const size_t j = i + 1 < k ? i + 1 : i;
                fillRecords(record, j != i ? record + kBinarySTLRecordSize : nullptr, facetOf(facets[i]),
                            facetOf(facets[j]), attributeOf(facets[i]), attributeOf(facets[j]));
            }
            writeAll(records_.data(), k * kBinarySTLRecordSize);
            facets += k;
            left -= k;
        }
    } catch (const Exception& e) {
        return fail(e);
    }
    // Reached only after all blocks went out, so a call that fails midway adds nothing to the
    // count. 3000 facets go out as 1310, 1310 and 380.
    facetCount_ += count;
    return true;
}

bool BinarySTLWriter::addFacets(const Facet* facets, size_t count) { return writeRecords(facets, count); }

bool BinarySTLWriter::addColorFacets(const ColorFacet* facets, size_t count) {
    return writeRecords(facets, count);
}

bool BinarySTLWriter::progress(double) { return true; }

// The format has no place for a box, so it is accepted and dropped.
bool BinarySTLWriter::setBoundingBox(const BoundingBox3D&) { return true; }

bool BinarySTLWriter::end() {
    if (!begun_) {
        return false;
    }
    bool ok = true;
    try {
        if (output_ != nullptr && output_->isSeekable()) {
            if (headerWritten_) {
                // With the header at 0 and three facets this is 84 + 150 = 234. The new header has
                // the same 84 bytes as the old, so it overwrites no record.
                int64_t endPosition = output_->seek(0, kSeekCurrent);
                output_->seek(headerPosition_, kSeekBegin);
                writeHeader(facetCount_);
                output_->seek(endPosition, kSeekBegin);
            } else {
                writeHeader(facetCount_);
            }
        }
        if (output_ != nullptr) {
            output_->flush();
        }
    } catch (const Exception& e) {
        ok = fail(e);
    }
    ok = ok && !writeFailed_;
    if (ownedOutput_) {
        // The file the writer opened replaces the old one only when written whole.
        try {
            if (ok) {
                static_cast<ReplacingFileOutputStream&>(*ownedOutput_).commit();
            }
        } catch (const Exception& e) {
            ok = fail(e);
        }
        ownedOutput_.reset();
        // Pointed into the stream just destroyed; begin also refuses a path while an output is
        // set.
        output_ = nullptr;
    }
    // Cleared after a failure too, so that the writer can begin again.
    begun_ = false;
    return ok;
}

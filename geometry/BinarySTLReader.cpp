#include "geometry/BinarySTLReader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/Exception.h"
#include "base/FileInputStream.h"
#include "base/IntervalTimer.h"
#include "base/Memory.h"
#include "base/system/File.h"
#include "geometry/TriangleNormal.h"

namespace {

constexpr uint64_t kUnknownCount = 0xFFFFFFFFu;
// Share read, sequential scan.
constexpr FileOpenFlags kReaderOpenFlags = kFileShareRead | kFileSequentialScan;
// A box wider than this in x or y is taken for a damaged file.
constexpr double kCoordinateLimit = 1e30;

// Reads the options that follow the format text in the header: ";" tokens of
// letters, blanks and tabs skipped before each; the scan stops at anything else.
void readHeaderOptions(const uint8_t* header, STLFileInfo& info) {
    size_t length = 0;
    while (length < 80 && header[length] != 0) {
        ++length;
    }
    std::string_view text(reinterpret_cast<const char*>(header), length);
    std::string_view prefix = kBinarySTLFormat;
    if (text.substr(0, prefix.size()) != prefix) {
        return;
    }
    size_t i = prefix.size();
    while (i < length && text[i] == ';') {
        ++i;
        while (i < length && (text[i] == ' ' || text[i] == '\t')) {
            ++i;
        }
        size_t start = i;
        while (i < length && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) {
            ++i;
        }
        std::string_view token = text.substr(start, i - start);
        if (token == "STRICT") {
            info.strict = true;
        } else if (token == "MM") {
            info.unit = kSTLUnitMillimeters;
            info.unitScale = 1.0;
        } else if (token == "IN") {
            info.unit = kSTLUnitInches;
            info.unitScale = 25.4;
        }
    }
}

// Of a and b the smaller, and on a tie b, lane by lane: with b the earlier
// value, of 0 and -0 the first one stays. The same with larger.
DoubleLanes earlierMinimum(DoubleLanes a, DoubleLanes b) { return a < b ? a : b; }
DoubleLanes earlierMaximum(DoubleLanes a, DoubleLanes b) { return a > b ? a : b; }

// Turns records into facets and keeps the box they span. A batch of records
// is run as two halves side by side, one per lane, so that each step works on
// two records at once and the box of each half still folds its records in
// order; the halves' boxes join in order at the end of the batch. The unit
// normals are the two-lane forms of triangleCross and toUnitNormal, so every
// value has the bits of the record-by-record form.
class RecordConverter {
public:
    RecordConverter(const STLFileInfo& info, double factor) : info_(info), factor_(factor) {}

    // False for a coordinate that is not finite or does not fit a float after scaling.
    bool convert(const uint8_t* records, size_t count, Facet* facets) {
        if (info_.swapBytes) {
            return info_.recomputeNormals ? convert<true, true>(records, count, facets)
                                          : convert<true, false>(records, count, facets);
        }
        return info_.recomputeNormals ? convert<false, true>(records, count, facets)
                                      : convert<false, false>(records, count, facets);
    }

    bool isWithinLimits() const {
        return !started_ || (minimum_[0] >= -kCoordinateLimit && minimum_[1] >= -kCoordinateLimit &&
                             maximum_[0] <= kCoordinateLimit && maximum_[1] <= kCoordinateLimit);
    }

    // All zero when nothing was read.
    BoundingBox3D getBox() const {
        if (!started_) {
            return BoundingBox3D();
        }
        return BoundingBox3D(Vector3D(minimum_[0], minimum_[1], minimum_[2]),
                             Vector3D(maximum_[0], maximum_[1], maximum_[2]));
    }

private:
    static constexpr size_t kBatch = 256;

    template <bool Swap, bool Recompute>
    bool convert(const uint8_t* records, size_t count, Facet* facets) {
        // The box changes only when the whole call succeeds.
        double minimum[3] = {minimum_[0], minimum_[1], minimum_[2]};
        double maximum[3] = {maximum_[0], maximum_[1], maximum_[2]};
        bool finite = true;
        for (size_t first = 0; first < count && finite; first += kBatch) {
            size_t n = std::min(kBatch, count - first);
            unpack<Swap>(records + first * kBinarySTLRecordSize, n);
            finite = convertBatch<Recompute>(n, facets + first, minimum, maximum);
        }
        if (!finite) {
            return false;
        }
        if (count > 0) {
            started_ = true;
            std::memcpy(minimum_, minimum, sizeof minimum);
            std::memcpy(maximum_, maximum, sizeof maximum);
        }
        return true;
    }

    // The twelve floats of each record; an odd count is padded with a copy of
    // the last record, which changes no box.
    template <bool Swap>
    void unpack(const uint8_t* records, size_t n) {
        for (size_t r = 0; r < n; ++r) {
            std::memcpy(words_[r], records + r * kBinarySTLRecordSize, sizeof words_[r]);
        }
        if (Swap) {
            for (size_t r = 0; r < n; ++r) {
                for (float& word : words_[r]) {
                    uint32_t bits;
                    std::memcpy(&bits, &word, 4);
                    bits = __builtin_bswap32(bits);
                    std::memcpy(&word, &bits, 4);
                }
            }
        }
        if (n % 2 == 1) {
            std::memcpy(words_[n], words_[n - 1], sizeof words_[n]);
        }
    }

    // Facets of records [0, n) and the box folded on; false when a coordinate
    // is not finite once scaled (the facets and box are then of no use).
    template <bool Recompute>
    bool convertBatch(size_t n, Facet* facets, double minimum[3], double maximum[3]) const {
        const size_t half = (n + 1) / 2;
        const DoubleLanes factor = {factor_, factor_};
        DoubleLanes low[3], high[3];
        for (int c = 0; c < 3; ++c) {
            low[c] = DoubleLanes{HUGE_VAL, HUGE_VAL};
            high[c] = DoubleLanes{-HUGE_VAL, -HUGE_VAL};
        }
        // One in each lane while every coordinate fits a float (a mask
        // of doubles, not of integers, which SSE2 selects in registers).
        const DoubleLanes zero = {0, 0};
        const DoubleLanes one = {1, 1};
        DoubleLanes fits = one;
        for (size_t a = 0; a < half; ++a) {
            const size_t b = a + half;
            const float* wordsA = words_[a];
            const float* wordsB = words_[b];
            // The loops over coordinates are unrolled in full so that the
            // values stay in registers.
            DoubleLanes p[9];
#pragma GCC unroll 9
            for (int k = 0; k < 9; ++k) {
                p[k] = DoubleLanes{double(wordsA[3 + k]), double(wordsB[3 + k])} * factor;
                fits = ((p[k] <= FLT_MAX) & (p[k] >= -FLT_MAX)) ? fits : zero;
            }
#pragma GCC unroll 9
            for (int c = 0; c < 3; ++c) {
                // Each half's box in record order: the record's three vertices
                // first, then the record against what came before it.
                low[c] = earlierMinimum(earlierMinimum(p[6 + c], earlierMinimum(p[3 + c], p[c])), low[c]);
                high[c] = earlierMaximum(earlierMaximum(p[6 + c], earlierMaximum(p[3 + c], p[c])), high[c]);
            }
            DoubleLanes normal[3];
            if (Recompute) {
                triangleCross(p, p + 3, p + 6, normal);
            } else {
#pragma GCC unroll 9
                for (int c = 0; c < 3; ++c) {
                    normal[c] = DoubleLanes{double(wordsA[c]), double(wordsB[c])};
                }
            }
            toUnitNormal(normal);
            store(facets + a, normal, p, 0);
            if (b < n) {
                store(facets + b, normal, p, 1);
            }
        }
        // The first half came before the second.
        for (int lane = 0; lane < 2; ++lane) {
            for (int c = 0; c < 3; ++c) {
                minimum[c] = low[c][lane] < minimum[c] ? low[c][lane] : minimum[c];
                maximum[c] = high[c][lane] > maximum[c] ? high[c][lane] : maximum[c];
            }
        }
        return fits[0] != 0 && fits[1] != 0;
    }

    // Straight into the facet, float by float: staging the floats in an
    // array first makes the copies read what was just written in smaller pieces.
    static void store(Facet* facet, const DoubleLanes unit[3], const DoubleLanes p[9], int lane) {
        const float normal[3] = {float(unit[0][lane]), float(unit[1][lane]), float(unit[2][lane])};
#pragma GCC unroll 9
        for (int v = 0; v < 3; ++v) {
            FacetVertex& vertex = facet->vertices[v];
#pragma GCC unroll 9
            for (int c = 0; c < 3; ++c) {
                vertex.normal[c] = normal[c];
                vertex.position[c] = float(p[3 * v + c][lane]);
            }
        }
    }

    const STLFileInfo& info_;
    double factor_;
    bool started_ = false;
    // Empty until the first position.
    double minimum_[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double maximum_[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    // The records of one batch, one more for the padding.
    float words_[kBatch + 1][12];
};

// The number of records a stream of `size` bytes holds (kUnknownCount when
// the size is unknown or beyond what a 32-bit count can name).
uint64_t recordCountOf(uint64_t size) {
    if (size == 0) {
        return kUnknownCount;
    }
    uint64_t body = size - kBinarySTLHeaderSize;
    return body < kBinarySTLRecordSize * (uint64_t(1) << 32) ? body / kBinarySTLRecordSize : kUnknownCount;
}

// Reads records in blocks, converts them and hands the facets to the target,
// reporting progress about once a second. True when the stream ended after
// the last whole record.
class RecordPump {
public:
    RecordPump(InputStream& stream, FacetStream& target, RecordConverter& converter, uint64_t size)
        : stream_(stream), target_(target), converter_(converter), size_(size) {
        readBuffer_.resize(kCapacity);
        facetBuffer_.resize(kRecords * sizeof(Facet));
        timer_.interval = 1000000;
    }

    bool run(uint64_t expected) {
        uint64_t remaining = expected;
        while (remaining > 0) {
            size_t n;
            try {
                n = stream_.read(readBuffer_.data() + filled_, kCapacity - filled_);
            } catch (const EndOfStreamException&) {
                break;
            }
            if (n == 0) {
                break;
            }
            filled_ += n;
            bytesRead_ += n;
            size_t records = std::min<uint64_t>(filled_ / kBinarySTLRecordSize, remaining);
            if (!pass(records)) {
                return false;
            }
            remaining -= records;
            size_t used = records * kBinarySTLRecordSize;
            filled_ -= used;
            std::memmove(readBuffer_.data(), readBuffer_.data() + used, filled_);
        }
        // Bytes past the last whole record: left in the buffer, or not read at all.
        return filled_ == 0 && (size_ == 0 || bytesRead_ >= size_);
    }

private:
    static constexpr size_t kRecords = BinarySTLWriter::kBlockRecords;
    static constexpr size_t kCapacity = kRecords * kBinarySTLRecordSize;

    // Converts and sends the first `records` records of the buffer.
    bool pass(size_t records) {
        Facet* facets = reinterpret_cast<Facet*>(facetBuffer_.data());
        if (!converter_.convert(readBuffer_.data(), records, facets) || !converter_.isWithinLimits()) {
            return false;
        }
        if (records > 0 && !target_.addFacets(facets, records)) {
            return false;
        }
        if (timer_.isDue()) {
            double fraction = size_ == 0 ? 0.0 : std::clamp(double(bytesRead_) / double(size_), 0.0, 1.0);
            return target_.progress(fraction);
        }
        return true;
    }

    InputStream& stream_;
    FacetStream& target_;
    RecordConverter& converter_;
    uint64_t size_;
    MemoryBlock readBuffer_;
    MemoryBlock facetBuffer_;
    IntervalTimer timer_;
    uint64_t bytesRead_ = kBinarySTLHeaderSize;
    size_t filled_ = 0;
};

}  // namespace

bool readBinarySTL(STLFileInfo& info, const std::u16string& path) {
    FileInputStream stream(path, kReaderOpenFlags);
    return readBinarySTL(info, stream);
}

bool readBinarySTL(STLFileInfo& info, InputStream& stream) {
    if (info.target == nullptr) {
        return false;
    }
    FacetStream& target = *info.target;
    uint64_t size = stream.getSize();
    uint64_t expected = recordCountOf(size);
    if (!target.begin()) {
        return false;
    }
    uint8_t header[kBinarySTLHeaderSize];
    try {
        readFully(stream, header, sizeof header);
    } catch (...) {
        return false;
    }
    if (!target.setFacetCount(size_t(expected))) {
        return false;
    }
    readHeaderOptions(header, info);
    double factor = info.useHeaderUnit && info.unit != kSTLUnitNone ? info.unitScale : info.scale;
    if (!target.progress(0.0)) {
        return false;
    }
    RecordConverter converter(info, factor);
    try {
        RecordPump pump(stream, target, converter, size);
        if (!pump.run(expected)) {
            return false;
        }
    } catch (...) {
        return false;
    }
    info.boundingBox = converter.getBox();
    if (!target.setBoundingBox(info.boundingBox) || !target.progress(1.0)) {
        return false;
    }
    return target.end();
}

bool hasSTLHeader(const std::u16string& path) {
    File file(path, kFileAccessRead, kFileShareRead | kFileShareDelete);
    if (!file.isOpen()) {
        return false;
    }
    uint8_t header[kBinarySTLHeaderSize];
    FileTransfer transfer = file.read(header, sizeof header);
    return transfer.error == 0 && transfer.count == sizeof header;
}

bool isCompleteBinarySTL(const std::u16string& path) {
    File file(path, kFileAccessRead, kFileShareRead | kFileShareDelete);
    if (!file.isOpen()) {
        return false;
    }
    uint8_t header[kBinarySTLHeaderSize];
    FileTransfer transfer = file.read(header, sizeof header);
    if (transfer.error != 0 || transfer.count != sizeof header) {
        return false;
    }
    uint32_t declared;
    std::memcpy(&declared, header + 80, 4);
    return kBinarySTLHeaderSize + kBinarySTLRecordSize * uint64_t(declared) == file.getSize();
}

bool repairBinarySTL(const std::u16string& path, int options) {
    File file;
    if (file.open(path, kFileAccessRead | kFileAccessWrite, kFileShareRead) != 0) {
        return false;
    }
    uint64_t length = file.getSize();
    if (length < kBinarySTLHeaderSize) {
        return false;
    }
    uint8_t header[kBinarySTLHeaderSize];
    FileTransfer transfer = file.read(header, sizeof header);
    if (transfer.error != 0 || transfer.count != sizeof header) {
        return false;
    }
    uint32_t declared;
    std::memcpy(&declared, header + 80, 4);
    if (kBinarySTLHeaderSize + kBinarySTLRecordSize * uint64_t(declared) == length) {
        return true;
    }
    if ((options & kRepairRecount) == 0) {
        return false;
    }
    uint64_t complete =
        std::min<uint64_t>((length - kBinarySTLHeaderSize) / kBinarySTLRecordSize, kUnknownCount);
    uint32_t count = uint32_t(complete);
    std::memcpy(header + 80, &count, 4);
    if (file.seek(0, kSeekBegin) != 0) {
        return false;
    }
    transfer = file.write(header, sizeof header);
    if (transfer.error != 0 || transfer.count != sizeof header) {
        return false;
    }
    uint64_t end = kBinarySTLHeaderSize + kBinarySTLRecordSize * complete;
    if (file.seek(int64_t(end), kSeekBegin) != end) {
        return false;
    }
    return file.setEnd() == 0;
}

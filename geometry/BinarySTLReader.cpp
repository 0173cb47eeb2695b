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

template <bool Swap>
float readFloat(const uint8_t* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    if (Swap) {
        word = __builtin_bswap32(word);
    }
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

// Turns records into facets and keeps the box they span.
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
    template <bool Swap, bool Recompute>
    bool convert(const uint8_t* records, size_t count, Facet* facets) {
        const double factor = factor_;
        double minimum[3] = {minimum_[0], minimum_[1], minimum_[2]};
        double maximum[3] = {maximum_[0], maximum_[1], maximum_[2]};
        bool finite = true;
        for (size_t r = 0; r < count; ++r) {
            const uint8_t* record = records + r * kBinarySTLRecordSize;
            double position[3][3];
            float stored[3][3];
            for (int v = 0; v < 3; ++v) {
                for (int c = 0; c < 3; ++c) {
                    double value = double(readFloat<Swap>(record + 12 + 12 * v + 4 * c)) * factor;
                    finite &= std::fabs(value) <= FLT_MAX;
                    position[v][c] = value;
                    stored[v][c] = finite ? float(value) : 0.0f;
                    minimum[c] = value < minimum[c] ? value : minimum[c];
                    maximum[c] = value > maximum[c] ? value : maximum[c];
                }
            }
            if (!finite) {
                return false;
            }
            double n[3];
            if (Recompute) {
                double e1[3], e2[3];
                for (int c = 0; c < 3; ++c) {
                    e1[c] = position[1][c] - position[0][c];
                    e2[c] = position[2][c] - position[0][c];
                }
                n[0] = e1[1] * e2[2] - e1[2] * e2[1];
                n[1] = e1[2] * e2[0] - e1[0] * e2[2];
                n[2] = e1[0] * e2[1] - e1[1] * e2[0];
            } else {
                for (int c = 0; c < 3; ++c) {
                    n[c] = readFloat<Swap>(record + 4 * c);
                }
            }
            double squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
            float normal[3] = {0, 0, 1};
            if (squared >= 1e-18 && squared <= DBL_MAX) {
                double inverse = 1.0 / std::sqrt(squared);
                normal[0] = float(n[0] * inverse);
                normal[1] = float(n[1] * inverse);
                normal[2] = float(n[2] * inverse);
            }
            facets[r].set(normal, stored[0], stored[1], stored[2]);
        }
        if (count > 0) {
            started_ = true;
            std::memcpy(minimum_, minimum, sizeof minimum);
            std::memcpy(maximum_, maximum, sizeof maximum);
        }
        return true;
    }

    const STLFileInfo& info_;
    double factor_;
    bool started_ = false;
    // Empty until the first position.
    double minimum_[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double maximum_[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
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
    uint64_t expected = kUnknownCount;
    if (size != 0) {
        uint64_t body = size - kBinarySTLHeaderSize;
        if (body < kBinarySTLRecordSize * (uint64_t(1) << 32)) {
            expected = body / kBinarySTLRecordSize;
        }
    }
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

    constexpr size_t kRecords = BinarySTLWriter::kBlockRecords;
    constexpr size_t kCapacity = kRecords * kBinarySTLRecordSize;
    MemoryBlock readBuffer;
    readBuffer.resize(kCapacity);
    MemoryBlock facetBuffer;
    facetBuffer.resize(kRecords * sizeof(Facet));
    Facet* facets = reinterpret_cast<Facet*>(facetBuffer.data());
    RecordConverter converter(info, factor);
    IntervalTimer timer;
    timer.interval = 1000000;
    uint64_t bytesRead = kBinarySTLHeaderSize;
    uint64_t remaining = expected;
    size_t filled = 0;
    try {
        while (remaining > 0) {
            size_t n;
            try {
                n = stream.read(readBuffer.data() + filled, kCapacity - filled);
            } catch (const EndOfStreamException&) {
                break;
            }
            if (n == 0) {
                break;
            }
            filled += n;
            bytesRead += n;
            size_t records = std::min<uint64_t>(filled / kBinarySTLRecordSize, remaining);
            if (!converter.convert(readBuffer.data(), records, facets)) {
                return false;
            }
            if (!converter.isWithinLimits()) {
                return false;
            }
            if (records > 0 && !target.addFacets(facets, records)) {
                return false;
            }
            if (timer.isDue()) {
                double fraction = size == 0 ? 0.0 : std::clamp(double(bytesRead) / double(size), 0.0, 1.0);
                if (!target.progress(fraction)) {
                    return false;
                }
            }
            remaining -= records;
            size_t used = records * kBinarySTLRecordSize;
            filled -= used;
            std::memmove(readBuffer.data(), readBuffer.data() + used, filled);
        }
    } catch (...) {
        return false;
    }
    // Bytes past the last whole record: left in the buffer, or not read at all.
    if (filled != 0 || (size != 0 && bytesRead < size)) {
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

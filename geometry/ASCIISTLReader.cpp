#include "geometry/ASCIISTLReader.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/DecimalText.h"
#include "base/Exception.h"
#include "base/FileInputStream.h"
#include "base/Memory.h"
#include "base/TextConversion.h"
#include "base/TextInputStream.h"
#include "geometry/TriangleNormal.h"

namespace {

// Share read, sequential scan.
constexpr FileOpenFlags kReaderOpenFlags = kFileShareRead | kFileSequentialScan;
// The detector looks no further than this into a file.
constexpr size_t kDetectionLimit = 16384;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The 80-byte header and the facet count of binary STL.
constexpr size_t kBinarySTLHeaderSize = 84;

// Whether the file is exactly as long as a binary STL with the facet count stored
// at offset 80: then it is binary, even when its header starts with "solid".
bool hasBinarySTLSize(const char* header, uint64_t fileSize) {
    uint64_t count = 0;
    for (int i = 3; i >= 0; --i) {
        count = count << 8 | static_cast<unsigned char>(header[80 + i]);
    }
    return fileSize == kBinarySTLHeaderSize + 50 * count;
}

// A cursor over one line.
struct Cursor {
    const char* at;
    const char* end;

    void skipBlanks() {
        while (at != end && isBlank(*at)) {
            ++at;
        }
    }
    bool atEnd() const { return at == end; }

    // Takes `word` when it stands here followed by the end, a blank or a tab,
    // and the blanks after it.
    bool take(std::string_view word) {
        size_t left = size_t(end - at);
        if (left < word.size() || std::memcmp(at, word.data(), word.size()) != 0) {
            return false;
        }
        if (left > word.size() && !isBlank(at[word.size()])) {
            return false;
        }
        at += word.size();
        skipBlanks();
        return true;
    }

    // A number as strtod reads it, followed by the end, a blank or a tab. An
    // underflow is refused; so is a value that is not finite, unless `anyValue`.
    double number(bool anyValue) {
        if (at == end) {
            return 0;
        }
        std::string_view text(at, size_t(end - at));
        ScannedDouble scanned;
        if (!scanDecimal(text, scanned)) {
            scanned = scanDouble(text);
        }
        if ((scanned.value == 0 && scanned.outOfRange) || (!anyValue && !std::isfinite(scanned.value))) {
            throwException(ParseException());
        }
        at += scanned.length;
        if (at != end && !isBlank(*at)) {
            throwException(ParseException());
        }
        skipBlanks();
        return scanned.value;
    }

    void numbers(double values[3], bool anyValue = false) {
        for (int i = 0; i < 3; ++i) {
            values[i] = number(anyValue);
        }
    }
};

enum class State { BeforeSolid, InSolid, InFacet, InLoop, EndOfLoop, EndOfFacet };

class ASCIISTLParser {
public:
    ASCIISTLParser(ASCIISTLFileInfo& info, InputStream& stream)
        : info_(info), target_(*info.target), lines_(&stream) {
        buffer_.resize(kASCIISTLBlock * sizeof(Facet));
        size_ = stream.getSize();
    }

    bool run() {
        if (!target_.begin() || !target_.progress(0.0)) {
            return false;
        }
        try {
            for (;;) {
                if (count_ == kASCIISTLBlock && !passOn()) {
                    return false;
                }
                ++lineNumber_;
                Line line = lines_.readLine();
                parse(Cursor{line.text, line.text + line.length});
            }
        } catch (const EndOfStreamException&) {
        } catch (const InterruptedIOException&) {
            return false;
        } catch (...) {
            if (count_ > 0) {
                size_t count = count_;
                count_ = 0;
                if (!target_.addFacets(facets(), count)) {
                    return false;
                }
            }
            info_.boundingBox = box();
            target_.setBoundingBox(info_.boundingBox);
            target_.end();
            throw;
        }
        if (count_ > 0 && !passOn()) {
            return false;
        }
        info_.boundingBox = box();
        if (!target_.setBoundingBox(info_.boundingBox) || !target_.progress(1.0)) {
            return false;
        }
        return target_.end();
    }

private:
    Facet* facets() const { return reinterpret_cast<Facet*>(buffer_.data()); }

    // Hands the buffered facets on and reports the bytes consumed.
    bool passOn() {
        size_t count = count_;
        count_ = 0;
        if (!target_.addFacets(facets(), count)) {
            return false;
        }
        double fraction = size_ == 0 ? 0.0 : double(lines_.getByteCount()) / double(size_);
        return target_.progress(fraction);
    }

    [[noreturn]] void failAtLine() { throwException(ParseException(int32_t(lineNumber_))); }

    void parse(Cursor line) {
        line.skipBlanks();
        if (line.atEnd()) {
            return;
        }
        switch (state_) {
            case State::BeforeSolid:
                if (!line.take("solid")) {
                    throwException(ParseException());
                }
                state_ = State::InSolid;
                break;
            case State::InSolid:
                if (line.take("facet")) {
                    if (!line.take("normal")) {
                        throwException(ParseException());
                    }
                    // A normal that is not finite is unusable, not an error: the
                    // facet gets its normal as for a zero-length one.
                    line.numbers(normal_, true);
                    state_ = State::InFacet;
                } else if (line.take("endsolid") || (line.take("end") && line.take("solid"))) {
                    state_ = State::BeforeSolid;
                } else {
                    failAtLine();
                }
                break;
            case State::InFacet:
                if (!line.take("outer") || !line.take("loop")) {
                    throwException(ParseException());
                }
                vertex_ = 0;
                state_ = State::InLoop;
                break;
            case State::InLoop:
                if (!line.take("vertex")) {
                    throwException(ParseException());
                }
                line.numbers(positions_[vertex_]);
                for (double value : positions_[vertex_]) {
                    // A coordinate must stay finite as a float.
                    if (!(std::fabs(value) <= FLT_MAX)) {
                        throwException(ParseException());
                    }
                }
                if (++vertex_ == 3) {
                    state_ = State::EndOfLoop;
                }
                break;
            case State::EndOfLoop:
                if (!line.take("endloop") && !(line.take("end") && line.take("loop"))) {
                    failAtLine();
                }
                state_ = State::EndOfFacet;
                break;
            case State::EndOfFacet:
                if (!line.take("endfacet") && !(line.take("end") && line.take("facet"))) {
                    failAtLine();
                }
                completeFacet();
                state_ = State::InSolid;
                break;
        }
    }

    void completeFacet() {
        if (!started_) {
            std::memcpy(minimum_, positions_[0], sizeof minimum_);
            std::memcpy(maximum_, positions_[0], sizeof maximum_);
            started_ = true;
        }
        // Of equal values (0 and -0) the later one stays.
        for (const auto& p : positions_) {
            for (int c = 0; c < 3; ++c) {
                minimum_[c] = p[c] <= minimum_[c] ? p[c] : minimum_[c];
                maximum_[c] = p[c] >= maximum_[c] ? p[c] : maximum_[c];
            }
        }
        double n[3];
        if (info_.recomputeNormals) {
            triangleCross(positions_[0], positions_[1], positions_[2], n);
        } else {
            std::memcpy(n, normal_, sizeof n);
        }
        toUnitNormal(n);
        const float normal[3] = {float(n[0]), float(n[1]), float(n[2])};
        float stored[3][3];
        for (int v = 0; v < 3; ++v) {
            for (int c = 0; c < 3; ++c) {
                stored[v][c] = float(positions_[v][c]);
            }
        }
        facets()[count_++].set(normal, stored[0], stored[1], stored[2]);
    }

    BoundingBox3D box() const {
        if (!started_) {
            return BoundingBox3D();
        }
        return BoundingBox3D(Vector3D(minimum_[0], minimum_[1], minimum_[2]),
                             Vector3D(maximum_[0], maximum_[1], maximum_[2]));
    }

    ASCIISTLFileInfo& info_;
    FacetStream& target_;
    TextInputStream lines_;
    uint64_t size_ = 0;
    MemoryBlock buffer_;
    size_t count_ = 0;
    uint32_t lineNumber_ = 0;
    State state_ = State::BeforeSolid;
    double normal_[3] = {0, 0, 0};
    double positions_[3][3] = {};
    int vertex_ = 0;
    bool started_ = false;
    double minimum_[3] = {0, 0, 0};
    double maximum_[3] = {0, 0, 0};
};

}  // namespace

bool readASCIISTL(ASCIISTLFileInfo& info, const std::u16string& path) {
    FileInputStream stream(path, kReaderOpenFlags);
    return readASCIISTL(info, stream);
}

bool readASCIISTL(ASCIISTLFileInfo& info, InputStream& stream) {
    if (info.target == nullptr) {
        return false;
    }
    ASCIISTLParser parser(info, stream);
    return parser.run();
}

bool isASCIISTL(const std::u16string& path) {
    FileInputStream stream;
    if (!stream.open(path, kReaderOpenFlags)) {
        return false;
    }
    // Only the first bytes matter, so they are read into a bounded buffer
    // (a binary file may hold no line end for megabytes).
    char bytes[kDetectionLimit + 2];
    size_t size = 0;
    try {
        while (size < sizeof bytes) {
            size += stream.read(bytes + size, sizeof bytes - size);
        }
    } catch (const EndOfStreamException&) {
    } catch (const Exception&) {
        return false;
    }
    if (size >= kBinarySTLHeaderSize && hasBinarySTLSize(bytes, stream.getSize())) {
        return false;
    }
    bool whole = size < sizeof bytes;  // the file ended within the buffer
    size_t at = 0;
    while (at < size) {
        size_t begin = at;
        while (at < size && bytes[at] != '\r' && bytes[at] != '\n') {
            ++at;
        }
        size_t lineEnd = at;
        if (at == size && !whole) {
            return false;  // a line longer than the part looked at
        }
        if (at < size) {
            char partner = bytes[at] == '\r' ? '\n' : '\r';
            ++at;
            if (at < size && bytes[at] == partner) {
                ++at;
            }
        }
        if (at > kDetectionLimit) {
            return false;
        }
        for (size_t i = begin; i < lineEnd; ++i) {
            // Control characters mark binary data; bytes from 0x80 on may be a
            // UTF-8 or Latin-1 solid name.
            auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte < 0x20 && byte != '\t') {
                return false;
            }
        }
        Cursor line{bytes + begin, bytes + lineEnd};
        line.skipBlanks();
        if (!line.atEnd() && line.take("solid")) {
            return true;
        }
    }
    return false;
}

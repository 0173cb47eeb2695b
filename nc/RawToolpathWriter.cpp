/*
 * Encodes each ToolpathStream call as one record for the raw cache file. The method builds a
 * temporary Record by chaining its code and fields, and put hands the collected bytes to the
 * output stream in a single write. Field order and widths must match what replayRecord in the
 * reader consumes, because records carry no overall length.
 */
#include "nc/RawToolpathWriter.h"

#include <bit>
#include <cstring>
#include <string>

#include "base/Exception.h"
#include "base/OutputStream.h"
#include "base/Reference.h"
#include "geometry/Vector3D.h"
#include "nc/RawToolpathReader.h"

static_assert(std::endian::native == std::endian::little, "cache records are written as they lie in memory");

// One record collected in memory and written with one call.
class RawToolpathWriter::Record {
public:
    explicit Record(uint8_t code) { bytes.push_back(static_cast<char>(code)); }

    // The type of `v` alone decides how many bytes go into the file, which is why callers cast int
    // to int32_t first.
    template <class T>
    Record& value(T v) {
        bytes.append(reinterpret_cast<const char*>(&v), sizeof(v));
        return *this;
    }
    Record& point(const Vector3D& p) { return value(p.x).value(p.y).value(p.z); }
    // A null text is written empty.
    Record& text(const char* t) {
        size_t length = t == nullptr ? 0 : std::strlen(t);
        // Stays set once any text of the record is too long, so a good value cannot hide an
        // overlong name. 1048576 bytes pass, 1048577 do not.
        tooLong = tooLong || length > RAW_TOOLPATH_MAXIMUM_TEXT;
        value(static_cast<uint32_t>(length));
        bytes.append(t == nullptr ? "" : t, length);
        return *this;
    }
    Record& wideText(const char16_t* t) {
        size_t units = t == nullptr ? 0 : std::char_traits<char16_t>::length(t);
        // Length and limit count bytes, not code units: two units are stored as 4, and the longest
        // wide text has 524288 units.
        size_t length = 2 * units;
        tooLong = tooLong || length > RAW_TOOLPATH_MAXIMUM_TEXT;
        value(static_cast<uint32_t>(length));
        if (length != 0)
            bytes.append(reinterpret_cast<const char*>(t), length);
        return *this;
    }

    std::string bytes;
    bool tooLong = false;
};

bool RawToolpathWriter::put(const Record& record) {
    if (out_ == nullptr)
        throwNullPointerException();
    // Refused before anything is written, so the stream still ends at a record boundary.
    if (record.tooLong)
        return false;
    try {
        // A short write counts as failure, though part of the record may then already be in the
        // stream.
        return out_->write(record.bytes.data(), record.bytes.size()) == record.bytes.size();
    } catch (const IOException&) {
        return false;
    }
}

using namespace RawToolpathRecord;

// The order of calls is not checked here: if another call comes first, the reader rejects the file
// at its first byte.
bool RawToolpathWriter::begin() { return put(Record(BEGIN)); }
bool RawToolpathWriter::toolChange() { return put(Record(TOOL_CHANGE)); }
bool RawToolpathWriter::beginPass() { return put(Record(BEGIN_PASS)); }
bool RawToolpathWriter::dwell(double seconds) { return put(Record(DWELL).value(seconds)); }

bool RawToolpathWriter::move(const Vector3D& to, int type) {
    return put(Record(MOVE).point(to).value(static_cast<int32_t>(type)));
}

bool RawToolpathWriter::arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) {
    // Stores the end point ahead of the centre, the reverse of the parameter order; the reader
    // swaps them back.
    return put(Record(ARC).point(to).point(center).point(normal).value(static_cast<int32_t>(type)));
}

bool RawToolpathWriter::move5D(const Vector3D& to, const Vector3D& direction, int type) {
    return put(Record(MOVE_5D).point(to).point(direction).value(static_cast<int32_t>(type)));
}

bool RawToolpathWriter::beginGroup(const char* id) { return put(Record(BEGIN_GROUP).text(id)); }
bool RawToolpathWriter::endGroup() { return put(Record(END_GROUP)); }

bool RawToolpathWriter::setIntegerParameter(const char* name, int value) {
    // For the name "ab" this makes 11 bytes: code 1, length 4, text 2, value 4.
    return put(Record(INTEGER_PARAMETER).text(name).value(static_cast<int32_t>(value)));
}

bool RawToolpathWriter::setFloatParameter(const char* name, double value) {
    return put(Record(FLOAT_PARAMETER).text(name).value(value));
}

bool RawToolpathWriter::setStringParameter(const char* name, const char* value) {
    return put(Record(STRING_PARAMETER).text(name).text(value));
}

bool RawToolpathWriter::setWideStringParameter(const char* name, const char16_t* value) {
    return put(Record(WIDE_STRING_PARAMETER).text(name).wideText(value));
}

bool RawToolpathWriter::reserved15(uint32_t code) { return put(Record(COMMAND).value(code)); }

bool RawToolpathWriter::end() {
    if (!put(Record(END)))
        return false;
    // Flushing here lets an IOException from bytes still held in a buffer turn the answer to
    // false.
    try {
        out_->flush();
    } catch (const IOException&) {
        return false;
    }
    return true;
}

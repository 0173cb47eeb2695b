/*
 * Turns the bytes of a cache file back into calls on a ToolpathStream. RawToolpathReader::read
 * puts a buffer in front of the stream and hands it to replayRawToolpath, which checks the first
 * byte, begins the target and then takes one code byte at a time, leaving the payload to
 * replayRecord. Damage travels as an exception from the small read and check functions until the
 * loop turns it into an error text, while a refusal by the target travels as a false return.
 */
#include "nc/RawToolpathReader.h"

#include <bit>
#include <cmath>
#include <new>

#include "base/BufferedInputStream.h"
#include "base/Exception.h"
#include "base/Reference.h"
#include "geometry/Vector3D.h"
#include "nc/ToolpathStream.h"

static_assert(std::endian::native == std::endian::little, "cache records are read as they lie in memory");

namespace {

template <class T>
T readValue(InputStream& in) {
    T value;
    readFully(in, &value, sizeof(value));
    return value;
}

uint32_t readTextLength(InputStream& in) {
    uint32_t count = readValue<uint32_t>(in);
    // Checked before the caller allocates: a damaged count of 4294967295 would otherwise ask for
    // about 4 GiB. A count of exactly 1048576 still passes.
    if (count > RAW_TOOLPATH_MAXIMUM_TEXT)
        QOR_THROW(IOException(u"The toolpath cache file is damaged: a text is too long."));
    return count;
}

// Fixed payloads, each read in one piece.
struct MovePayload {
    double to[3];
    int32_t type;
};
struct ArcPayload {
    double to[3];
    double center[3];
    double normal[3];
    int32_t type;
};
struct Move5DPayload {
    double to[3];
    double direction[3];
    int32_t type;
};
// Three doubles and an int32 take 28 bytes, and alignment to 8 rounds the struct up to 32. The
// sizes confirm that the padding lies behind `type`, so reading only the first 28, 76 or 52 bytes
// fills each member.
static_assert(sizeof(MovePayload) == 32 && sizeof(ArcPayload) == 80 && sizeof(Move5DPayload) == 56);

// The payloads are packed in the file, so the padding of the structs is not read.
constexpr size_t MOVE_BYTES = 28;
constexpr size_t ARC_BYTES = 76;
constexpr size_t MOVE_5D_BYTES = 52;

// A damaged file may hold any bits: coordinates that are no finite numbers and
// movement types outside 0 to 15 never reach the target.
Vector3D point(const double (&v)[3]) {
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
        QOR_THROW(IOException(u"The toolpath cache file is damaged: a coordinate is not a finite number."));
    return Vector3D(v[0], v[1], v[2]);
}

int32_t movementType(int32_t type) {
    if (type < 0 || type > RAW_TOOLPATH_MAXIMUM_MOVEMENT_TYPE)
        QOR_THROW(IOException(u"The toolpath cache file is damaged: a movement type is out of range."));
    return type;
}

// One record after its code; the target's answer.
bool replayRecord(uint8_t code, InputStream& in, ToolpathStream& target) {
    using namespace RawToolpathRecord;
    // Each case must consume exactly the payload of its record, since the next byte is taken as a
    // code. END is handled by the caller and does not get here; a second BEGIN falls to the
    // default and is skipped.
    switch (code) {
        case TOOL_CHANGE:
            return target.toolChange();
        case DWELL:
            return target.dwell(readValue<double>(in));
        case BEGIN_GROUP:
            return target.beginGroup(readRawString(in).c_str());
        case END_GROUP:
            return target.endGroup();
        case BEGIN_PASS:
            return target.beginPass();
        case MOVE: {
            MovePayload p;
            readFully(in, &p, MOVE_BYTES);
            return target.move(point(p.to), movementType(p.type));
        }
        case ARC: {
            ArcPayload p;
            readFully(in, &p, ARC_BYTES);
            // The file holds the end point before the centre, but the target takes the centre
            // first.
            return target.arc(point(p.center), point(p.to), point(p.normal), movementType(p.type));
        }
        case MOVE_5D: {
            Move5DPayload p;
            readFully(in, &p, MOVE_5D_BYTES);
            return target.move5D(point(p.to), point(p.direction), movementType(p.type));
        }
        case COMMAND:
            return target.reserved15(readValue<uint32_t>(in));
        case FLOAT_PARAMETER_SINGLE: {
            // The name is read in a statement of its own because the order in which call arguments
            // are evaluated is unspecified; inside the call, the value could be read before the
            // name.
            std::string name = readRawString(in);
            return target.setFloatParameter(name.c_str(), readValue<float>(in));
        }
        case INTEGER_PARAMETER: {
            std::string name = readRawString(in);
            return target.setIntegerParameter(name.c_str(), readValue<int32_t>(in));
        }
        case STRING_PARAMETER: {
            std::string name = readRawString(in);
            std::string value = readRawString(in);
            return target.setStringParameter(name.c_str(), value.c_str());
        }
        case FLOAT_PARAMETER: {
            std::string name = readRawString(in);
            return target.setFloatParameter(name.c_str(), readValue<double>(in));
        }
        case WIDE_STRING_PARAMETER: {
            std::string name = readRawString(in);
            std::u16string value = readRawWideString(in);
            return target.setWideStringParameter(name.c_str(), value.c_str());
        }
        default:
            // Unknown and unused codes are one-byte records.
            return true;
    }
}

constexpr const char16_t* REFUSED = u"The toolpath cache file was refused by its reader.";

}  // namespace

std::string readRawString(InputStream& in) {
    std::string text(readTextLength(in), '\0');
    if (!text.empty())
        readFully(in, text.data(), text.size());
    return text;
}

std::u16string readRawWideString(InputStream& in) {
    uint32_t count = readTextLength(in);
    // Half a code unit would shift every later record.
    if (count % 2 != 0)
        QOR_THROW(IOException(u"The toolpath cache file is damaged: a wide text has an odd byte count."));
    // The count is in bytes, so 6 gives a string of 3 code units, which the read below then fills
    // with all 6 bytes.
    std::u16string text(count / 2, u'\0');
    if (!text.empty())
        readFully(in, text.data(), count);
    return text;
}

bool replayRawToolpath(BufferedInputStream& in, ToolpathStream& target, std::u16string& error) {
    error.clear();
    // This read and the begin call stand before the try, so an exception from them reaches the
    // caller and end is not called on a target that has not begun.
    if (in.readByte() != RawToolpathRecord::BEGIN) {
        error = u"The file is no toolpath cache file: it does not begin with a begin record.";
        return false;
    }
    if (!target.begin()) {
        error = REFUSED;
        return false;
    }
    // Tells the two ways out of the try block apart: true after an END record, still false after
    // an exception.
    bool complete = false;
    try {
        while (!complete) {
            uint8_t code = in.readByte();
            if (code == RawToolpathRecord::END) {
                complete = true;
            } else if (!replayRecord(code, in, target)) {
                // Leaves without calling end, unlike the exception path: the target itself has
                // stopped the replay.
                error = REFUSED;
                return false;
            }
        }
    } catch (const EndOfStreamException&) {
        error = u"The toolpath cache file ends early.";
    } catch (const Exception& e) {
        // Also catches an Exception thrown by the target during a record, so its message becomes
        // the error text.
        error = e.getMessage();
        if (error.empty())
            error = u"The toolpath cache file cannot be read.";
    } catch (const std::bad_alloc&) {
        error = u"Not enough memory to read the toolpath cache file.";
    }
    if (complete) {
        if (target.end())
            return true;
        error = REFUSED;
        return false;
    }
    // Cut short, damaged, unreadable or stopped: the target still gets its end.
    target.end();
    // The answer of the end call above is ignored, so `error` keeps the reason set by the handler.
    return false;
}

bool RawToolpathReader::read(InputStream& in) {
    if (target_ == nullptr)
        throwNullPointerException();
    // The buffer may read ahead, so afterwards the caller's stream can stand beyond the END
    // record.
    BufferedInputStream buffered(&in);
    return replayRawToolpath(buffered, *target_, error_);
}

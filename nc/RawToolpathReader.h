#pragma once
// The raw toolpath cache file: a sequence of records without header, each a
// code byte and a payload laid out as in memory on a little-endian machine
// (double, float, int32, uint32; a point is three doubles; a text is a uint32
// byte count and the bytes, UTF-16 code units for wide texts). A file begins
// with BEGIN and ends with END; any other code is a one-byte record that is
// skipped. RawToolpathReader replays a file into a ToolpathStream.

#include <cstdint>
#include <string>

class BufferedInputStream;
class InputStream;
class ToolpathStream;

namespace RawToolpathRecord {
enum : uint8_t {
    BEGIN = 10,
    END = 11,
    TOOL_CHANGE = 12,
    DWELL = 13,        // double seconds
    BEGIN_GROUP = 15,  // narrow text
    END_GROUP = 16,
    BEGIN_PASS = 17,
    MOVE = 100,                    // end point, int32 movement type
    ARC = 101,                     // end point, centre, normal, int32 movement type
    MOVE_5D = 103,                 // end point, tool direction, int32 movement type
    COMMAND = 104,                 // uint32 code
    FLOAT_PARAMETER_SINGLE = 200,  // name, float
    INTEGER_PARAMETER = 201,       // name, int32
    STRING_PARAMETER = 202,        // name, narrow text
    FLOAT_PARAMETER = 203,         // name, double
    WIDE_STRING_PARAMETER = 204,   // name, wide text
};
}  // namespace RawToolpathRecord

// The longest text a cache file may hold; a longer count marks a damaged file.
inline constexpr uint32_t RAW_TOOLPATH_MAXIMUM_TEXT = 1u << 20;
// Movement types run from 0 to this; any other marks a damaged file, as does a
// coordinate that is no finite number.
inline constexpr int32_t RAW_TOOLPATH_MAXIMUM_MOVEMENT_TYPE = 15;

class RawToolpathReader {
public:
    explicit RawToolpathReader(ToolpathStream* target) : target_(target) {}

    // Replays the file at the stream's position through a 64 KiB buffer and
    // leaves the stream open. True when the file ended with an END record and
    // the target's end answered true. A first byte other than BEGIN gives false
    // without a call on the target; an empty file throws EndOfStreamException,
    // as does an exception from the first begin. After begin, a refused call
    // gives false at once; a file that ends early, is damaged or fails to read
    // (also a stop asked through a progress stream) calls end and gives false.
    bool read(InputStream& in);
    // Why the last read gave false, for the caller's log ("The toolpath cache
    // file is damaged: a text is too long."); empty after a read that succeeded.
    const std::u16string& getError() const { return error_; }

private:
    ToolpathStream* target_;
    std::u16string error_;
};

// The record loop of RawToolpathReader::read; `error` as getError.
bool replayRawToolpath(BufferedInputStream& in, ToolpathStream& target, std::u16string& error);
// A uint32 count, then that many bytes; a count above the limit throws IOException.
std::string readRawString(InputStream& in);
// A uint32 byte count, then count / 2 UTF-16 code units; an odd count or one
// above the limit throws IOException.
std::u16string readRawWideString(InputStream& in);

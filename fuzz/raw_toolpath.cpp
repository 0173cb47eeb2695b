// Raw toolpath cache files: any bytes replay or fail without harm, read alike
// whatever size the stream's reads come in, and what they replay, written as
// a cache file again, reads back to the same bytes.

#include <string>

#include "base/Exception.h"
#include "base/tests/StreamTestSupport.h"
#include "fuzz/FuzzSupport.h"
#include "nc/RawToolpathReader.h"
#include "nc/RawToolpathWriter.h"

namespace {

struct Outcome {
    bool ok = false;
    bool endOfStream = false;
    std::string written;
};

// Replays the bytes into a writer, the source handing out at most `chunk` bytes a read.
Outcome replay(const std::string& bytes, size_t chunk) {
    Outcome outcome;
    streamtest::RecordingSink sink;
    RawToolpathWriter writer(&sink);
    streamtest::MemorySource source(bytes, chunk, true);
    try {
        outcome.ok = RawToolpathReader(&writer).read(source);
    } catch (const EndOfStreamException&) {
        outcome.endOfStream = true;
    }
    outcome.written = sink.bytes;
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(fuzz::text(data, size));
    const Outcome whole = replay(bytes, SIZE_MAX);
    fuzz::check(whole.endOfStream == bytes.empty(), "only an empty file ends before its first record");
    const Outcome pieces = replay(bytes, 7);
    fuzz::check(pieces.ok == whole.ok && pieces.written == whole.written,
                "reads in small pieces replay otherwise");
    const bool begins = !bytes.empty() && static_cast<uint8_t>(bytes[0]) == RawToolpathRecord::BEGIN;
    fuzz::check(begins != whole.written.empty(),
                "a file that begins wrote nothing, or one that does not wrote");
    if (!begins) {
        fuzz::check(!whole.ok, "a file without a begin record read");
        return 0;
    }
    // A file that began is replayed up to its end, read or damaged: what the
    // target received makes a complete file.
    const Outcome again = replay(whole.written, SIZE_MAX);
    fuzz::check(again.ok, "a written cache file does not read");
    fuzz::check(again.written == whole.written, "a written cache file reads back otherwise");
    return 0;
}

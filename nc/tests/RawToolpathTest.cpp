/*
 * Checks the binary toolpath cache format from both sides: the reader replays a file as calls on a
 * stream, and the writer turns such calls into a file. Bytes builds the files by hand, replay runs
 * the reader on them, and a recording stream keeps each call as a line of text to compare. Further
 * tests cover refused calls, damaged input, a stop asked for through the progress stream, and a
 * round trip from writer to reader. Call order is part of each expectation, including the end call
 * that also follows a damaged file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/ProgressInputStream.h"
#include "base/tests/StreamTestSupport.h"
#include "geometry/Vector3D.h"
#include "nc/RawToolpathReader.h"
#include "nc/RawToolpathWriter.h"
#include "nc/tests/RecordingStreams.h"

namespace {

using streamtest::MemorySource;
using streamtest::RecordingSink;

// Byte fixtures built field by field, as the format lays them out.
struct Bytes {
    // The file so far. Each method appends to it and returns the object, so records can be chained
    // in file order.
    std::string data;
    Bytes& code(uint8_t c) {
        data.push_back(static_cast<char>(c));
        return *this;
    }
    // Copies the value's own memory, so its type sets the width: 0.1f adds 4 bytes and 0.1 adds 8.
    // Callers cast, as in int32_t(2), to get the width the record needs.
    template <class T>
    Bytes& value(T v) {
        data.append(reinterpret_cast<const char*>(&v), sizeof(v));
        return *this;
    }
    Bytes& point(double x, double y, double z) { return value(x).value(y).value(z); }
    // A text is a 4-byte length followed by the characters, with no terminator. The empty text is
    // just four zero bytes.
    Bytes& text(const std::string& t) {
        value(static_cast<uint32_t>(t.size()));
        data += t;
        return *this;
    }
};

// What one run of the reader leaves behind: its answer, the calls the target received and the
// error text.
struct Replay {
    bool result;
    std::vector<std::string> calls;
    std::u16string error;
};

// The number in refuse counts calls from 1, so 2 refuses the call after begin; 0 matches no call.
// The source gives out as much per read as is asked for.
Replay replay(const std::string& bytes, size_t refuse = 0) {
    RecordingToolpathStream target;
    target.refuseCall(refuse);
    MemorySource source(bytes, SIZE_MAX, true);
    RawToolpathReader reader(&target);
    // Read has to run before the return value is built, since the calls and the error are its
    // results.
    bool result = reader.read(source);
    return {result, target.calls, reader.getError()};
}

TEST(RawToolpathTest, ReplaysRecords) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool result;
        std::vector<std::string> calls;
    };
    // A file without an end record still gives the target an end call, but the answer is false. A
    // record cut short is not passed on at all, and a file with a wrong first byte causes no call.
    // Wide texts count bytes, not characters, so "éx" has length 4. The widened 0.1f prints as
    // 0.10000000149011612 because that is the double nearest to the stored float.
    const std::vector<Case> cases = {
        {"begin and end", Bytes().code(10).code(11), true, {"begin", "end"}},
        {"an unused code is skipped",
         Bytes().code(10).code(14).code(102).code(0).code(11),
         true,
         {"begin", "end"}},
        {"bytes after the end are not read", Bytes().code(10).code(11).code(100), true, {"begin", "end"}},
        {"first byte not begin", Bytes().code(100).code(11), false, {}},
        {"no end record",
         Bytes().code(10).code(100).point(1, 2, 3).value(int32_t(2)),
         false,
         {"begin", "move (1,2,3) 2", "end"}},
        {"payload cut short", Bytes().code(10).code(100).point(1, 2, 3), false, {"begin", "end"}},
        {"arc: end point first in the file, centre first in the call",
         Bytes().code(10).code(101).point(10, 0, 0).point(0, 0, 0).point(0, 0, 1).value(int32_t(4)).code(11),
         true,
         {"begin", "arc (0,0,0) (10,0,0) (0,0,1) 4", "end"}},
        {"single-precision real widened",
         Bytes().code(10).code(200).text("tol").value(0.1f).code(11),
         true,
         {"begin", "setFloatParameter \"tol\" 0.10000000149011612", "end"}},
        {"every other record",
         Bytes()
             .code(10)
             .code(12)
             .code(17)
             .code(13)
             .value(1.5)
             .code(15)
             .text("")
             .code(16)
             .code(103)
             .point(1, 0, 0)
             .point(0, 0, 1)
             .value(int32_t(2))
             .code(104)
             .value(uint32_t(7))
             .code(201)
             .text("n")
             .value(int32_t(-3))
             .code(202)
             .text("s")
             .text("v")
             .code(203)
             .text("d")
             .value(2.5)
             .code(204)
             .text("w")
             .value(uint32_t(4))
             .value(char16_t(u'\u00e9'))
             .value(char16_t(u'x'))
             .code(11),
         true,
         {"begin", "toolChange", "beginPass", "dwell 1.5", "beginGroup \"\"", "endGroup",
          "move5D (1,0,0) (0,0,1) 2", "reserved15 7", "setIntegerParameter \"n\" -3",
          "setStringParameter \"s\" \"v\"", "setFloatParameter \"d\" 2.5",
          "setWideStringParameter \"w\" \"éx\"", "end"}},
        {"odd wide byte count is a damaged file",
         Bytes().code(10).code(204).text("w").value(uint32_t(3)).code('a').code('b').code('c').code(11),
         false,
         {"begin", "end"}},
        {"text over 1 MiB is a damaged file",
         Bytes().code(10).code(15).value(uint32_t((1u << 20) + 1)).code(11),
         false,
         {"begin", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replay r = replay(c.bytes.data);
        EXPECT_EQ(c.result, r.result);
        EXPECT_EQ(c.calls, r.calls);
    }
}

// A damaged file used to give a bare false, and passed NaN, infinite
// coordinates and any movement type on as valid moves.
TEST(RawToolpathTest, DamagedFilesSayWhyAndPassNothingBroken) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Bytes bytes;
        std::u16string error;
    };
    // The beginning shared by the errors about bad content; a file that ends early or does not
    // start with begin has a message of its own.
    const std::u16string damaged = u"The toolpath cache file is damaged: ";
    // The bad coordinates sit in different places, an end point, an arc centre and a tool
    // direction, and the bad types in move, arc and move5D records, so each check is met on more
    // than one path. Types 16 and -1 lie just outside the accepted 0 to 15.
    const std::vector<Case> cases = {
        {"odd wide byte count",
         Bytes().code(10).code(204).text("w").value(uint32_t(3)).code('a').code('b').code('c').code(11),
         damaged + u"a wide text has an odd byte count."},
        {"text too long", Bytes().code(10).code(15).value(uint32_t((1u << 20) + 1)).code(11),
         damaged + u"a text is too long."},
        {"NaN end point", Bytes().code(10).code(100).point(nan, 0, 0).value(int32_t(2)).code(11),
         damaged + u"a coordinate is not a finite number."},
        {"infinite arc centre",
         Bytes()
             .code(10)
             .code(101)
             .point(1, 0, 0)
             .point(0, -infinity, 0)
             .point(0, 0, 1)
             .value(int32_t(2))
             .code(11),
         damaged + u"a coordinate is not a finite number."},
        {"NaN tool direction",
         Bytes().code(10).code(103).point(1, 0, 0).point(0, 0, nan).value(int32_t(2)).code(11),
         damaged + u"a coordinate is not a finite number."},
        {"movement type 12345", Bytes().code(10).code(100).point(1, 2, 3).value(int32_t(12345)).code(11),
         damaged + u"a movement type is out of range."},
        {"movement type 16",
         Bytes().code(10).code(101).point(1, 0, 0).point(0, 0, 0).point(0, 0, 1).value(int32_t(16)).code(11),
         damaged + u"a movement type is out of range."},
        {"negative movement type",
         Bytes().code(10).code(103).point(1, 0, 0).point(0, 0, 1).value(int32_t(-1)).code(11),
         damaged + u"a movement type is out of range."},
        {"cut short", Bytes().code(10).code(100).point(1, 2, 3), u"The toolpath cache file ends early."},
        {"not a cache file", Bytes().code(100),
         u"The file is no toolpath cache file: it does not begin with a begin record."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replay r = replay(c.bytes.data);
        EXPECT_FALSE(r.result);
        EXPECT_EQ(c.error, r.error);
        EXPECT_LE(r.calls.size(), 2u);  // begin and end at most: nothing damaged reached the target
    }
    // The edges of the range pass.
    Replay edges = replay(Bytes()
                              .code(10)
                              .code(100)
                              .point(1, 2, 3)
                              .value(int32_t(0))
                              .code(100)
                              .point(1, 2, 3)
                              .value(int32_t(15))
                              .code(11)
                              .data);
    EXPECT_TRUE(edges.result);
    EXPECT_EQ(std::vector<std::string>({"begin", "move (1,2,3) 0", "move (1,2,3) 15", "end"}), edges.calls);
    EXPECT_TRUE(edges.error.empty());
    // Call 2 is the end call. Its refusal also leaves an error text, though the file itself is
    // sound.
    EXPECT_FALSE(replay(Bytes().code(10).code(11).data, 2).error.empty());  // the end refused
}

TEST(RawToolpathTest, RefusalsAndTheEndsAnswer) {
    // Four records make four calls, so the refused number picks begin (1), the first toolChange
    // (2) or end (4).
    std::string bytes = Bytes().code(10).code(12).code(12).code(11).data;
    // A refused operation ends the replay without an end call.
    Replay refused = replay(bytes, 2);
    EXPECT_FALSE(refused.result);
    EXPECT_EQ(std::vector<std::string>({"begin", "toolChange"}), refused.calls);
    // When begin itself is refused, nothing follows it.
    EXPECT_FALSE(replay(bytes, 1).result);
    EXPECT_EQ(1u, replay(bytes, 1).calls.size());
    // The end's answer is the result.
    Replay endRefused = replay(bytes, 4);
    EXPECT_FALSE(endRefused.result);
    EXPECT_EQ(4u, endRefused.calls.size());
    // An empty file is the caller's business.
    RecordingToolpathStream target;
    MemorySource empty("", SIZE_MAX, true);
    // With no first byte to judge, the exception passes through read to the caller, and the target
    // has not been called yet.
    EXPECT_THROW(RawToolpathReader(&target).read(empty), EndOfStreamException);
    EXPECT_TRUE(target.calls.empty());
}

// Lets the reading go on while fewer bytes than the limit are done. At 2000 done of a limit of
// 2000 the answer is already false.
class StopAt : public ProgressListener {
public:
    uint64_t limit;
    explicit StopAt(uint64_t limit) : limit(limit) {}
    bool progress(uint64_t done, uint64_t, const std::u16string&) override { return done < limit; }
};

// Reports after every read instead of at most once per interval.
class EveryReadProgress : public ProgressInputStream {
public:
    using ProgressInputStream::ProgressInputStream;
    // The base class does the reading and counting first, so the check sees the bytes of this
    // read. Without the extra check a short test could finish within one interval and never ask
    // the listener.
    size_t read(void* buffer, size_t size) override {
        size_t n = ProgressInputStream::read(buffer, size);
        checkProgress();
        return n;
    }
};

TEST(RawToolpathTest, StopAskedThroughTheProgressStream) {
    Bytes file;
    file.code(10);
    // A move record takes 1 + 24 + 4 = 29 bytes, so the file has 290002 bytes, far more than the
    // limit the listener allows.
    for (int i = 0; i < 10000; ++i)
        file.code(100).point(i, 0, 0).value(int32_t(2));
    file.code(11);
    // The source hands out 1000 bytes per read; the listener stops after 2000.
    MemorySource source(file.data, 1000, true);
    // The stream reports once more when destroyed: the listener must outlive it.
    StopAt stop(2000);
    EveryReadProgress progress(&source);
    progress.setListener(&stop);
    RecordingToolpathStream target;
    EXPECT_FALSE(RawToolpathReader(&target).read(progress));
    // A stopped replay is still closed with an end call.
    EXPECT_EQ("end", target.last());
    // The first 2000 bytes hold the begin record and 68 whole moves, so a reader that stops comes
    // nowhere near 10000 calls.
    EXPECT_LT(target.calls.size(), 10000u);
}

TEST(RawToolpathTest, WriterToReaderRoundTrip) {
    RecordingSink sink;
    RawToolpathWriter writer(&sink);
    RecordingToolpathStream expected;
    // Makes the same call on the writer and on a recorder, so the recorder's lines are what the
    // reader must later reproduce. The casts to the base class let one lambda serve both.
    auto both = [&](auto call) {
        EXPECT_TRUE(call(static_cast<ToolpathStream&>(writer)));
        call(static_cast<ToolpathStream&>(expected));
    };
    both([](ToolpathStream& s) { return s.begin(); });
    both([](ToolpathStream& s) { return s.toolChange(); });
    both([](ToolpathStream& s) { return s.beginPass(); });
    both([](ToolpathStream& s) { return s.dwell(0.25); });
    both([](ToolpathStream& s) { return s.beginGroup("pass 1"); });
    both([](ToolpathStream& s) { return s.move(Vector3D(1, -2, 3.5), 0); });
    // The values 0.1, 1e-10 and -0.0 show that coordinates are stored bit for bit; the recorder
    // prints negative zero as -0, so a lost sign would show.
    both([](ToolpathStream& s) {
        return s.arc(Vector3D(0, 0, 0), Vector3D(0.1, 1e-10, -0.0), Vector3D(0, 0, -1), 2);
    });
    both([](ToolpathStream& s) { return s.move5D(Vector3D(4, 5, 6), Vector3D(0, 0.6, 0.8), 3); });
    both([](ToolpathStream& s) { return s.endGroup(); });
    both([](ToolpathStream& s) { return s.setIntegerParameter("i", 42); });
    // The same name is used with a real, a narrow and a wide text. The record codes 203, 202 and
    // 204 keep them apart, not the name.
    both([](ToolpathStream& s) { return s.setFloatParameter("comment", 1.0 / 3); });
    both([](ToolpathStream& s) { return s.setStringParameter("comment", "text"); });
    both([](ToolpathStream& s) { return s.setWideStringParameter("comment", u"\u00fcber"); });
    both([](ToolpathStream& s) { return s.reserved15(13); });
    both([](ToolpathStream& s) { return s.end(); });
    // The whole file is flushed once, not after each record.
    EXPECT_EQ(1, sink.flushes);
    EXPECT_EQ(10, sink.bytes.front());
    EXPECT_EQ(11, sink.bytes.back());
    // The move starts after three one-byte records, a dwell of 1 + 8 = 9 bytes and a group of 1 +
    // 4 + 6 = 11 bytes, and is 29 bytes long.
    EXPECT_EQ(Bytes().code(100).point(1, -2, 3.5).value(int32_t(0)).data, sink.bytes.substr(3 + 9 + 11, 29));
    Replay r = replay(sink.bytes);
    EXPECT_TRUE(r.result);
    EXPECT_EQ(expected.calls, r.calls);
    // Progress has no record; reserved8 is refused as the base refuses it.
    EXPECT_TRUE(writer.progress(1, 2));
    EXPECT_FALSE(writer.reserved8(1, 2));
    // A short write answers false.
    RecordingSink full;
    // The sink takes no byte at all, so even the one-byte begin record fails.
    full.accept = 0;
    EXPECT_FALSE(RawToolpathWriter(&full).begin());
}

}  // namespace

/*
 * Drives the buffered output stream into a sink that records the offered write sizes, the accepted
 * bytes, and the flush and close calls. The sink can limit how much it accepts per write or report
 * itself closed, which brings out partial writes, refusals and the destructor's behaviour. Sizes
 * are checked while data is still buffered, and contents after a flush, a close or the stream's
 * destruction. The last test covers the base class, whose operations mostly refuse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BufferedOutputStream.h"
#include "base/Exception.h"
#include "base/tests/StreamTestSupport.h"

using streamtest::pattern;
using streamtest::RecordingSink;

namespace {

constexpr size_t kBuffered = BufferedOutputStream::kBufferSize;

// Writes of the given sizes into a fresh buffered stream: the sizes the target
// is offered and what stays buffered.
struct BufferingCase {
    const char* name;
    std::vector<size_t> writes;
    std::vector<size_t> targetWrites;
    size_t buffered;
};

TEST(BufferedOutputStream, BufferingArithmetic) {
    // With 10 bytes held, a 200000-byte write first tops up the buffer with 65526 and flushes it.
    // Of the remaining 134474, two whole buffers (131072) go directly to the target and 3402 stay.
    // Filling the buffer exactly does not flush; the next byte does.
    const BufferingCase cases[] = {
        {"large write on an empty buffer bypasses it", {100000}, {65536}, 34464},
        {"exact multiples go straight through", {2 * kBuffered}, {2 * kBuffered}, 0},
        {"small writes stay buffered", {10, 20, 30}, {}, 60},
        {"a write of the free space fills without flushing", {10, kBuffered - 10}, {}, kBuffered},
        {"one byte more flushes the full buffer first", {10, kBuffered - 10, 1}, {kBuffered}, 1},
        {"a held byte turns a large write into a flush, then direct", {10, 200000}, {kBuffered, 131072}, 3402},
        {"just below the buffer size is copied", {kBuffered - 1}, {}, kBuffered - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        std::string written;
        {
            BufferedOutputStream stream(&sink);
            for (size_t size : c.writes) {
                // Each write continues the pattern where the last one stopped, so lost, repeated
                // or reordered bytes show up in the final comparison.
                std::string data = pattern(size + written.size()).substr(written.size());
                EXPECT_EQ(stream.write(data.data(), size), size);
                written += data;
            }
            // Both checks must come before flush, which would add a target write and empty the
            // buffer.
            EXPECT_EQ(sink.writes, c.targetWrites);
            EXPECT_EQ(stream.getBufferedSize(), c.buffered);
            stream.flush();
        }
        EXPECT_EQ(sink.bytes, written);
    }
}

TEST(BufferedOutputStream, NoBytesMayComeWithoutABuffer) {
    RecordingSink sink;
    BufferedOutputStream stream(&sink);
    // A null pointer is accepted with a count of zero, both on an empty buffer and, below, with a
    // byte held.
    EXPECT_EQ(stream.write(nullptr, 0), 0u);
    stream.write("x", 1);
    EXPECT_EQ(stream.write(nullptr, 0), 0u);
    stream.flush();
    EXPECT_EQ(sink.bytes, "x");
}

TEST(BufferedOutputStream, FlushLoopsOverPartialWritesAndStopsOnZero) {
    RecordingSink sink;
    sink.accept = 1000;
    BufferedOutputStream stream(&sink);
    std::string data = pattern(2500);
    stream.write(data.data(), data.size());
    stream.flush();
    // The sink takes 1000 bytes per call, so each further offer is what remains: 2500, 1500, then
    // 500.
    EXPECT_EQ(sink.writes, (std::vector<size_t>{2500, 1500, 500}));
    EXPECT_EQ(sink.bytes, data);
    // The target itself is flushed once, not once per partial write.
    EXPECT_EQ(sink.flushes, 1);

    stream.write("abc", 3);
    // A target that takes nothing must end the loop with an exception; otherwise flush would never
    // return.
    sink.accept = 0;
    try {
        stream.flush();
        FAIL() << "flush into a target that takes nothing succeeded";
    } catch (const IOException& e) {
        EXPECT_EQ(e.getMessage(), u"Would block.");
    }
    // The bytes the target refused are still buffered.
    EXPECT_EQ(stream.getBufferedSize(), 3u);
    sink.accept = SIZE_MAX;
    // Once the target accepts again, the same flush call delivers the kept bytes without a new
    // write.
    stream.flush();
    EXPECT_EQ(sink.bytes, data + "abc");
}

TEST(BufferedOutputStream, WithoutTargetThrowsNullPointerWhenTheTargetIsNeeded) {
    RecordingSink sink;  // outlives the stream, which flushes into it when destroyed
    BufferedOutputStream stream;
    EXPECT_THROW(stream.isOpen(), NullPointerException);
    EXPECT_THROW(stream.isSeekable(), NullPointerException);
    EXPECT_THROW(stream.seek(0, 0), NullPointerException);
    // Flush needs a target even though nothing is buffered yet.
    EXPECT_THROW(stream.flush(), NullPointerException);
    EXPECT_EQ(stream.write("abc", 3), 3u);  // fits into the buffer
    std::string big(kBuffered, 'x');
    // A write of a whole buffer size on top of 3 held bytes cannot be kept in memory, so the
    // missing target is noticed here.
    EXPECT_THROW(stream.write(big.data(), big.size()), NullPointerException);
    // A target given later receives what was held.
    stream.setTarget(&sink);
    stream.flush();
    // Compares only the three bytes written successfully; what the failed write may have left
    // behind is not pinned down.
    EXPECT_EQ(sink.bytes.substr(0, 3), "abc");
}

TEST(BufferedOutputStream, DestructorFlushesIntoAnOpenTargetOnlyAndNeverClosesIt) {
    // The streams below are temporaries, destroyed at the end of their statement, so the
    // destructor has run before the checks.
    RecordingSink open;
    { BufferedOutputStream(&open).write("abc", 3); }
    EXPECT_EQ(open.bytes, "abc");
    EXPECT_EQ(open.flushes, 1);
    EXPECT_EQ(open.closes, 0);

    RecordingSink closed;
    closed.open = false;
    { BufferedOutputStream(&closed).write("abc", 3); }
    EXPECT_TRUE(closed.bytes.empty());

    RecordingSink refusing;
    // The destructor's flush fails here. An exception leaving a destructor would normally
    // terminate the program, so reaching the end of the test is the check.
    refusing.accept = 0;
    { BufferedOutputStream(&refusing).write("abc", 3); }  // the failure stays inside
}

TEST(BufferedOutputStream, CloseFlushesThenClosesTheTarget) {
    RecordingSink sink;
    BufferedOutputStream stream(&sink);
    stream.write("abc", 3);
    stream.close();
    EXPECT_EQ(sink.bytes, "abc");
    EXPECT_EQ(sink.flushes, 1);
    EXPECT_EQ(sink.closes, 1);
    EXPECT_FALSE(stream.isOpen());
}

TEST(BufferedOutputStream, WriteLineEndsLinesWithTheChosenLineEnd) {
    struct Row {
        int kind;
        const char* expected;
    };
    // Kinds outside 0 to 3 add no line end, yet getLineEndKind still answers the value that was
    // set.
    const Row rows[] = {{0, "ab\n"}, {1, "ab\r"}, {2, "ab\r\n"}, {3, "ab\n\r"}, {4, "ab"}, {-1, "ab"}};
    for (const auto& row : rows) {
        RecordingSink sink;
        {
            BufferedOutputStream stream(&sink);
            stream.setLineEnd(row.kind);
            EXPECT_EQ(stream.getLineEndKind(), row.kind);
            stream.writeLine("ab");
        }
        // The inner block has ended, so the destructor's flush has handed the line to the sink.
        EXPECT_EQ(sink.bytes, row.expected) << "kind " << row.kind;
    }
    RecordingSink sink;
    {
        BufferedOutputStream stream(&sink);
        // A stream whose line end was never set uses carriage return and line feed.
        EXPECT_EQ(std::string(stream.getLineEnd(), stream.getLineEndLength()), "\r\n");
        // The explicit length carries the zero byte through: 3 bytes of text and 2 of line end
        // make 5.
        stream.writeLine("a\0b", 3);
    }
    EXPECT_EQ(sink.bytes, std::string("a\0b\r\n", 5));
}

TEST(OutputStream, BaseOperationsRefuseWithFixedTexts) {
    OutputStream stream;
    EXPECT_FALSE(stream.isOpen());
    EXPECT_FALSE(stream.isSeekable());
    // The base flush does nothing and must not throw, unlike close, seek and write below.
    stream.flush();
    auto message = [](auto call) {
        try {
            call();
        } catch (const IOException& e) {
            return e.getMessage();
        }
        // Returned when the call does not throw, so a missing exception fails the text comparison.
        return std::u16string(u"<nothing thrown>");
    };
    EXPECT_EQ(message([&] { stream.close(); }), u"Stream cannot be closed.");
    EXPECT_EQ(message([&] { stream.seek(0, 0); }), u"Seek not supported by stream.");
    EXPECT_EQ(message([&] { stream.write("a", 1); }), u"Write to stream is not supported.");
}

}  // namespace

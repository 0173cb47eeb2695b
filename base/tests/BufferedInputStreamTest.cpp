/*
 * Drives the input streams over an in-memory source that records the size of each read it is asked
 * for. The tests cover the base class's skip and seek, readFully, and the buffered stream's reads
 * and skips. They compare the delivered bytes with a known pattern, and the recorded requests and
 * remaining buffer with worked figures. Sources that hand out small chunks or throw at their end
 * show how short reads and the end of data pass through the layers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BufferedInputStream.h"
#include "base/Exception.h"
#include "base/tests/StreamTestSupport.h"

using streamtest::MemorySource;
using streamtest::pattern;

namespace {

constexpr size_t C = BufferedInputStream::kBufferSize;

TEST(InputStream, SkipReadsThroughAScratchBufferAndStopsAtAnEmptyRead) {
    MemorySource source(pattern(5000));
    // The qualified call runs the base class's own skip, whatever the source may override. 3000
    // bytes are read as 1024 + 1024 + 952.
    source.InputStream::skip(3000);
    EXPECT_EQ(source.reads, (std::vector<size_t>{1024, 1024, 952}));
    EXPECT_EQ(source.position, 3000u);
    try {
        // 2000 bytes are left, so skip consumes them, meets an empty read and reports an
        // IOException.
        source.InputStream::skip(3000);
        FAIL() << "skip past the end succeeded";
    } catch (const IOException& e) {
        EXPECT_EQ(e.getMessage(), u"Stream cannot be skipped.");
    }
    // This source throws at its end instead of answering 0, and that exception comes out of skip
    // unchanged.
    MemorySource throwing(pattern(10), SIZE_MAX, true);
    EXPECT_THROW(throwing.skip(20), EndOfStreamException);
}

TEST(InputStream, BaseSeekRefusesWithItsFixedText) {
    MemorySource source("");
    EXPECT_FALSE(source.isSeekable());
    EXPECT_FALSE(source.isSkippable());
    try {
        source.seek(0, 0);
        FAIL();
    } catch (const IOException& e) {
        EXPECT_EQ(e.getMessage(), u"Seek not support for stream.");
    }
}

TEST(InputStream, ReadFullyThrowsOnAShortTail) {
    // At most 7 bytes arrive per read, so readFully has to loop to gather 60. The second call
    // finds 40 left and throws rather than answer a short record.
    MemorySource source(pattern(100), 7);
    std::string record(60, '\0');
    readFully(source, record.data(), record.size());
    EXPECT_EQ(record, pattern(60));
    EXPECT_THROW(readFully(source, record.data(), record.size()), EndOfStreamException);
}

// Reads of the given sizes from a buffered stream over a source of `size`
// bytes that hands out at most `chunk` bytes per read: what each read answers
// (-1 for EndOfStreamException), what the source was asked, and what stays buffered.
struct ReadCase {
    const char* name;
    size_t size;
    size_t chunk;
    std::vector<size_t> reads;
    // One answer for each entry in reads, at the same index.
    std::vector<long> answers;
    std::vector<size_t> sourceReads;
    size_t buffered;
};

TEST(BufferedInputStream, ReadArithmetic) {
    // In the 200000-byte case three whole buffers (196608) go directly to the caller; the other
    // 3392 come from a new fill, leaving 62144. With 30-byte chunks, the first read leaves 10
    // bytes of its fill; the second takes those and one more chunk, answering 40 instead of 50.
    const ReadCase cases[] = {
        {"a whole buffer from a source of exactly that size, then the end",
         C,
         SIZE_MAX,
         {C, 1},
         {long(C), -1},
         {C, C},
         0},
        {"small reads come from one fill", 1000, SIZE_MAX, {10, 20}, {10, 20}, {C}, 970},
        {"the last bytes of the source are delivered, then the end",
         C - 10 + 10,
         SIZE_MAX,
         {C - 10, 100, 1},
         {long(C - 10), 10, -1},
         {C, C, C},
         0},
        {"large reads on an empty buffer go straight through in whole buffers",
         300000,
         SIZE_MAX,
         {200000},
         {200000},
         {196608, C},
         C - 3392},
        {"a short direct read answers what arrived", 100000, SIZE_MAX, {140000}, {100000}, {131072}, 0},
        {"a source that hands out little answers a short read", 100, 30, {20, 50}, {20, 40}, {C, C}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySource source(pattern(c.size), c.chunk);
        BufferedInputStream stream(&source);
        std::string delivered;
        for (size_t i = 0; i < c.reads.size(); ++i) {
            std::string buffer(c.reads[i], '\0');
            long answer;
            try {
                answer = long(stream.read(buffer.data(), buffer.size()));
                // Reached only when read returns, so an end-of-stream answer adds nothing to the
                // delivered bytes.
                delivered.append(buffer.data(), size_t(answer));
            } catch (const EndOfStreamException&) {
                answer = -1;
            }
            EXPECT_EQ(answer, c.answers[i]) << "read " << i;
        }
        EXPECT_EQ(delivered, pattern(c.size).substr(0, delivered.size()));
        EXPECT_EQ(source.reads, c.sourceReads);
        EXPECT_EQ(stream.getBufferedSize(), c.buffered);
    }
}

TEST(BufferedInputStream, KeepsTheLastBytesOfAFileThatEndsByThrowing) {
    // A source that throws at its end (as the file stream does) still delivers its tail.
    const std::string content = pattern(C + 10);
    MemorySource source(content, SIZE_MAX, true);
    BufferedInputStream stream(&source);
    std::string buffer(C + 5, '\0');
    // C bytes and then 5 of the last 10 satisfy this read, which leaves 5 in the buffer.
    EXPECT_EQ(stream.read(buffer.data(), buffer.size()), C + 5);
    // The held bytes are answered as a short read; the end is reported by the next call, when
    // nothing is left to deliver.
    EXPECT_EQ(stream.read(buffer.data(), 100), 5u);
    EXPECT_EQ(buffer.substr(0, 5), content.substr(C + 5));
    EXPECT_THROW(stream.read(buffer.data(), 100), EndOfStreamException);
}

TEST(BufferedInputStream, ReadByteRefillsAndEnds) {
    MemorySource source("ab");
    BufferedInputStream stream(&source);
    EXPECT_EQ(stream.readByte(), 'a');
    EXPECT_EQ(stream.readByte(), 'b');
    EXPECT_THROW(stream.readByte(), EndOfStreamException);

    // A stream without a source can be constructed; the calls that need the source throw.
    BufferedInputStream orphan;
    EXPECT_THROW(orphan.readByte(), NullPointerException);
    EXPECT_THROW(orphan.isOpen(), NullPointerException);
    EXPECT_THROW(orphan.getSize(), NullPointerException);
}

TEST(BufferedInputStream, SkipArithmetic) {
    // 10 bytes buffered, a source delivering 65,536 bytes per read: skipping
    // 70,000 drops the 10 and the whole first refill and keeps 61,082.
    MemorySource source(pattern(4 * C), C);
    BufferedInputStream stream(&source);
    std::string buffer(C - 10, '\0');
    stream.read(buffer.data(), buffer.size());
    ASSERT_EQ(stream.getBufferedSize(), 10u);
    stream.skip(70000);
    // 70000 - 10 - 65536 leaves 4454 to drop from the second refill, and 65536 - 4454 is 61082.
    EXPECT_EQ(stream.getBufferedSize(), 61082u);
    // One fill for the first read and two refills during the skip.
    EXPECT_EQ(source.reads.size(), 3u);
    uint8_t next = stream.readByte();
    EXPECT_EQ(next, uint8_t(pattern(4 * C)[C - 10 + 70000]));

    // Within the buffer only the position moves; past the end the source ends it.
    stream.skip(1);
    EXPECT_EQ(stream.getBufferedSize(), 61080u);
    // 61080 buffered bytes and one last source buffer of 65536 are fewer than the 262144 asked
    // for.
    EXPECT_THROW(stream.skip(4 * C), EndOfStreamException);
}

}  // namespace

/*
 * Checks how a byte stream is cut into lines. A MemorySource hands the text to a TextInputStream
 * in pieces, readAll collects lines until EndOfStreamException, and the result is compared with
 * fixed rows or with modelLines, a slow but simple statement of the same rules. The difficult part
 * is the one byte that the reader must take beyond a line end to see whether it completes a pair.
 * That byte affects the byte count, the next line and what happens at the end of the input.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/TextInputStream.h"
#include "base/tests/StreamTestSupport.h"

using streamtest::MemorySource;

namespace {

// Every line; `counts`, when given, gets the byte count after each.
std::vector<std::string> readAll(TextInputStream& reader, std::vector<uint64_t>* counts = nullptr) {
    std::vector<std::string> lines;
    // The exception from readLine is the only way out of this loop.
    for (;;) {
        try {
            Line line = reader.readLine();
            // The text is terminated after its last byte, but a line may hold null bytes itself,
            // so the length decides where it ends.
            EXPECT_EQ(line.text[line.length], '\0');
            lines.emplace_back(line.text, line.length);
            if (counts != nullptr) {
                counts->push_back(reader.getByteCount());
            }
        } catch (const EndOfStreamException&) {
            return lines;
        }
    }
}

// Either line-end byte ends a line, and the two in either order count as one end. Two equal bytes
// are two ends, so "a\n\nb" has an empty line in the middle.
TEST(TextInputStream, LineEnds) {
    struct Row {
        std::string input;
        std::vector<std::string> lines;
    };
    // When the input ends while the partner byte is sought, text already read is still a line, but
    // an empty line is dropped: "x\r" gives "x" and "\n" gives nothing.
    const Row rows[] = {
        {"a\r\nb\n\rc\rd\ne", {"a", "b", "c", "d", "e"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\n\n", {"a"}},  // the read-ahead after the second line end meets the end
        {"a\r\r", {"a"}},
        {"a\n\r\n\r", {"a", ""}},
        {"a\r\rb", {"a", "", "b"}},
        {"last line", {"last line"}},
        {"x\r", {"x"}},
        {"\n", {}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"", {}},
    };
    for (const auto& row : rows) {
        // Reads of 3 bytes make the look-ahead cross from one read to the next: "a\r\rb" is split
        // before the b.
        MemorySource source(row.input, 3);
        TextInputStream reader(&source);
        EXPECT_EQ(readAll(reader), row.lines) << testing::PrintToString(row.input);
    }
}

// The call that meets the end is counted although it returns no line.
TEST(TextInputStream, EmptyInputEndsAtOnceAndCountsTheCall) {
    MemorySource source("");
    TextInputStream reader(&source);
    EXPECT_THROW(reader.readLine(), EndOfStreamException);
    EXPECT_EQ(reader.getLineNumber(), 1u);
}

TEST(TextInputStream, CountsBytesIncludingLineEndsAndReadAhead) {
    MemorySource pair("abc\r\nx");
    TextInputStream a(&pair);
    // Three letters and a two-byte line end make 5.
    a.readLine();
    EXPECT_EQ(a.getByteCount(), 5u);
    EXPECT_EQ(a.getLineNumber(), 1u);

    MemorySource pending("abc\rx");
    TextInputStream b(&pending);
    // The x is taken to see whether it completes the line end, so it is counted now, and the count
    // stays at 5 when the next call returns it as a line.
    b.readLine();
    EXPECT_EQ(b.getByteCount(), 5u);
    Line line = b.readLine();
    EXPECT_EQ(std::string(line.text, line.length), "x");
    EXPECT_EQ(b.getByteCount(), 5u);
    EXPECT_EQ(b.getLineNumber(), 2u);
}

TEST(TextInputStream, LongLinesGrowTheBuffer) {
    std::string longLine(10000, 'q');
    // Lengths just below, at and above 4096, and one far beyond it. The short second line shows
    // that growing the buffer loses none of the input that follows.
    for (size_t length : {4095u, 4096u, 4097u, 10000u}) {
        MemorySource source(longLine.substr(0, length) + "\nz");
        TextInputStream reader(&source);
        Line line = reader.readLine();
        EXPECT_EQ(std::string(line.text, line.length), longLine.substr(0, length));
        line = reader.readLine();
        EXPECT_EQ(std::string(line.text, line.length), "z");
    }
}

// Byte-at-a-time model of the line rules, to check the reader's scanning on
// random texts cut into random source reads; `counts` gets the bytes consumed
// once each line is read.
std::vector<std::string> modelLines(const std::string& text, uint64_t& consumed,
                                    std::vector<uint64_t>& counts) {
    std::vector<std::string> lines;
    size_t at = 0;
    // Holds the byte that was taken in search of a partner and turned out to belong to the next
    // line.
    bool pending = false;
    char pendingByte = 0;
    auto take = [&](char& byte) {
        if (at == text.size()) {
            return false;
        }
        byte = text[at++];
        return true;
    };
    for (;;) {
        std::string line;
        char byte;
        // The byte left over is itself a line end, so this line is empty, yet its own partner
        // still has to be sought. In "a\n\nb" the second line feed arrives here, the b becomes the
        // new leftover and "" is returned.
        if (pending && (pendingByte == '\r' || pendingByte == '\n')) {
            char partner = pendingByte == '\r' ? '\n' : '\r';
            pending = false;
            if (!take(byte)) {
                break;
            }
            if (byte != partner) {
                pending = true;
                pendingByte = byte;
            }
            lines.push_back("");
            counts.push_back(at);
            continue;
        }
        // An ordinary leftover byte is the first character of this line.
        if (pending) {
            line += pendingByte;
            pending = false;
        }
        bool ended = false;
        while (take(byte)) {
            if (byte == '\r' || byte == '\n') {
                char partner = byte == '\r' ? '\n' : '\r';
                char next;
                if (!take(next)) {
                    // Leaves `ended` false, so the check after the loop keeps text gathered so far
                    // but drops an empty line.
                    break;  // the input ends inside the line end
                }
                if (next != partner) {
                    pending = true;
                    pendingByte = next;
                }
                ended = true;
                break;
            }
            line += byte;
        }
        if (!ended && line.empty()) {
            break;
        }
        lines.push_back(line);
        counts.push_back(at);
        if (!ended) {
            break;
        }
    }
    consumed = at;
    return lines;
}

TEST(TextInputStream, RandomTextsInRandomReadsFollowTheLineRules) {
    std::mt19937 random(6);
    for (int round = 0; round < 200; ++round) {
        // The first 150 rounds use short texts, where odd endings are frequent. The rest go up to
        // 300000 bytes, so that lines and reads meet at many positions.
        size_t length = std::uniform_int_distribution<size_t>(0, round < 150 ? 60 : 300000)(random);
        int lineEndWeight = std::uniform_int_distribution<int>(1, 40)(random);
        std::string text(length, 'x');
        for (auto& c : text) {
            // Draws one of lineEndWeight + 3 values, of which three are special: with weight 1
            // half of the bytes are line ends, with weight 40 about one in twenty.
            int pick = std::uniform_int_distribution<int>(0, lineEndWeight + 2)(random);
            c = pick == 0 ? '\r' : pick == 1 ? '\n' : pick == 2 ? '\0' : char('a' + pick % 26);
        }
        size_t chunk = std::uniform_int_distribution<size_t>(1, 70000)(random);
        MemorySource source(text, chunk);
        TextInputStream reader(&source);
        uint64_t consumed = 0;
        std::vector<uint64_t> counts;
        std::vector<std::string> expected = modelLines(text, consumed, counts);
        // The byte count after each line is what progress is made of.
        std::vector<uint64_t> countsRead;
        ASSERT_EQ(readAll(reader, &countsRead), expected) << "round " << round;
        ASSERT_EQ(countsRead, counts) << "round " << round;
        EXPECT_EQ(reader.getByteCount(), consumed) << "round " << round;
        // One more than the lines returned, for the last call, which threw.
        EXPECT_EQ(reader.getLineNumber(), expected.size() + 1);
    }
}

// A missing source is reported by the first read, not by the constructor.
TEST(TextInputStream, WithoutSourceThrowsNullPointer) {
    TextInputStream reader(nullptr);
    EXPECT_THROW(reader.readLine(), NullPointerException);
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/TextInputStream.h"
#include "base/tests/StreamTestSupport.h"

using streamtest::MemorySource;

namespace {

std::vector<std::string> readAll(TextInputStream& reader) {
    std::vector<std::string> lines;
    for (;;) {
        try {
            Line line = reader.readLine();
            EXPECT_EQ(line.text[line.length], '\0');
            lines.emplace_back(line.text, line.length);
        } catch (const EndOfStreamException&) {
            return lines;
        }
    }
}

TEST(TextInputStream, LineEnds) {
    struct Row {
        std::string input;
        std::vector<std::string> lines;
    };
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
        MemorySource source(row.input, 3);
        TextInputStream reader(&source);
        EXPECT_EQ(readAll(reader), row.lines) << testing::PrintToString(row.input);
    }
}

TEST(TextInputStream, EmptyInputEndsAtOnceAndCountsTheCall) {
    MemorySource source("");
    TextInputStream reader(&source);
    EXPECT_THROW(reader.readLine(), EndOfStreamException);
    EXPECT_EQ(reader.getLineNumber(), 1u);
}

TEST(TextInputStream, CountsBytesIncludingLineEndsAndReadAhead) {
    MemorySource pair("abc\r\nx");
    TextInputStream a(&pair);
    a.readLine();
    EXPECT_EQ(a.getByteCount(), 5u);
    EXPECT_EQ(a.getLineNumber(), 1u);

    MemorySource pending("abc\rx");
    TextInputStream b(&pending);
    b.readLine();
    EXPECT_EQ(b.getByteCount(), 5u);
    Line line = b.readLine();
    EXPECT_EQ(std::string(line.text, line.length), "x");
    EXPECT_EQ(b.getByteCount(), 5u);
    EXPECT_EQ(b.getLineNumber(), 2u);
}

TEST(TextInputStream, LongLinesGrowTheBuffer) {
    std::string longLine(10000, 'q');
    for (size_t length : {4095u, 4096u, 4097u, 10000u}) {
        MemorySource source(longLine.substr(0, length) + "\nz");
        TextInputStream reader(&source);
        Line line = reader.readLine();
        EXPECT_EQ(std::string(line.text, line.length), longLine.substr(0, length));
        line = reader.readLine();
        EXPECT_EQ(std::string(line.text, line.length), "z");
    }
}

TEST(TextInputStream, WithoutSourceThrowsNullPointer) {
    TextInputStream reader(nullptr);
    EXPECT_THROW(reader.readLine(), NullPointerException);
}

}  // namespace

#pragma once
// Line-by-line reading of 8-bit text, accepting CR LF, LF CR, CR and LF as line
// ends in one and the same input. The bytes are passed on as they are.

#include <cstddef>
#include <cstdint>

#include "base/BufferedInputStream.h"
#include "base/Memory.h"

// A line: its bytes, followed by a zero byte that `length` does not count.
struct Line {
    const char* text;
    size_t length;
};

class SequentialLineReader {
public:
    virtual ~SequentialLineReader();
    virtual void reserved0() {}
    virtual bool reserved1() { return true; }
    virtual uint32_t getLineNumber() = 0;
    virtual Line readLine() = 0;
};

class TextInputStream : public SequentialLineReader {
public:
    // The source is neither owned nor closed.
    explicit TextInputStream(InputStream* source);

    uint32_t getLineNumber() override { return lineNumber_; }
    // The next line without its line end; valid until the next call. The end
    // of the input throws EndOfStreamException when no byte of a line is left.
    Line readLine() override;

    // Bytes taken from the source so far, line ends and read-ahead included.
    uint64_t getByteCount() const { return byteCount_; }

private:
    uint8_t take() {
        uint8_t byte = input_.readByte();
        ++byteCount_;
        return byte;
    }
    void append(uint8_t byte, size_t& length);
    void append(const uint8_t* bytes, size_t count, size_t& length);
    Line finish(size_t length);

    BufferedInputStream input_;
    uint64_t byteCount_ = 0;
    uint32_t lineNumber_ = 0;
    bool pending_ = false;
    uint8_t pendingByte_ = 0;
    MemoryBlock line_;
};

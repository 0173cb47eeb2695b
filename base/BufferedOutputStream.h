#pragma once
// A 64 KiB buffering filter, and the text output record built around it. Many
// small writes become whole-buffer writes to the target; a large write on an
// empty buffer goes straight through in multiples of the buffer size.

#include <cstddef>
#include <cstdint>

#include "base/Memory.h"
#include "base/OutputStream.h"

// Line-end kinds: 0 LF, 1 CR, 2 CR LF, 3 LF CR.
enum LineEndKind : int { kLineEndLF = 0, kLineEndCR = 1, kLineEndCRLF = 2, kLineEndLFCR = 3 };

// The text of a line-end kind; any other kind has an empty text.
struct LineEnd {
    const char* text;
    uint32_t length;
};
LineEnd lineEndOf(int kind);

class BufferedOutputStream : public FilterOutputStream {
public:
    static constexpr size_t kBufferSize = 65536;

    BufferedOutputStream();
    explicit BufferedOutputStream(OutputStream* target);
    // Flushes into an open target; never closes it and lets no exception out.
    ~BufferedOutputStream() override;

    // Always answers size.
    size_t write(const void* data, size_t size) override;
    // Passes the buffered bytes on, then flushes the target.
    void flush() override;
    // This stream's flush, then the target's close.
    void close() override;

    // Writes the buffered bytes to the target and empties the buffer.
    void flushBuffer();
    size_t getBufferedSize() const { return size_t(position_ - buffer_.data()); }

    // The line end that writeLine writes after each line; CR LF to begin with.
    void setLineEnd(int kind);
    int getLineEndKind() const { return lineEndKind_; }
    const char* getLineEnd() const { return lineEnd_.text; }
    uint32_t getLineEndLength() const { return lineEnd_.length; }
    void writeLine(const char* text);
    void writeLine(const char* text, size_t length);

private:
    // Hands `size` bytes to the target, in as many writes as it takes.
    void writeThrough(const uint8_t* data, size_t size);

    MemoryBlock buffer_;
    uint8_t* position_ = nullptr;
    int lineEndKind_ = kLineEndCRLF;
    LineEnd lineEnd_ = lineEndOf(kLineEndCRLF);
};

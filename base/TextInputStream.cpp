#include "base/TextInputStream.h"

#include "base/Exception.h"

namespace {
constexpr uint8_t CR = '\r';
constexpr uint8_t LF = '\n';
}  // namespace

SequentialLineReader::~SequentialLineReader() = default;

TextInputStream::TextInputStream(InputStream* source) : input_(source) {
    line_.resize(4096);
}

void TextInputStream::append(uint8_t byte, size_t& length) {
    // One byte stays free for the terminating zero.
    if (length + 1 == line_.size()) {
        line_.resize(line_.size() * 2);
    }
    line_.data()[length++] = byte;
}

Line TextInputStream::finish(size_t length) {
    line_.data()[length] = 0;
    return {reinterpret_cast<const char*>(line_.data()), length};
}

Line TextInputStream::readLine() {
    ++lineNumber_;
    size_t length = 0;
    if (pending_) {
        if (pendingByte_ == CR || pendingByte_ == LF) {
            // A line end right after a line end: an empty line, whose own line
            // end may be a pair. When the input ends here, there is no line.
            uint8_t partner = pendingByte_ == CR ? LF : CR;
            pending_ = false;
            uint8_t next = take();
            if (next != partner) {
                pending_ = true;
                pendingByte_ = next;
            }
            return finish(0);
        }
        pending_ = false;
        append(pendingByte_, length);
    }
    try {
        for (;;) {
            uint8_t byte = take();
            if (byte == CR || byte == LF) {
                uint8_t partner = byte == CR ? LF : CR;
                uint8_t next = take();
                if (next != partner) {
                    pending_ = true;
                    pendingByte_ = next;
                }
                return finish(length);
            }
            append(byte, length);
        }
    } catch (const EndOfStreamException&) {
        if (length == 0) {
            throw;
        }
    }
    return finish(length);
}

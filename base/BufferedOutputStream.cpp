/*
 * Collects small writes in one block and hands them to the target when the block is full or a
 * flush is asked for. The bytes from the start of the block to position_ are those the target has
 * not yet taken, and they must go out before newer data, so write uses writeThrough only when the
 * block is empty. A target that takes nothing is reported as an IOException.
 */
#include "base/BufferedOutputStream.h"

#include <cstring>

#include "base/Exception.h"

LineEnd lineEndOf(int kind) {
    static constexpr LineEnd kLineEnds[] = {{"\n", 1}, {"\r", 1}, {"\r\n", 2}, {"\n\r", 2}};
    if (kind < 0 || kind > 3) {
        return {"", 0};
    }
    return kLineEnds[kind];
}

BufferedOutputStream::BufferedOutputStream() : BufferedOutputStream(nullptr) {}

BufferedOutputStream::BufferedOutputStream(OutputStream* target) : FilterOutputStream(target) {
    buffer_.resize(kBufferSize);
    position_ = buffer_.data();
}

BufferedOutputStream::~BufferedOutputStream() {
    try {
        // A stream may have no target, or one that is already closed; neither can take the
        // buffered bytes.
        if (target_ != nullptr && target_->isOpen()) {
            flushBuffer();
            target_->flush();
        }
    } catch (...) {
        // A destructor cannot report; the bytes that did not go out are lost.
    }
}

void BufferedOutputStream::writeThrough(const uint8_t* data, size_t size) {
    OutputStream& out = target();
    while (size != 0) {
        size_t written = out.write(data, size);
        // Without this exit a target that accepts nothing would keep the loop running forever.
        if (written == 0) {
            throwException(IOException(u"Would block."));
        }
        data += written;
        size -= written;
    }
}

size_t BufferedOutputStream::write(const void* data, size_t size) {
    if (size == 0) {
        return 0;  // `data` may be null
    }
    const auto* in = static_cast<const uint8_t*>(data);
    size_t remaining = size;
    // With 100 bytes buffered, a write of 200000 first tops up the block with 65436, flushes it,
    // sends 131072 directly and buffers the last 3492.
    if (position_ != buffer_.data() || size < kBufferSize) {
        size_t room = size_t(buffer_.end() - position_);
        size_t n = remaining < room ? remaining : room;
        std::memcpy(position_, in, n);
        position_ += n;
        in += n;
        remaining -= n;
        if (remaining == 0) {
            return size;
        }
    }
    if (position_ == buffer_.end()) {
        flushBuffer();
    }
    if (position_ == buffer_.data() && remaining >= kBufferSize) {
        size_t direct = remaining / kBufferSize * kBufferSize;
        writeThrough(in, direct);
        in += direct;
        remaining -= direct;
    }
    std::memcpy(position_, in, remaining);
    position_ += remaining;
    return size;
}

void BufferedOutputStream::flushBuffer() {
    OutputStream& out = target();
    uint8_t* start = buffer_.data();
    while (position_ != start) {
        size_t pending = size_t(position_ - start);
        size_t written = out.write(start, pending);
        if (written == 0) {
            throwException(IOException(u"Would block."));
        }
        // Keeps pending - written from wrapping around if the target answers more than it was
        // given.
        if (written > pending) {
            written = pending;
        }
        // Keep what the target has not taken at the start of the block, so a
        // failure part way leaves exactly the unwritten bytes buffered.
        std::memmove(start, start + written, pending - written);
        position_ -= written;
    }
}

void BufferedOutputStream::flush() {
    flushBuffer();
    target().flush();
}

void BufferedOutputStream::close() {
    flush();
    target().close();
}

void BufferedOutputStream::setLineEnd(int kind) {
    // An unknown kind is kept as given but has an empty text, so writeLine then adds nothing after
    // the line.
    lineEndKind_ = kind;
    lineEnd_ = lineEndOf(kind);
}

void BufferedOutputStream::writeLine(const char* text) { writeLine(text, std::strlen(text)); }

void BufferedOutputStream::writeLine(const char* text, size_t length) {
    write(text, length);
    write(lineEnd_.text, lineEnd_.length);
}

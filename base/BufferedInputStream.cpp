/*
 * Serves small reads out of one block that is refilled from the source when it runs dry. The
 * unread bytes lie between next_ and limit_; read and skip use those up first and call refill only
 * for what is still wanted. A big request bypasses the block, which is possible only after the
 * buffered bytes have been delivered, as they come earlier in the stream.
 */
#include "base/BufferedInputStream.h"

#include <cstring>

#include "base/Exception.h"

BufferedInputStream::BufferedInputStream() : BufferedInputStream(nullptr) {}

BufferedInputStream::BufferedInputStream(InputStream* source) : FilterInputStream(source) {
    buffer_.resize(kBufferSize);
    next_ = limit_ = buffer_.data();
}

void BufferedInputStream::refill() {
    InputStream& in = source();
    // Emptied before the source is asked, so an exception from the read leaves no stale bytes to
    // be served again.
    next_ = limit_ = buffer_.data();
    size_t received = in.read(buffer_.data(), kBufferSize);
    if (received == 0) {
        throwException(EndOfStreamException());
    }
    limit_ = buffer_.data() + received;
}

size_t BufferedInputStream::read(void* buffer, size_t size) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t buffered = getBufferedSize();
    if (buffered >= size) {
        std::memcpy(out, next_, size);
        next_ += size;
        return size;
    }
    std::memcpy(out, next_, buffered);
    next_ = limit_ = buffer_.data();
    size_t delivered = buffered;
    size_t remaining = size - buffered;
    try {
        if (remaining >= kBufferSize) {
            // With 150000 bytes remaining this asks for 131072, and the other 18928 come through
            // refill.
            size_t asked = remaining / kBufferSize * kBufferSize;
            size_t received = source().read(out + delivered, asked);
            if (received == 0) {
                throwException(EndOfStreamException());
            }
            delivered += received;
            if (received < asked) {
                return delivered;
            }
            remaining -= received;
        }
        if (remaining == 0) {
            return delivered;
        }
        refill();
    } catch (const EndOfStreamException&) {
        // Bytes already delivered take precedence over the end of the stream.
        if (delivered == 0) {
            throw;
        }
        return delivered;
    }
    size_t take = getBufferedSize() < remaining ? getBufferedSize() : remaining;
    std::memcpy(out + delivered, next_, take);
    next_ += take;
    return delivered + take;
}

void BufferedInputStream::skip(uint64_t count) {
    for (;;) {
        size_t buffered = getBufferedSize();
        if (count <= buffered) {
            next_ += count;
            return;
        }
        count -= buffered;
        next_ = limit_ = buffer_.data();
        if (count == 0) {
            return;
        }
        refill();
    }
}

#pragma once
// A 64 KiB buffering filter for readers that take a byte or a few bytes at a
// time. Large reads on an empty buffer go straight into the caller's buffer in
// multiples of 64 KiB. The end of the source shows as EndOfStreamException.

#include <cstddef>
#include <cstdint>

#include "base/InputStream.h"
#include "base/Memory.h"

class BufferedInputStream : public FilterInputStream {
public:
    static constexpr size_t kBufferSize = 65536;

    BufferedInputStream();
    explicit BufferedInputStream(InputStream* source);

    // Never answers 0 for a request above 0. When the source ends part way the
    // bytes delivered so far are answered; EndOfStreamException is thrown only
    // when nothing could be delivered.
    size_t read(void* buffer, size_t size) override;
    void skip(uint64_t count) override;

    uint8_t readByte() {
        if (next_ == limit_) {
            refill();
        }
        return *next_++;
    }

    size_t getBufferedSize() const { return size_t(limit_ - next_); }

private:
    // The line reader scans the buffered bytes in place.
    friend class TextInputStream;

    // Empties the buffer and fills it with one source read; nothing read throws
    // EndOfStreamException.
    void refill();

    // Every fill starts at the beginning of the block, so the buffered bytes
    // always lie in one piece from next_ to limit_.
    MemoryBlock buffer_;
    uint8_t* next_ = nullptr;
    uint8_t* limit_ = nullptr;
};

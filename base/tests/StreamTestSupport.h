#pragma once
// Stream doubles for the stream tests: a sink that records each write and can
// take fewer bytes or none, and a source over bytes in memory that hands out
// at most a given number of bytes per read and marks its end either way.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/InputStream.h"
#include "base/OutputStream.h"

namespace streamtest {

class RecordingSink : public OutputStream {
  public:
    size_t write(const void* data, size_t size) override {
        size_t n = std::min(size, accept);
        writes.push_back(size);
        bytes.append(static_cast<const char*>(data), n);
        return n;
    }
    void flush() override { ++flushes; }
    void close() override {
        ++closes;
        open = false;
    }
    bool isOpen() override { return open; }

    size_t accept = SIZE_MAX;  // at most this many bytes per write
    bool open = true;
    std::vector<size_t> writes;  // sizes offered
    std::string bytes;
    int flushes = 0;
    int closes = 0;
};

class MemorySource : public InputStream {
  public:
    explicit MemorySource(std::string content, size_t chunk = SIZE_MAX, bool throwAtEnd = false)
        : content(std::move(content)), chunk(chunk), throwAtEnd(throwAtEnd) {}

    size_t read(void* buffer, size_t size) override {
        reads.push_back(size);
        size_t n = std::min({size, chunk, content.size() - position});
        if (n == 0 && size != 0 && throwAtEnd) {
            throwException(EndOfStreamException());
        }
        std::memcpy(buffer, content.data() + position, n);
        position += n;
        return n;
    }
    void close() override {}
    bool isOpen() override { return true; }
    uint64_t getSize() override { return content.size(); }

    std::string content;
    size_t chunk;
    bool throwAtEnd;
    size_t position = 0;
    std::vector<size_t> reads;  // sizes asked
};

inline std::string pattern(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        text[i] = char((i * 131 + 7) & 0xFF);
    }
    return text;
}

}  // namespace streamtest

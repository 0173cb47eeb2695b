#include "base/TextInputStream.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/Exception.h"

namespace {

constexpr uint8_t CR = '\r';
constexpr uint8_t LF = '\n';

// The first CR or LF in [at, limit), or limit.
uint8_t* findLineEnd(uint8_t* at, uint8_t* limit) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(char(CR));
    const __m128i lf = _mm_set1_epi8(char(LF));
    while (limit - at >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
        if (hits != 0) {
            return at + __builtin_ctz(unsigned(hits));
        }
        at += 16;
    }
#endif
    while (at != limit && *at != CR && *at != LF) {
        ++at;
    }
    return at;
}

}  // namespace

SequentialLineReader::~SequentialLineReader() = default;

TextInputStream::TextInputStream(InputStream* source) : input_(source) { line_.resize(4096); }

void TextInputStream::append(uint8_t byte, size_t& length) {
    // One byte stays free for the terminating zero.
    if (length + 1 == line_.size()) {
        line_.resize(line_.size() * 2);
    }
    line_.data()[length++] = byte;
}

void TextInputStream::append(const uint8_t* bytes, size_t count, size_t& length) {
    size_t size = line_.size();
    while (length + count >= size) {
        size *= 2;
    }
    line_.resize(size);
    std::memcpy(line_.data() + length, bytes, count);
    length += count;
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
    }
    // Usually the line, its line end and the byte after it all lie in the
    // input's buffer: then the line is handed on where it lies, its line end
    // overwritten by the terminating zero. A pending byte is always the one
    // just before the input's next byte, since nothing reads in between.
    uint8_t* first = pending_ ? input_.next_ - 1 : input_.next_;
    if (input_.next_ != input_.limit_) {
        uint8_t* at = findLineEnd(input_.next_, input_.limit_);
        if (input_.limit_ - at >= 2) {
            byteCount_ += uint64_t(at - input_.next_) + 2;
            uint8_t partner = *at == CR ? LF : CR;
            pending_ = at[1] != partner;
            pendingByte_ = at[1];
            input_.next_ = at + 2;
            *at = 0;
            return {reinterpret_cast<const char*>(first), size_t(at - first)};
        }
    }
    if (pending_) {
        pending_ = false;
        append(pendingByte_, length);
    }
    try {
        for (;;) {
            // Bytes up to the next line end are taken as one run, straight out
            // of the input's buffer.
            if (input_.next_ == input_.limit_) {
                input_.refill();
            }
            uint8_t* run = input_.next_;
            uint8_t* limit = input_.limit_;
            uint8_t* at = findLineEnd(run, limit);
            if (at != run) {
                append(run, size_t(at - run), length);
                byteCount_ += uint64_t(at - run);
                input_.next_ = at;
            }
            if (at == limit) {
                continue;
            }
            uint8_t partner = take() == CR ? LF : CR;
            uint8_t next = take();
            if (next != partner) {
                pending_ = true;
                pendingByte_ = next;
            }
            return finish(length);
        }
    } catch (const EndOfStreamException&) {
        if (length == 0) {
            throw;
        }
    }
    return finish(length);
}

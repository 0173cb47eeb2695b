/*
 * Turns a stream of bytes into a SHA-256 digest. write gathers bytes into a 64-byte block and
 * passes full blocks to compress, straight from the caller's buffer where no partial block is
 * pending; close appends the padding and the message length, after which getDigest reads the state
 * out as bytes. compress settles once per process on the portable routine or the one using the
 * processor's SHA instructions, and both take and return the state in the same order, a to h.
 */
#include "base/SHA256.h"

#include <cstring>

#include "base/Exception.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t kInitialHash[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit value.
inline uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Built byte by byte, so neither the alignment of p nor the host's byte order matters.
inline uint32_t loadBigEndian(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Compresses `count` consecutive 64-byte blocks into the state.
void compressPortable(uint32_t state[8], const uint8_t* data, size_t count) {
    for (; count != 0; --count, data += 64) {
        uint32_t w[64];
        for (int t = 0; t < 16; ++t) {
            w[t] = loadBigEndian(data + 4 * t);
        }
        // Each later word mixes those 16, 15, 7 and 2 places back: w[16] comes from w[0], w[1],
        // w[9] and w[14].
        for (int t = 16; t < 64; ++t) {
            uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int t = 0; t < 64; ++t) {
            uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                          kRoundConstants[t] + w[t];
            uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // Moves from h down to a, so each value is copied before it is overwritten; t1 and t2
            // already hold what is needed of the old ones.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Adding the state from before the block chains the blocks together; the sums wrap modulo
        // 2^32.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

#if defined(__x86_64__)

// The same compression with the processor's SHA instructions. The state is kept
// as the register pairs ABEF and CDGH that the instructions work on.
__attribute__((target("sha,sse4.1,ssse3"))) void compressWithShaInstructions(uint32_t state[8],
                                                                             const uint8_t* data,
                                                                             size_t count) {
    // Reverses the bytes within each 32-bit lane (result byte 0 is source byte 3), turning
    // big-endian message words into native ones.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // Listed from the lowest lane up, tmp becomes b, a, d, c and state1 becomes h, g, f, e. The
    // alignr then gives f, e, b, a and the blend h, g, d, c; the alignr must come first because
    // the blend overwrites state1.
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0])), 0xB1);
    __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])), 0x1B);
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);

    for (; count != 0; --count, data += 64) {
        const __m128i savedAbef = state0;
        const __m128i savedCdgh = state1;
        __m128i m[4];
#pragma GCC unroll 16
        // Each pass does four rounds. m is a ring of four vectors in which m[i % 4] holds words 4i
        // to 4i + 3 when pass i uses it.
        for (int i = 0; i < 16; ++i) {
            if (i < 4) {
                m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)),
                                        byteSwap);
            }
            __m128i message = _mm_add_epi32(
                m[i % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRoundConstants[4 * i])));
            // One instruction does two rounds with the two low words of message. Its result is the
            // new ABEF and the old ABEF serves as the new CDGH, so state0 and state1 swap roles
            // here and swap back at the second call, whose shuffle brings the two high words down.
            state1 = _mm_sha256rnds2_epu32(state1, state0, message);
            // Passes 3 to 14 complete the vectors for words 16 to 63: at i = 3, m[0] becomes words
            // 16 to 19, and the alignr supplies words 9 to 12, the ones 7 places back.
            if (i >= 3 && i <= 14) {
                __m128i& next = m[(i + 1) % 4];
                next = _mm_add_epi32(next, _mm_alignr_epi8(m[i % 4], m[(i + 3) % 4], 4));
                next = _mm_sha256msg2_epu32(next, m[i % 4]);
            }
            state0 = _mm_sha256rnds2_epu32(state0, state1, _mm_shuffle_epi32(message, 0x0E));
            // Must follow the step above, which still reads m[(i + 3) % 4] as plain message words.
            // This starts the sum that the step above finishes two passes later: m[0] is begun at
            // i = 1 and completed at i = 3.
            if (i >= 1 && i <= 12) {
                m[(i + 3) % 4] = _mm_sha256msg1_epu32(m[(i + 3) % 4], m[i % 4]);
            }
        }
        state0 = _mm_add_epi32(state0, savedAbef);
        state1 = _mm_add_epi32(state1, savedCdgh);
    }

    // Undoes the arrangement made on entry: tmp is a, b, e, f and state1 is g, h, c, d, which the
    // blend and the alignr regroup into a to d and e to h.
    tmp = _mm_shuffle_epi32(state0, 0x1B);
    state1 = _mm_shuffle_epi32(state1, 0xB1);
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);
    state1 = _mm_alignr_epi8(state1, tmp, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), state1);
}

// All three features are required because the routine is built for them together; a processor that
// lacks either CPUID leaf counts as having none.
bool haveShaInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) {
        return false;
    }
    bool ssse3 = (c & bit_SSSE3) != 0, sse41 = (c & bit_SSE4_1) != 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
        return false;
    }
    return ssse3 && sse41 && (b & bit_SHA) != 0;
}

#endif

using CompressFunction = void (*)(uint32_t*, const uint8_t*, size_t);

CompressFunction pickCompress() {
#if defined(__x86_64__)
    if (haveShaInstructions()) {
        return compressWithShaInstructions;
    }
#endif
    return compressPortable;
}

void compress(uint32_t state[8], const uint8_t* data, size_t count) {
    // Chosen on first use, so digests made during static initialisation work too.
    static const CompressFunction chosen = pickCompress();
    chosen(state, data, count);
}

}  // namespace

namespace sha256 {

void compressBlocksPortable(uint32_t state[8], const uint8_t* data, size_t count) {
    compressPortable(state, data, count);
}

bool compressBlocksWithProcessor(uint32_t state[8], const uint8_t* data, size_t count) {
#if defined(__x86_64__)
    if (haveShaInstructions()) {
        compressWithShaInstructions(state, data, count);
        return true;
    }
#endif
    (void)state;
    (void)data;
    (void)count;
    return false;
}

}  // namespace sha256

SHA256OutputStream::SHA256OutputStream() { std::memcpy(state_, kInitialHash, sizeof state_); }

size_t SHA256OutputStream::write(const void* data, size_t size) {
    if (!open_) {
        throwException(IOException(u"Stream is not open."));
    }
    if (size == 0) {
        return 0;  // `data` may be null
    }
    const auto* in = static_cast<const uint8_t*>(data);
    size_t remaining = size;
    length_ += size;
    // Between calls position_ stays within 0 to 63. With 60 bytes pending and 100 arriving, 4
    // complete the block, one whole block is compressed in place and 32 are kept.
    if (position_ != 0) {
        size_t n = remaining < 64 - position_ ? remaining : 64 - position_;
        std::memcpy(block_ + position_, in, n);
        position_ += n;
        in += n;
        remaining -= n;
        if (position_ == 64) {
            compress(state_, block_, 1);
            position_ = 0;
        }
        // Without this return, position_ would be set to 0 below and a block still being filled
        // would be lost.
        if (remaining == 0) {
            return size;
        }
    }
    size_t whole = remaining / 64;
    if (whole != 0) {
        compress(state_, in, whole);
        in += whole * 64;
        remaining -= whole * 64;
    }
    std::memcpy(block_, in, remaining);
    position_ = remaining;
    return size;
}

void SHA256OutputStream::close() {
    if (!open_) {
        throwException(IOException(u"Stream is not open."));
    }
    // This is 2^61 bytes, from which on the length in bits no longer fits in 64 bits.
    if (length_ >= 0x2000000000000000ULL) {
        throwException(IOException(u"Maximum message length exceeded."));
    }
    uint64_t bits = length_ * 8;
    block_[position_++] = 0x80;
    // The length takes the last 8 bytes of a block. After 55 pending bytes position_ is 56 and it
    // just fits; after 56 it is 57, so this block is filled with zeros and the length goes into
    // another.
    if (64 - position_ < 8) {
        std::memset(block_ + position_, 0, 64 - position_);
        compress(state_, block_, 1);
        position_ = 0;
    }
    std::memset(block_ + position_, 0, 56 - position_);
    // Most significant byte first: a 3-byte message has 24 bits, so block_[63] is 24 and the seven
    // bytes before it are 0.
    for (int i = 0; i < 8; ++i) {
        block_[56 + i] = uint8_t(bits >> (56 - 8 * i));
    }
    compress(state_, block_, 1);
    position_ = 0;
    open_ = false;
}

SHA256Digest SHA256OutputStream::getDigest() const {
    SHA256Digest digest;
    for (int i = 0; i < 8; ++i) {
        digest[4 * i] = uint8_t(state_[i] >> 24);
        digest[4 * i + 1] = uint8_t(state_[i] >> 16);
        digest[4 * i + 2] = uint8_t(state_[i] >> 8);
        digest[4 * i + 3] = uint8_t(state_[i]);
    }
    return digest;
}

// A size of 0 gives the digest of the empty message: write returns at once and close still
// compresses one block of padding.
SHA256Digest computeSHA256(const void* data, size_t size) {
    SHA256OutputStream stream;
    stream.write(data, size);
    stream.close();
    return stream.getDigest();
}

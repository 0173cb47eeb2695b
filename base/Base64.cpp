/*
 * Turns a block of bytes into Base64 text in one pass: whole groups of three bytes give four
 * characters each, then a tail of one or two bytes is padded to a full group.
 */
#include "base/Base64.h"

#include <cstdint>

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string encodeBase64(const void* data, size_t size) {
    const auto* in = static_cast<const uint8_t*>(data);
    std::string out;
    // Rounds up to whole groups, so 4 bytes give (4 + 2) / 3 * 4 = 8 characters and the writes
    // through o fill the string exactly.
    out.resize((size + 2) / 3 * 4);
    char* o = out.data();
    size_t whole = size / 3 * 3;
    for (size_t i = 0; i < whole; i += 3) {
        uint32_t b0 = in[i], b1 = in[i + 1], b2 = in[i + 2];
        *o++ = kAlphabet[b0 >> 2];
        *o++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        *o++ = kAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
        *o++ = kAlphabet[b2 & 63];
    }
    size_t left = size - whole;
    if (left == 1) {
        uint32_t b0 = in[whole];
        *o++ = kAlphabet[b0 >> 2];
        *o++ = kAlphabet[(b0 & 3) << 4];
        *o++ = '=';
        *o++ = '=';
    } else if (left == 2) {
        uint32_t b0 = in[whole], b1 = in[whole + 1];
        *o++ = kAlphabet[b0 >> 2];
        *o++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        *o++ = kAlphabet[(b1 & 15) << 2];
        *o++ = '=';
    }
    return out;
}

#pragma once
// Decimal numbers read in place with strtod's answers in the "C" locale, for
// readers that take many numbers: inline, so that a reader's loop pays no call
// for the common case. scanDouble starts here and leaves the other forms to
// strtod.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "base/TextConversion.h"

namespace decimaltext {

inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number of at most 19 digits ("-" first, "." and an exponent of up to four
// digits allowed) whose digits as one integer are at most 2^53 and whose power
// of ten lies within 1e-22 .. 1e22. Integer and power are then exact doubles,
// so one multiplication or division rounds the exact value once: the correctly
// rounded answer strtod gives. False for anything else.
inline bool scanShort(const char* begin, const char* end, double& value, const char*& stop) {
    const char* at = begin;
    bool negative = at != end && *at == '-';
    at += negative ? 1 : 0;
    // Wraps for more than 19 digits, which are refused below.
    uint64_t digits = 0;
    const char* integer = at;
    while (at != end && isDigit(*at)) {
        digits = digits * 10 + uint64_t(*at - '0');
        ++at;
    }
    size_t count = size_t(at - integer);
    int exponent = 0;
    if (at != end && *at == '.') {
        const char* fraction = ++at;
        while (at != end && isDigit(*at)) {
            digits = digits * 10 + uint64_t(*at - '0');
            ++at;
        }
        count += size_t(at - fraction);
        if (count > 19) {
            return false;
        }
        exponent = -int(at - fraction);
    }
    if (count == 0 || count > 19 || digits > (uint64_t(1) << 53)) {
        return false;
    }
    if (at != end) {
        if (*at == 'e' || *at == 'E') {
            const char* e = at + 1;
            bool minus = e != end && *e == '-';
            if (e != end && (*e == '+' || *e == '-')) {
                ++e;
            }
            const char* first = e;
            int written = 0;
            while (e != end && isDigit(*e) && e - first < 4) {
                written = written * 10 + (*e - '0');
                ++e;
            }
            // "e" without digits ends the number before it; longer exponents
            // are rare: both left to the general reader.
            if (e == first || (e != end && isDigit(*e))) {
                return false;
            }
            exponent += minus ? -written : written;
            at = e;
        } else if (*at == 'x' || *at == 'X') {
            return false;  // perhaps hex
        }
    }
    if (exponent < -22 || exponent > 22) {
        return false;
    }
    double magnitude = double(digits);
    magnitude =
        exponent < 0 ? magnitude / kExactPowersOfTen[-exponent] : magnitude * kExactPowersOfTen[exponent];
    value = negative ? -magnitude : magnitude;
    stop = at;
    return true;
}

}  // namespace decimaltext

// True with `scanned` set when the text opens with a decimal number (an
// optional "+" or "-", digits with an optional ".", an optional exponent);
// false for what only strtod reads the way it does: leading blanks, a "+"
// before a sign, hex, "inf", "nan", no number at all, and results out of range
// or near the smallest normal value (where strtod reports ERANGE).
inline bool scanDecimal(std::string_view text, ScannedDouble& scanned) {
    using decimaltext::isDigit;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* first = begin != end && *begin == '+' ? begin + 1 : begin;
    const char* digits = first != end && *first == '-' && first == begin ? first + 1 : first;
    if (digits == end || !(isDigit(*digits) || (*digits == '.' && digits + 1 != end && isDigit(digits[1])))) {
        return false;
    }
    if (*digits == '0' && digits + 1 != end && (digits[1] == 'x' || digits[1] == 'X')) {
        return false;
    }
    double value = 0;
    const char* stop = nullptr;
    if (!decimaltext::scanShort(first, end, value, stop)) {
        std::from_chars_result result = std::from_chars(first, end, value);
        if (result.ec != std::errc() || !(value == 0 || std::fabs(value) >= 0x1p-1020)) {
            return false;
        }
        stop = result.ptr;
    }
    scanned.value = value;
    scanned.length = static_cast<size_t>(stop - begin);
    scanned.outOfRange = false;
    return true;
}

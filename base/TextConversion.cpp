/*
 * Turns numbers into decimal, real and hexadecimal text and reads numbers back from text. Writers
 * format into stack buffers, with std::to_chars for decimal text and a digit loop for hexadecimal.
 * Integer readers check the range before they take in a digit, while real readers give strtod_l a
 * zero-terminated narrow copy, unless scanDecimal has already answered in scanDouble. The one
 * piece of shared state is the "C" locale object, created when strtod_l is first needed.
 */
#include "base/TextConversion.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/DecimalText.h"

namespace {

std::u16string widen(const char* begin, const char* end) { return std::u16string(begin, end); }

template <class T>
std::string narrowDecimal(T value) {
    // 24 characters hold the longest 64-bit results, "-9223372036854775808" and
    // "18446744073709551615" with 20 each, so the error code of to_chars needs no check.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

template <class T>
std::u16string wideDecimal(T value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return widen(buffer, result.ptr);
}

// printf "%g": six significant digits, exponent form below 1e-4 and from 1e6.
std::string formatG(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

// printf "%.*f"; empty when the text does not fit `capacity` characters.
std::string formatFixed(double value, unsigned precision, size_t capacity) {
    char buffer[256];
    // The smaller of capacity and buffer bounds the write. A value such as 1e300 needs 301 digits
    // before the point, so to_chars reports an error and the result is empty rather than cut
    // short.
    auto result = std::to_chars(buffer, buffer + std::min(capacity, sizeof(buffer)), value,
                                std::chars_format::fixed, static_cast<int>(precision));
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

std::u16string widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Digits are written from the end of the buffer backwards, lowest first. T must be unsigned: a
// negative value shifted right would keep its sign and never reach 0, so the loop would run past
// the buffer.
template <class T>
std::u16string hexText(T value, uint32_t flags) {
    static const char digits[] = "0123456789abcdef";
    constexpr int width = sizeof(T) * 2;
    char16_t buffer[width + 2];
    char16_t* end = buffer + sizeof(buffer) / sizeof(buffer[0]);
    char16_t* p = end;
    int count = 0;
    do {
        *--p = digits[value & 0xF];
        value = static_cast<T>(value >> 4);
        ++count;
    } while (value != 0);
    // For the uint8_t value 5, count is 1 and width 2, so one zero is added and the text is "05".
    if (flags & HEX_PAD) {
        while (count++ < width) {
            *--p = u'0';
        }
    }
    if (flags & HEX_PREFIX) {
        *--p = u'x';
        *--p = u'0';
    }
    return std::u16string(p, end);
}

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// strtod in the "C" locale over a zero-terminated copy of `text`.
ScannedDouble scan(const char* text, size_t size) {
    ScannedDouble scanned;
    char* end = nullptr;
    // strtod leaves errno alone on success, so an old ERANGE would otherwise be taken for this
    // call's.
    errno = 0;
    scanned.value = strtod_l(text, &end, cLocale());
    scanned.outOfRange = errno == ERANGE;
    // When no number starts the text, strtod sets end to the start and the length is 0. A zero
    // byte inside the text also stops it, which parseDouble sees as a length mismatch.
    scanned.length = static_cast<size_t>(end - text);
    if (scanned.length > size) {
        scanned.length = size;
    }
    return scanned;
}

}  // namespace

std::u16string toText(signed char value) { return wideDecimal(value); }
std::u16string toText(unsigned char value) { return wideDecimal(value); }
std::u16string toText(short value) { return wideDecimal(value); }
std::u16string toText(unsigned short value) { return wideDecimal(value); }
std::u16string toText(int value) { return wideDecimal(value); }
std::u16string toText(unsigned value) { return wideDecimal(value); }
std::u16string toText(long value) { return wideDecimal(value); }
std::u16string toText(unsigned long value) { return wideDecimal(value); }
std::u16string toText(long long value) { return wideDecimal(value); }
std::u16string toText(unsigned long long value) { return wideDecimal(value); }
std::string toNarrowText(signed char value) { return narrowDecimal(value); }
std::string toNarrowText(unsigned char value) { return narrowDecimal(value); }
std::string toNarrowText(short value) { return narrowDecimal(value); }
std::string toNarrowText(unsigned short value) { return narrowDecimal(value); }
std::string toNarrowText(int value) { return narrowDecimal(value); }
std::string toNarrowText(unsigned value) { return narrowDecimal(value); }
std::string toNarrowText(long value) { return narrowDecimal(value); }
std::string toNarrowText(unsigned long value) { return narrowDecimal(value); }
std::string toNarrowText(long long value) { return narrowDecimal(value); }
std::string toNarrowText(unsigned long long value) { return narrowDecimal(value); }

std::u16string toText(double value) {
    if (value > -1e-9 && value < 1e-9) {
        return u"0";
    }
    if (std::fabs(value) >= 1.0) {
        return widen(formatG(value));
    }
    // Not-a-number also arrives here, since its comparisons are false. 0.25 becomes "0.2500000"
    // and then "0.25"; 0.00000001 rounds to "0.0000000" and ends as "0.", as the loop removes
    // zeros but not the point.
    std::string text = formatFixed(value, 7, 127);
    size_t end = text.size();
    while (end > 1 && text[end - 1] == '0') {
        --end;
    }
    text.resize(end);
    return widen(text);
}

std::u16string toTextG(float value) { return widen(formatG(value)); }
std::u16string toTextG(double value) { return widen(formatG(value)); }
std::u16string toTextG(long double value) { return widen(formatG(static_cast<double>(value))); }
std::string toNarrowTextG(float value) { return formatG(value); }
std::string toNarrowTextG(double value) { return formatG(value); }
std::string toNarrowTextG(long double value) { return formatG(static_cast<double>(value)); }

std::u16string toTextFixed(float value, unsigned precision) {
    return toTextFixed(static_cast<double>(value), precision);
}
std::u16string toTextFixed(double value, unsigned precision) {
    return widen(formatFixed(value, std::min(precision, 64u), 255));
}
std::u16string toTextFixed(long double value, unsigned precision) {
    return toTextFixed(static_cast<double>(value), precision);
}

std::u16string toHexText(const void* pointer) {
    return hexText(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)), HEX_PREFIX | HEX_PAD);
}
std::string toNarrowHexText(const void* pointer) {
    std::u16string text = toHexText(pointer);
    return std::string(text.begin(), text.end());
}
std::u16string toHexText(uint8_t value, uint32_t flags) { return hexText(value, flags); }
std::u16string toHexText(uint16_t value, uint32_t flags) { return hexText(value, flags); }
std::u16string toHexText(int32_t value, uint32_t flags) {
    // The bits are taken as unsigned, so -1 gives "ffffffff" and the shifts in hexText come to an
    // end.
    return hexText(static_cast<uint32_t>(value), flags);
}
std::u16string toHexText(uint32_t value, uint32_t flags) { return hexText(value, flags); }
std::u16string toHexText(uint64_t value, uint32_t flags) { return hexText(value, flags); }

std::u16string toByteCountText(int64_t byteCount) {
    if (byteCount < 0) {
        return u"0";
    }
    if (byteCount < 1024) {
        return wideDecimal(static_cast<uint32_t>(byteCount)) + u" bytes";
    }
    double scaled;
    const char16_t* unit;
    if (byteCount < 1048576) {
        scaled = static_cast<double>(byteCount) * 0.0009765625;
        unit = u"kb";
    } else if (byteCount < 1073741824) {
        scaled = static_cast<double>(byteCount) * 9.5367431640625e-07;
        unit = u"Mb";
    } else {
        scaled = static_cast<double>(byteCount) * 9.313225746154785e-10;
        unit = u"Gb";
    }
    // One decimal, cut towards zero; beyond the 32-bit range the cut is done in floating point.
    double tenths = scaled * 10.0;
    // 1536 bytes scale to 1.5, tenths is 15 and the text "1.5kb"; 1048575 bytes give 1023.9 and
    // not a rounded 1024. The test keeps the cast within int32_t, outside which it is undefined.
    double cut = tenths < 2147483648.0 ? static_cast<int32_t>(tenths) / 10.0 : std::trunc(tenths) / 10.0;
    // Six significant digits hold the decimal below 100000 Gb; beyond that it is rounded away, and
    // from 1000000 Gb the number takes exponent form.
    return toTextG(cut) + unit;
}

Validified<int32_t> parseInt32(std::u16string_view text) {
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size()) {
        return {};
    }
    const uint32_t limit = negative ? 2147483648u : 2147483647u;
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c < u'0' || c > u'9') {
            return {};
        }
        uint32_t digit = c - u'0';
        // Tests value * 10 + digit > limit without computing the left side, which could wrap. With
        // limit 2147483647 and value 214748364, digit 7 gives a bound of 214748364 and passes;
        // digit 8 gives 214748363 and is rejected.
        if (value > (limit - digit) / 10) {
            return {};
        }
        value = value * 10 + digit;
    }
    // Negated as unsigned because 2147483648 has no positive int32_t form; 0u - 2147483648u keeps
    // the bit pattern of the smallest int32_t.
    return negative ? static_cast<int32_t>(0u - value) : static_cast<int32_t>(value);
}

Validified<uint32_t> parseUInt32(std::u16string_view text) {
    if (text.empty()) {
        return {};
    }
    uint32_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return {};
        }
        uint32_t digit = c - u'0';
        if (value > (4294967295u - digit) / 10) {
            return {};
        }
        value = value * 10 + digit;
    }
    return value;
}

Validified<double> parseDouble(std::u16string_view text) {
    // Without this test the empty text would pass below as a valid 0, its scanned length 0
    // matching its size.
    if (text.empty()) {
        return {};
    }
    // Narrowed to ASCII; any other code unit stops the number (and so makes the text invalid).
    char small[128];
    std::string large;
    char* narrow = small;
    if (text.size() >= sizeof(small)) {
        large.resize(text.size() + 1);
        narrow = large.data();
    }
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        narrow[i] = c < 0x80 ? static_cast<char>(c) : '\x7f';
    }
    narrow[text.size()] = '\0';
    ScannedDouble scanned = scan(narrow, text.size());
    // Trailing characters make the length fall short, so "1.5x" (3 of 4) is rejected. outOfRange
    // is not looked at, so "1e999" comes back as infinity.
    if (scanned.length != text.size()) {
        return {};
    }
    return scanned.value;
}

Validified<double> parseFiniteDouble(std::u16string_view text) {
    Validified<double> value = parseDouble(text);
    if (value.isValid() && !std::isfinite(value.getValue())) {
        return {};
    }
    return value;
}

ScannedDouble scanDouble(std::string_view text) {
    ScannedDouble scanned;
    // When scanDecimal answers false, strtod_l decides. A string_view need not end in a zero byte,
    // so the text is copied and closed before the scan.
    if (scanDecimal(text, scanned)) {
        return scanned;
    }
    char small[128];
    if (text.size() < sizeof(small)) {
        std::memcpy(small, text.data(), text.size());
        small[text.size()] = '\0';
        return scan(small, text.size());
    }
    std::string copy(text);
    return scan(copy.c_str(), copy.size());
}

Validified<uint32_t> parseValidifiedInteger(const Validified<std::u16string>& text) {
    if (!text.isValid()) {
        return {};
    }
    return parseUInt32(text.getValue());
}

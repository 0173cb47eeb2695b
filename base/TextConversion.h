#pragma once
// Numbers to text and text to numbers. Wide results are UTF-16; the narrow
// twins (toNarrowText, toNarrowTextG, toNarrowHexText) give ASCII bytes.
// Nothing here reads or changes the process locale: the decimal point is
// always '.', and readers of reals work as strtod does in the "C" locale.
// Readers return an invalid Validified for rejected text and never throw.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Validified.h"

// Flags of toHexText.
constexpr uint32_t HEX_PREFIX = 1;  // "0x" before the digits
constexpr uint32_t HEX_PAD = 2;     // leading zeros up to the full width of the type

// Decimal text: "-" before negative values, no "+", no leading zeros.
std::u16string toText(signed char value);
std::u16string toText(unsigned char value);
std::u16string toText(short value);
std::u16string toText(unsigned short value);
std::u16string toText(int value);
std::u16string toText(unsigned value);
std::u16string toText(long value);
std::u16string toText(unsigned long value);
std::u16string toText(long long value);
std::u16string toText(unsigned long long value);
std::string toNarrowText(signed char value);
std::string toNarrowText(unsigned char value);
std::string toNarrowText(short value);
std::string toNarrowText(unsigned short value);
std::string toNarrowText(int value);
std::string toNarrowText(unsigned value);
std::string toNarrowText(long value);
std::string toNarrowText(unsigned long value);
std::string toNarrowText(long long value);
std::string toNarrowText(unsigned long long value);

// Compact real text: "0" within 1e-9 of zero, printf "%g" for magnitudes of
// 1 or more, else "%.7f" without its trailing zeros (the point may stay).
std::u16string toText(double value);

// printf "%g" (six significant digits).
std::u16string toTextG(float value);
std::u16string toTextG(double value);
std::u16string toTextG(long double value);
std::string toNarrowTextG(float value);
std::string toNarrowTextG(double value);
std::string toNarrowTextG(long double value);

// printf "%.*f" with at most 64 decimals; empty when the text would exceed 255 characters.
std::u16string toTextFixed(float value, unsigned precision);
std::u16string toTextFixed(double value, unsigned precision);
std::u16string toTextFixed(long double value, unsigned precision);

// "0x" and exactly 16 lower-case hexadecimal digits.
std::u16string toHexText(const void* pointer);
std::string toNarrowHexText(const void* pointer);

// Lower-case hexadecimal digits of the value; HEX_PAD pads to 2, 4, 8 or 16
// digits by the width of the type, HEX_PREFIX writes "0x" first.
std::u16string toHexText(uint8_t value, uint32_t flags);
std::u16string toHexText(uint16_t value, uint32_t flags);
std::u16string toHexText(int32_t value, uint32_t flags);
std::u16string toHexText(uint32_t value, uint32_t flags);
std::u16string toHexText(uint64_t value, uint32_t flags);

// Short text of a byte count: "0" below zero, "<n> bytes" below 1024, else
// the value in kb, Mb or Gb cut to one decimal ("1.5kb").
std::u16string toByteCountText(int64_t byteCount);

// An optional "+" or "-" and decimal digits to the end of the text, within range.
Validified<int32_t> parseInt32(std::u16string_view text);
// Decimal digits to the end of the text, at most 4294967295.
Validified<uint32_t> parseUInt32(std::u16string_view text);
// parseUInt32 of an attribute text; an absent (invalid) text stays invalid.
Validified<uint32_t> parseValidifiedInteger(const Validified<std::u16string>& text);
// A real as strtod reads it (leading white space, sign, exponent, "inf" and
// "nan" forms, '.' as the point) that takes the whole, non-empty text.
// Overflow gives a valid infinity.
Validified<double> parseDouble(std::u16string_view text);
// As parseDouble, but invalid for infinities and not-a-number.
Validified<double> parseFiniteDouble(std::u16string_view text);

// The longest prefix of `text` that strtod takes in the "C" locale; length 0
// when no number starts the text. outOfRange is strtod's ERANGE.
struct ScannedDouble {
    double value = 0;
    size_t length = 0;
    bool outOfRange = false;
};
ScannedDouble scanDouble(std::string_view text);

// Character classes of bytes, for readers of bytes.
constexpr uint32_t CHARACTER_LINE_END = 0x01;   // 10 and 13
constexpr uint32_t CHARACTER_DIGIT = 0x10;      // '0' to '9'
constexpr uint32_t CHARACTER_LOWER_HEX = 0x20;  // 'a' to 'f'
constexpr uint32_t CHARACTER_UPPER_HEX = 0x40;  // 'A' to 'F'

inline constexpr std::array<uint32_t, 256> characterClasses = [] {
    std::array<uint32_t, 256> table{};
    table['\n'] = table['\r'] = CHARACTER_LINE_END;
    for (int c = '0'; c <= '9'; ++c) {
        table[c] = CHARACTER_DIGIT;
    }
    for (int c = 'a'; c <= 'f'; ++c) {
        table[c] = CHARACTER_LOWER_HEX;
    }
    for (int c = 'A'; c <= 'F'; ++c) {
        table[c] = CHARACTER_UPPER_HEX;
    }
    return table;
}();

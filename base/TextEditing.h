#pragma once
// Small editors of text shared across the system: ASCII lower-casing,
// trimming, backslash escapes for display and line-end conversion. Each
// returns a new text and leaves its argument alone.

#include <string>
#include <string_view>

// 'A' to 'Z' lowered; every other code unit unchanged.
std::u16string toLowerASCII(std::u16string_view text);

// True when the text starts with the prefix, 'A' to 'Z' matching 'a' to 'z'.
bool startsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix);
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix);

// Without leading and trailing white space: for narrow text the bytes 9 to 13
// and 32, for wide text the Unicode white space characters.
std::string trim(std::string_view text);
std::u16string trim(std::u16string_view text);

// Control characters as backslash escapes: 7 to 13 as \a \b \t \n \v \f \r,
// other codes below 32 as a backslash and three octal digits. A backslash
// itself is not escaped.
std::u16string escapeControlCharacters(std::u16string_view text);

// As escapeControlCharacters, and each code unit above 127 as a backslash and
// the three octal digits of its low 8 bits.
std::u16string escapeNonASCII(std::u16string_view text);

// Without any CR (13).
std::u16string removeCarriageReturns(std::u16string_view text);

// Each LF as CR LF, also an LF that already follows a CR.
std::u16string toCRLF(std::u16string_view text);

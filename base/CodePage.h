#pragma once
// Conversions between wide text (UTF-16 code units) and narrow text (bytes in
// an 8-bit code page). Narrow text is in the process's ANSI code page, which on
// this system is UTF-8 (65001); other code pages are reached by number, for
// records that name the code page they were written in. No conversion fails
// loudly: what a code page cannot hold becomes '_', bytes that are not valid
// in it become U+FFFD, and an unknown code page gives an empty text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Code page numbers as stored records carry them.
constexpr uint32_t CP_ACP = 0;  // the process's ANSI code page
constexpr uint32_t CP_WINDOWS_1252 = 1252;
constexpr uint32_t CP_UTF8 = 65001;

// The ANSI code page of the process: 65001.
uint32_t getCodePage();

// True when texts convert both ways in `codePage` (CP_ACP is the process's);
// the conversions below give empty texts in any other.
bool isKnownCodePage(uint32_t codePage);

// Wide text to narrow text in `codePage`; each character the code page cannot
// represent becomes '_' (a surrogate pair counts as one character).
std::string toNarrow(std::u16string_view text, uint32_t codePage = CP_ACP);

// Narrow text in `codePage` to wide text; each invalid byte sequence becomes U+FFFD.
std::u16string toWide(std::string_view text, uint32_t codePage = CP_ACP);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD (EF BF BD).
std::string toUTF8(std::u16string_view text);

// UTF-8 to UTF-16; each maximal invalid subsequence becomes U+FFFD.
std::u16string fromUTF8(std::string_view text);
// The same into `out`, replacing what it held (its storage is reused).
void fromUTF8(std::string_view text, std::u16string& out);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool isValidUTF8(std::string_view text);

// Text of a file that names no code page: UTF-8 when the whole text is valid
// UTF-8, otherwise Windows-1252.
std::u16string fromUTF8Or1252(std::string_view bytes);

// Each byte below 0x80 becomes the same code unit, each byte from 0x80 up the
// code unit 0 in its place; the length is kept. The pointer form ends at the
// first zero byte (a null pointer gives an empty text).
std::u16string toWideASCII(std::string_view text);
std::u16string toWideASCII(const char* text);

// The longest prefix of `text` of at most `limit` bytes that does not end
// inside a character of `codePage`.
std::string cutToByteLimit(std::string_view text, size_t limit, uint32_t codePage = CP_ACP);

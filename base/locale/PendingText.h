/*
 * Converts between narrow and UTF-16 text one unit at a time, keeping only 7-bit ASCII, and
 * formats numbers and pointers as text by building the narrow form first and widening it.
 */
#pragma once
// TEMPORARY until the text conversions land on main; removed on rebase.
#include <string>
#include <string_view>
inline std::u16string toWideASCII(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A byte from 0x80 up becomes a zero character, so the length stays that of the input.
        out[i] = c < 0x80 ? c : 0;
    }
    return out;
}
inline std::string toNarrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '_');
    return out;
}
inline std::u16string toWide(std::string_view text) {
    return toWideASCII(text);
}
#include <cstdint>
#include <cstdio>
inline std::u16string pendingWiden(const std::string& s) {
    return toWideASCII(s);
}
template <class T>
std::string toNarrowText(T v) {
    return std::to_string(v);
}
template <class T>
std::u16string toText(T v) {
    return pendingWiden(std::to_string(v));
}
inline std::string toNarrowTextG(double v) {
    char b[64];
    // "%g" keeps six significant digits: 1234567.0 becomes "1.23457e+06".
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}
inline std::u16string toTextG(double v) {
    return pendingWiden(toNarrowTextG(v));
}
inline std::string toNarrowHexText(const void* p) {
    char b[64];
    std::snprintf(b, sizeof b, "0x%016llx", (unsigned long long)(uintptr_t)p);
    return b;
}
inline std::u16string toHexText(const void* p) {
    return pendingWiden(toNarrowHexText(p));
}

#include "base/xml/XMLText.h"

#include <cstdint>

namespace xmltext {

void assignWide(std::u16string& out, const char* utf8, size_t size) {
    out.resize(size);  // never more units than bytes
    char16_t* target = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* end = p + size;
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            *target++ = c;
            ++p;
            continue;
        }
        uint32_t code = 0xFFFD;
        size_t length = 1;
        if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            code = ((c & 0x1Fu) << 6) | (p[1] & 0x3Fu);
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            uint32_t value = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            if (value >= 0x800 && (value < 0xD800 || value > 0xDFFF)) {
                code = value;
                length = 3;
            }
        } else if (c >= 0xF0 && c <= 0xF4 && end - p >= 4 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 &&
                   (p[3] & 0xC0) == 0x80) {
            uint32_t value =
                ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            if (value >= 0x10000 && value <= 0x10FFFF) {
                code = value;
                length = 4;
            }
        }
        p += length;
        if (code >= 0x10000) {
            code -= 0x10000;
            *target++ = static_cast<char16_t>(0xD800 + (code >> 10));
            *target++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            *target++ = static_cast<char16_t>(code);
        }
    }
    out.resize(static_cast<size_t>(target - out.data()));
}

std::string toUTF8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

std::u16string trim(std::u16string_view text) {
    auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && blank(text[begin])) {
        ++begin;
    }
    while (end > begin && blank(text[end - 1])) {
        --end;
    }
    return std::u16string(text.substr(begin, end - begin));
}

}  // namespace xmltext

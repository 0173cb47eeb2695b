/*
 * Makes edited copies of text: lowered, trimmed, escaped or with other line ends. Narrow and wide
 * trims share one template and differ in their test for white space, the two escapers differ in
 * one flag, and prefix tests compare through the same lowering as toLowerASCII. The work is done
 * per code unit and without a locale, so a surrogate pair is handled as two units.
 */
#include "base/TextEditing.h"

#include <algorithm>

namespace {

bool isNarrowSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The Unicode White_Space property (all of it lies in the Basic Multilingual Plane).
bool isWideSpace(char16_t c) {
    if (c <= 0x20) {
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    }
    if (c < 0x85) {
        return false;
    }
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

template <class Char, class IsSpace>
std::basic_string<Char> trimmed(std::basic_string_view<Char> text, IsSpace isSpace) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isSpace(text[begin])) {
        ++begin;
    }
    // Text of white space alone has begin equal to end by now, so nothing more is read and the
    // result is empty.
    while (end > begin && isSpace(text[end - 1])) {
        --end;
    }
    return std::basic_string<Char>(text.substr(begin, end - begin));
}

// Eight bits split as 2, 3 and 3: 27 becomes \033.
void appendOctal(std::u16string& out, unsigned byte) {
    out.push_back(u'\\');
    out.push_back(static_cast<char16_t>(u'0' + ((byte >> 6) & 3)));
    out.push_back(static_cast<char16_t>(u'0' + ((byte >> 3) & 7)));
    out.push_back(static_cast<char16_t>(u'0' + (byte & 7)));
}

std::u16string escape(std::u16string_view text, bool escapeAboveASCII) {
    static const char16_t named[] = u"abtnvfr";  // codes 7 to 13
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // Must come before the test for codes below 32, which would turn these into octal. Code 10
        // picks index 3, 'n'.
        if (c >= 7 && c <= 13) {
            out.push_back(u'\\');
            out.push_back(named[c - 7]);
        } else if (c < 32) {
            appendOctal(out, c);
        } else if (c > 127 && escapeAboveASCII) {
            // Code units with the same low byte look alike afterwards: 0x20AC and 0xAC both give
            // \254.
            appendOctal(out, c & 0xFF);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

template <class Char>
Char lowerASCII(Char c) {
    return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c + (Char('a') - Char('A'))) : c;
}

template <class Char>
bool startsWithIgnoringCase(std::basic_string_view<Char> text, std::basic_string_view<Char> prefix) {
    // The size test comes first because std::equal reads as many units of text as the prefix has.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](Char a, Char b) { return lowerASCII(a) == lowerASCII(b); });
}

}  // namespace

std::u16string toLowerASCII(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        c = lowerASCII(c);
    }
    return out;
}

bool startsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) {
    return startsWithIgnoringCase(text, prefix);
}

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return startsWithIgnoringCase(text, prefix);
}

std::string trim(std::string_view text) { return trimmed(text, isNarrowSpace); }

std::u16string trim(std::u16string_view text) { return trimmed(text, isWideSpace); }

std::u16string escapeControlCharacters(std::u16string_view text) { return escape(text, false); }

std::u16string escapeNonASCII(std::u16string_view text) { return escape(text, true); }

std::u16string removeCarriageReturns(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // A CR standing alone goes too, so "a\rb" becomes "ab".
        if (c != u'\r') {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string toCRLF(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    for (char16_t c : text) {
        // An LF after a CR gives CR CR LF; passing the text through removeCarriageReturns first
        // avoids that.
        if (c == u'\n') {
            out.push_back(u'\r');
        }
        out.push_back(c);
    }
    return out;
}

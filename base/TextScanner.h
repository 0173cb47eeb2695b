#pragma once
// A forward cursor over a private copy of a short text, for hand-written parsers.
// Texts are ASCII as far as the scanner is concerned: case folding touches only
// 'A' to 'Z'. Users read the character at `cursor`, move it forward themselves
// and compare it with `end`; the copy is zero-terminated, so reading the
// character at `end` is safe and gives 0.

#include <string>
#include <string_view>

template <class Char>
class BasicTextScanner {
public:
    explicit BasicTextScanner(std::basic_string_view<Char> text)
        : text_(text), cursor(text_.data()), end(text_.data() + text_.size()) {}
    BasicTextScanner(const BasicTextScanner& other)
        : text_(other.text_), cursor(text_.data() + other.offset()), end(text_.data() + text_.size()) {}
    BasicTextScanner& operator=(const BasicTextScanner& other) {
        if (this != &other) {
            text_ = other.text_;
            cursor = text_.data() + other.offset();
            end = text_.data() + text_.size();
        }
        return *this;
    }

    // True, with the cursor moved past the keyword, when the text at the cursor
    // starts with the keyword ignoring the case of 'A' to 'Z'; otherwise false and
    // the cursor stays. The end of the text is its terminating zero, which no
    // keyword character matches.
    bool matchIgnoreCase(const Char* keyword) {
        const Char* at = cursor;
        for (; *keyword != 0; ++keyword, ++at) {
            if (foldCase(*keyword) != foldCase(*at)) {
                return false;
            }
        }
        cursor = at;
        return true;
    }

    // The text the scanner walks.
    const std::basic_string<Char>& getText() const { return text_; }

private:
    static Char foldCase(Char c) { return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c; }
    size_t offset() const { return static_cast<size_t>(cursor - text_.data()); }

    std::basic_string<Char> text_;

public:
    const Char* cursor;  // next character to look at
    const Char* end;     // one past the last character
};

class TextScanner : public BasicTextScanner<char> {
public:
    using BasicTextScanner<char>::BasicTextScanner;

    // Reads the number at the cursor as strtod reads it in the C locale, whatever
    // the process locale is, and moves the cursor past it. Throws ParseException,
    // leaving the cursor, when no number stands there or when it underflows to
    // zero; an overflow gives infinity.
    double readDouble();
};

class WideTextScanner : public BasicTextScanner<char16_t> {
public:
    using BasicTextScanner<char16_t>::BasicTextScanner;
};

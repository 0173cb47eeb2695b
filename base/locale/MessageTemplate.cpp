/*
 * Checks message texts for their placeholders by scanning from one "%" to the next. The two
 * template tests accept or reject a single text, while findPrintfMismatch walks two texts side by
 * side and compares their conversion letters in order. The printf test and the walk through the
 * reference share skipConversionSpec, which moves to where the letter should be and leaves judging
 * it to the caller.
 */
#include "base/locale/MessageTemplate.h"

namespace {

template <class Char>
bool isDigit(Char c) {
    return c >= '0' && c <= '9';
}

template <class Char>
bool isConversionLetter(Char c) {
    switch (c) {
        case 'c':
        case 'd':
        case 'e':
        case 'f':
        case 'g':
        case 's':
        case 'u':
        case 'x':
            return true;
        default:
            return false;
    }
}

// Steps over the flag, width, precision and size prefix of a conversion that
// starts at `i` (just after the "%"); returns the index of the character reached.
template <class Char>
std::size_t skipConversionSpec(std::basic_string_view<Char> text, std::size_t i) {
    // For "%08.3I64x" and i = 1 this passes "0", "8", ".3" and "I64" and returns 8, the index of
    // "x". The result can equal the text's length, so callers test it before reading there.
    const std::size_t n = text.size();
    if (i < n && text[i] == '0') {
        ++i;
    }
    while (i < n && isDigit(text[i])) {
        ++i;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
        }
    }
    if (i < n && text[i] == 'h') {
        ++i;
    } else if (i < n && text[i] == 'I') {
        ++i;
        if (i + 1 < n && text[i] == '6' && text[i + 1] == '4') {
            i += 2;
        }
    }
    return i;
}

}  // namespace

bool isNumberedTemplate(std::string_view text) {
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] != '%') {
            continue;
        }
        if (i + 1 < n && text[i + 1] == '%') {
            // Stepping over the second "%" keeps it from being read as the start of a placeholder:
            // "%%%1" is a percent sign followed by "%1".
            ++i;
        } else if (i + 1 < n && isDigit(text[i + 1])) {
            while (i + 1 < n && isDigit(text[i + 1])) {
                ++i;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool isPrintfTemplate(std::string_view text) {
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] != '%') {
            continue;
        }
        if (i + 1 < n && text[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t letter = skipConversionSpec(text, i + 1);
        // "50%" fails because the text ends before a letter, and "%ld" because "l" is neither a
        // size prefix nor a conversion letter.
        if (letter >= n || !isConversionLetter(text[letter])) {
            return false;
        }
        i = letter;
    }
    return true;
}

std::ptrdiff_t findPrintfMismatch(std::u16string_view text, std::u16string_view reference) {
    // Position t runs through the text and r through the reference, one conversion each per round.
    // With "%d of %s" and "%s von %d" the first round finds "d" against the "s" at index 1 and
    // returns 1. Only the letters are compared, so "%5d" agrees with "%d".
    const std::size_t n = text.size();
    const std::size_t m = reference.size();
    std::size_t t = 0;
    std::size_t r = 0;
    for (;;) {
        t = text.find(u'%', t);
        if (t == std::u16string_view::npos) {
            break;
        }
        // A "%" at the very end, or one with no conversion letter anywhere after it, is a fault of
        // the native text itself and is reported as index 0.
        if (t + 1 == n) {
            return 0;
        }
        if (text[t + 1] == u'%') {
            t += 2;
            continue;
        }
        std::size_t k = t + 1;
        while (k < n && !isConversionLetter(text[k])) {
            ++k;
        }
        if (k == n) {
            return 0;
        }
        const char16_t letter = text[k];
        t = k + 1;

        // "%%" in the reference is a percent sign, not a conversion.
        while ((r = reference.find(u'%', r)) != std::u16string_view::npos && r + 1 < m &&
               reference[r + 1] == u'%') {
            r += 2;
        }
        // The reference has fewer conversions than the text, so they stop agreeing at its end.
        if (r == std::u16string_view::npos) {
            return static_cast<std::ptrdiff_t>(m);
        }
        std::size_t q = skipConversionSpec(reference, r + 1);
        if (q >= m) {
            return static_cast<std::ptrdiff_t>(m);
        }
        if (reference[q] != letter) {
            return static_cast<std::ptrdiff_t>(q);
        }
        r = q + 1;
    }
    // The text has no further conversion: the reference must have none either.
    for (std::size_t i = r; i < m; ++i) {
        if (reference[i] != u'%') {
            continue;
        }
        if (i + 1 < m && reference[i + 1] == u'%') {
            ++i;
            continue;
        }
        // The index just after the surplus "%": for "Done" and "Done %d" the result is 6.
        return static_cast<std::ptrdiff_t>(i + 1);
    }
    return -1;
}

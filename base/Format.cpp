#include "base/Format.h"

#include <array>
#include <vector>

namespace {

constexpr std::size_t SMALL_COUNT = 9;

template <class Char>
bool isDigit(Char c) {
    return c >= '0' && c <= '9';
}

// Reads the placeholder number after a "%" at `i`: digits are taken while the
// number so far is at most 99, so the largest number is 999. Returns the index
// after the digits taken.
template <class Char>
std::size_t readPlaceholder(std::basic_string_view<Char> text, std::size_t i, std::size_t& number) {
    number = 0;
    while (i < text.size() && isDigit(text[i]) && number <= 99) {
        number = number * 10 + static_cast<std::size_t>(text[i] - '0');
        ++i;
    }
    return i;
}

// One pass over the template, handing each piece of the result to `put` in order.
template <class Char, class Put>
void substitute(std::basic_string_view<Char> text, const std::basic_string_view<Char>* arguments,
                std::size_t count, Put&& put) {
    const std::size_t n = text.size();
    std::size_t start = 0;  // beginning of the plain run not yet written
    std::size_t i = 0;
    while ((i = text.find(Char('%'), i)) != std::basic_string_view<Char>::npos) {
        if (i > start) {
            put(text.substr(start, i - start));
        }
        if (i + 1 < n && text[i + 1] == '%') {
            put(text.substr(i, 1));
            i += 2;
        } else if (i + 1 < n && isDigit(text[i + 1])) {
            std::size_t number = 0;
            i = readPlaceholder(text, i + 1, number);
            if (number >= 1 && number <= count) {
                put(arguments[number - 1]);
            }
        } else {
            // A "%" before any other character, or last, is copied; the next
            // character is read in its own turn.
            put(text.substr(i, 1));
            ++i;
        }
        start = i;
    }
    if (start < n) {
        put(text.substr(start));
    }
}

// The first pass measures the result and remembers its pieces (up to a fixed
// number), so the result is allocated once and, for the usual templates, filled
// without reading the template again.
template <class Char>
std::basic_string<Char> substituteArgumentsOf(std::basic_string_view<Char> text,
                                              const std::basic_string_view<Char>* arguments,
                                              std::size_t count) {
    using View = std::basic_string_view<Char>;
    if (text.find(Char('%')) == View::npos) {
        return std::basic_string<Char>(text);
    }
    constexpr std::size_t MAX_PIECES = 32;
    std::array<View, MAX_PIECES> pieces;
    std::size_t pieceCount = 0;
    std::size_t length = 0;
    substitute<Char>(text, arguments, count, [&](View piece) {
        if (pieceCount < MAX_PIECES) {
            pieces[pieceCount] = piece;
        }
        ++pieceCount;
        length += piece.size();
    });
    std::basic_string<Char> result(length, Char());
    Char* out = result.data();
    auto fill = [&out](View piece) { out += piece.copy(out, piece.size()); };
    if (pieceCount <= MAX_PIECES) {
        for (std::size_t i = 0; i < pieceCount; ++i) {
            fill(pieces[i]);
        }
    } else {
        substitute<Char>(text, arguments, count, fill);
    }
    return result;
}

// Converts every argument with `toText`, then substitutes; up to nine argument
// texts live on the stack.
template <class Char, class ToText>
std::basic_string<Char> formatWith(std::basic_string_view<Char> text, const Variant* arguments,
                                   std::size_t count, ToText toText) {
    std::array<std::basic_string<Char>, SMALL_COUNT> smallTexts;
    std::array<std::basic_string_view<Char>, SMALL_COUNT> smallViews;
    std::vector<std::basic_string<Char>> largeTexts;
    std::vector<std::basic_string_view<Char>> largeViews;
    std::basic_string<Char>* texts = smallTexts.data();
    std::basic_string_view<Char>* views = smallViews.data();
    if (count > SMALL_COUNT) {
        largeTexts.resize(count);
        largeViews.resize(count);
        texts = largeTexts.data();
        views = largeViews.data();
    }
    for (std::size_t i = 0; i < count; ++i) {
        texts[i] = toText(arguments[i]);
        views[i] = texts[i];
    }
    return substituteArgumentsOf<Char>(text, views, count);
}

}  // namespace

std::string substituteArguments(std::string_view text, const std::string_view* arguments, std::size_t count) {
    return substituteArgumentsOf<char>(text, arguments, count);
}

std::u16string substituteArguments(std::u16string_view text, const std::u16string_view* arguments,
                                   std::size_t count) {
    return substituteArgumentsOf<char16_t>(text, arguments, count);
}

std::string formatVariants(std::string_view text, const Variant* arguments, std::size_t count) {
    return formatWith<char>(text, arguments, count, [](const Variant& v) { return v.toNarrowText(); });
}

std::u16string formatVariants(std::u16string_view text, const Variant* arguments, std::size_t count) {
    return formatWith<char16_t>(text, arguments, count, [](const Variant& v) { return v.toWideText(); });
}

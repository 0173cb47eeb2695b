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

// One pass over the template: sizes the result when `out` is null, else fills it.
template <class Char>
std::size_t substitute(std::basic_string_view<Char> text, const std::basic_string_view<Char>* arguments,
                       std::size_t count, Char* out) {
    std::size_t length = 0;
    auto put = [&](std::basic_string_view<Char> part) {
        if (out != nullptr) {
            part.copy(out + length, part.size());
        }
        length += part.size();
    };
    const std::size_t n = text.size();
    std::size_t start = 0;  // beginning of the plain run not yet written
    std::size_t i = 0;
    while (i < n) {
        if (text[i] != '%') {
            ++i;
            continue;
        }
        put(text.substr(start, i - start));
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
    put(text.substr(start));
    return length;
}

template <class Char>
std::basic_string<Char> substituteArgumentsOf(std::basic_string_view<Char> text,
                                              const std::basic_string_view<Char>* arguments,
                                              std::size_t count) {
    if (text.find(Char('%')) == std::basic_string_view<Char>::npos) {
        return std::basic_string<Char>(text);
    }
    std::basic_string<Char> result(substitute<Char>(text, arguments, count, nullptr), Char());
    substitute<Char>(text, arguments, count, result.data());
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

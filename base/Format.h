#pragma once
// Message formatting: fills the numbered placeholders "%1" ... "%999" of a
// template (usually the current-locale text of a Message) with the texts of typed
// arguments. "%%" gives "%"; a placeholder whose number is 0 or above the
// argument count vanishes; an argument's text is copied as it is. The narrow
// family works on narrow texts, the wide family on wide texts.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/Variant.h"

// The core of both families: the template with its placeholders filled from the
// count argument texts. Reads the template twice, to measure and then to fill, so
// the result is allocated once.
std::string substituteArguments(std::string_view text, const std::string_view* arguments, std::size_t count);
std::u16string substituteArguments(std::u16string_view text, const std::u16string_view* arguments,
                                   std::size_t count);

// Every argument is turned into text (whether the template refers to it or not),
// then substituted.
std::string formatVariants(std::string_view text, const Variant* arguments, std::size_t count);
std::u16string formatVariants(std::u16string_view text, const Variant* arguments, std::size_t count);

template <class... Arguments>
std::string format(std::string_view text, const Arguments&... arguments) {
    static_assert(sizeof...(Arguments) <= 9, "format takes at most nine arguments");
    if constexpr (sizeof...(Arguments) == 0) {
        return substituteArguments(text, nullptr, 0);
    } else {
        const Variant values[] = {Variant(arguments)...};
        return formatVariants(text, values, sizeof...(Arguments));
    }
}

template <class... Arguments>
std::u16string format(std::u16string_view text, const Arguments&... arguments) {
    static_assert(sizeof...(Arguments) <= 9, "format takes at most nine arguments");
    if constexpr (sizeof...(Arguments) == 0) {
        return substituteArguments(text, nullptr, 0);
    } else {
        const Variant values[] = {Variant(arguments)...};
        return formatVariants(text, values, sizeof...(Arguments));
    }
}

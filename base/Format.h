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

namespace formatdetail {

// The text of one argument by the rules of Variant. Texts that already have the
// family's form are referenced, not copied; everything else is converted.
template <class Char>
class ArgumentText {
public:
    using String = std::basic_string<Char>;
    using View = std::basic_string_view<Char>;

    ArgumentText(const String& text) : view_(text) {}
    ArgumentText(View text) : view_(text) {}
    ArgumentText(const Char* text) : view_(text != nullptr ? View(text) : nullText()) {}
    ArgumentText(const Variant& value) : owned_(convert(value)), view_(owned_) {}
    template <class T>
    ArgumentText(const T& value) : owned_(convert(Variant(value))), view_(owned_) {}
    ArgumentText(const ArgumentText&) = delete;
    ArgumentText& operator=(const ArgumentText&) = delete;

    View view() const { return view_; }

private:
    static String convert(const Variant& value) {
        if constexpr (sizeof(Char) == 1) {
            return value.toNarrowText();
        } else {
            return value.toWideText();
        }
    }
    static View nullText() {
        if constexpr (sizeof(Char) == 1) {
            return "<NULL>";
        } else {
            return u"<NULL>";
        }
    }

    String owned_;
    View view_;
};

template <class Char, class... Arguments>
std::basic_string<Char> format(std::basic_string_view<Char> text, const Arguments&... arguments) {
    static_assert(sizeof...(Arguments) <= 9, "format takes at most nine arguments");
    if constexpr (sizeof...(Arguments) == 0) {
        return substituteArguments(text, nullptr, 0);
    } else {
        // Every argument is converted, in order, whether the template refers to it or not.
        const ArgumentText<Char> texts[] = {ArgumentText<Char>(arguments)...};
        std::basic_string_view<Char> views[sizeof...(Arguments)];
        for (std::size_t i = 0; i < sizeof...(Arguments); ++i) {
            views[i] = texts[i].view();
        }
        return substituteArguments(text, views, sizeof...(Arguments));
    }
}

}  // namespace formatdetail

// format(template, up to nine arguments): the template with its placeholders
// filled from the arguments' texts (Variant::toNarrowText or toWideText).
template <class... Arguments>
std::string format(std::string_view text, const Arguments&... arguments) {
    return formatdetail::format<char>(text, arguments...);
}

template <class... Arguments>
std::u16string format(std::u16string_view text, const Arguments&... arguments) {
    return formatdetail::format<char16_t>(text, arguments...);
}

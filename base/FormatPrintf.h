#pragma once
// printf-style formatting into a string. Templates may come from translations
// that users edit, so every conversion is checked against the type of its
// argument: a template that does not match its arguments (a wrong type, a
// missing argument, an unknown conversion, "%n") gives an empty text, never
// undefined behaviour. The size prefixes h, hh, l, ll, L, I, I32, I64, j, z,
// t and w are accepted and ignored: each argument is formatted at its own
// width. "%s" takes narrow or wide text in both families, "%c" a character or
// an integer. Numbers never depend on the process locale ('.' is the point).
//
// A narrow result longer than 4096 bytes, or a wide one longer than 4095 code
// units, also gives an empty text.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// One argument of formatPrintf, as the formatter sees it. Texts are referred
// to, not copied: the argument lives only for the call.
class PrintfArgument {
public:
    enum class Kind : uint8_t {
        None,
        Int32,
        UInt32,
        Int64,
        UInt64,
        Double,
        Text,
        WideText,
        Pointer,
        Char,
        WideChar
    };

    PrintfArgument() = default;

    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
             !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t> &&
             !std::is_same_v<T, char8_t>) PrintfArgument(T value) {
        if constexpr (sizeof(T) < sizeof(int32_t) || (sizeof(T) == 4 && std::is_signed_v<T>)) {
            kind_ = Kind::Int32;  // small types promote to int, as in a call to printf
            integer_ = static_cast<int32_t>(value);
        } else if constexpr (sizeof(T) == 4) {
            kind_ = Kind::UInt32;
            unsigned_ = static_cast<uint32_t>(value);
        } else if constexpr (std::is_signed_v<T>) {
            kind_ = Kind::Int64;
            integer_ = static_cast<int64_t>(value);
        } else {
            kind_ = Kind::UInt64;
            unsigned_ = static_cast<uint64_t>(value);
        }
    }
    PrintfArgument(bool value) : kind_(Kind::Int32), integer_(value ? 1 : 0) {}
    PrintfArgument(char value) : kind_(Kind::Char), integer_(value) {}
    PrintfArgument(char16_t value) : kind_(Kind::WideChar), integer_(value) {}
    PrintfArgument(float value) : kind_(Kind::Double), real_(value) {}
    PrintfArgument(double value) : kind_(Kind::Double), real_(value) {}
    PrintfArgument(long double value) : kind_(Kind::Double), real_(static_cast<double>(value)) {}
    PrintfArgument(const char* text)
        : kind_(Kind::Text), text_(text), length_(text ? std::char_traits<char>::length(text) : 0) {}
    PrintfArgument(std::string_view text)
        : kind_(Kind::Text), text_(text.data() ? text.data() : ""), length_(text.size()) {}
    PrintfArgument(const std::string& text) : PrintfArgument(std::string_view(text)) {}
    PrintfArgument(const char16_t* text)
        : kind_(Kind::WideText),
          wideText_(text),
          length_(text ? std::char_traits<char16_t>::length(text) : 0) {}
    PrintfArgument(std::u16string_view text)
        : kind_(Kind::WideText), wideText_(text.data()), length_(text.size()) {
        if (wideText_ == nullptr) {
            wideText_ = u"";
        }
    }
    PrintfArgument(const std::u16string& text) : PrintfArgument(std::u16string_view(text)) {}
    template <class T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char> && !std::is_same_v<std::remove_cv_t<T>, char16_t>)
        PrintfArgument(T* pointer)
        : kind_(Kind::Pointer),
          pointer_(const_cast<const void*>(static_cast<const volatile void*>(pointer))) {}
    PrintfArgument(std::nullptr_t) : kind_(Kind::Pointer), pointer_(nullptr) {}

    Kind kind() const { return kind_; }
    int64_t integer() const { return integer_; }
    uint64_t unsignedInteger() const { return unsigned_; }
    double real() const { return real_; }
    const void* pointer() const { return pointer_; }
    // Null when a null pointer was passed as text.
    const char* text() const { return text_; }
    const char16_t* wideText() const { return wideText_; }
    size_t length() const { return length_; }

private:
    Kind kind_ = Kind::None;
    union {
        int64_t integer_ = 0;
        uint64_t unsigned_;
        double real_;
        const void* pointer_;
    };
    const char* text_ = nullptr;
    const char16_t* wideText_ = nullptr;
    size_t length_ = 0;
};

std::string formatPrintfArguments(std::string_view format, std::span<const PrintfArgument> arguments);
std::u16string formatPrintfArguments(std::u16string_view format, std::span<const PrintfArgument> arguments);

template <class... Args>
std::string formatPrintf(std::string_view format, const Args&... args) {
    const PrintfArgument list[sizeof...(Args) + 1] = {PrintfArgument(args)...};
    return formatPrintfArguments(format, std::span<const PrintfArgument>(list, sizeof...(Args)));
}

template <class... Args>
std::u16string formatPrintf(std::u16string_view format, const Args&... args) {
    const PrintfArgument list[sizeof...(Args) + 1] = {PrintfArgument(args)...};
    return formatPrintfArguments(format, std::span<const PrintfArgument>(list, sizeof...(Args)));
}

/*
 * Formats printf-style templates with typed arguments, checking each conversion against the kind
 * of its argument before {fmt} sees it. TemplateTranslator walks the template once, taking
 * arguments strictly in order, and builds a simpler template plus a matching argument store;
 * fmt::vsprintf then produces the text. Both public functions share this path in UTF-8 and differ
 * in the units used for width, precision and the length limit. A mismatch, a {fmt} format error or
 * a result that is too long gives an empty text instead of an exception, so callers cannot tell
 * these from a result that is really empty.
 */
#include "base/FormatPrintf.h"

#include <fmt/args.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cstring>

#include "base/CodePage.h"

namespace {

// The longest result of each family, in bytes here and in UTF-16 code units for the wide one;
// anything longer is dropped whole, not cut.
constexpr size_t kNarrowLimit = 4096;
constexpr size_t kWideLimit = 4095;

using Kind = PrintfArgument::Kind;
using ArgumentStore = fmt::dynamic_format_arg_store<fmt::printf_context>;

// Characters count as integers, so they can be printed with "%d" and can also supply a '*' width.
bool isInteger(Kind kind) {
    return kind == Kind::Int32 || kind == Kind::UInt32 || kind == Kind::Int64 || kind == Kind::UInt64 ||
           kind == Kind::Char || kind == Kind::WideChar;
}

// Reads the template (UTF-8), checks each conversion against its argument and
// builds a plain template for {fmt}'s printf with the arguments it needs. Texts
// and characters are laid out here, counted in the family's units (bytes or
// UTF-16 code units), and handed on as ready "%s" pieces.
class TemplateTranslator {
public:
    TemplateTranslator(std::span<const PrintfArgument> arguments, bool wide)
        : arguments_(arguments), wide_(wide), limit_(wide ? kWideLimit : kNarrowLimit) {}

    // False when the template does not match the arguments.
    bool translate(std::string_view format) {
        plain_.reserve(format.size() + 8);
        size_t i = 0;
        const size_t n = format.size();
        while (i < n) {
            // Going byte by byte works on UTF-8 because the bytes of a multi-byte character are
            // all 0x80 or above and so cannot be mistaken for '%'.
            char c = format[i++];
            if (c != '%') {
                plain_.push_back(c);
                continue;
            }
            if (i < n && format[i] == '%') {
                // The pair stays doubled, since the plain template is read as a printf template
                // once more by {fmt}.
                plain_ += "%%";
                ++i;
                continue;
            }
            if (!conversion(format, i)) {
                return false;
            }
        }
        return true;
    }

    const std::string& plainTemplate() const { return plain_; }
    const ArgumentStore& store() const { return store_; }

private:
    // Arguments are handed out once and in order. Null means the template asks for more than were
    // given; surplus arguments are simply not read.
    const PrintfArgument* next() { return used_ < arguments_.size() ? &arguments_[used_++] : nullptr; }

    // Digits of a width or precision, kept just above the result limit: a
    // larger value can only give a result beyond the limit, or the same text.
    size_t digits(std::string_view format, size_t& i) {
        size_t value = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            // Capping at every digit keeps the product from overflowing however long the number
            // is. With the narrow limit, "99999" goes 9, 99, 999, 4097, 4097.
            value = std::min(value * 10 + static_cast<size_t>(format[i++] - '0'), limit_ + 1);
        }
        return value;
    }

    // A '*' width or precision: the next argument, which must be an integer.
    bool starArgument(int64_t& value) {
        const PrintfArgument* argument = next();
        if (argument == nullptr || !isInteger(argument->kind())) {
            return false;
        }
        int64_t limit = static_cast<int64_t>(limit_) + 1;
        // An unsigned 64-bit value is compared while still unsigned, as a huge one cast first
        // would turn negative and read as left alignment. The other kinds fit int64_t and are
        // clamped on both sides, so readSpec can negate the result without overflow.
        value =
            argument->kind() == Kind::UInt64
                ? static_cast<int64_t>(std::min<uint64_t>(argument->unsignedInteger(), limit))
                : std::clamp<int64_t>(argument->kind() == Kind::UInt32 ? int64_t(argument->unsignedInteger())
                                                                       : argument->integer(),
                                      -limit, limit);
        return true;
    }

    // Flags, width and precision of one conversion.
    struct Spec {
        std::string flags;
        // Set by a '-' flag or by a negative '*' width, so it can be true while flags holds no
        // '-'.
        bool leftAlign = false;
        bool hasWidth = false;
        // Kept apart from the value because a precision of 0 is meaningful: "%.0s" prints no
        // characters, while "%s" prints the whole text.
        bool hasPrecision = false;
        int64_t width = 0;
        int64_t precision = 0;
    };

    // Reads flags, width and precision; '*' values are taken from the arguments
    // in order. False when a '*' finds no integer argument.
    bool readSpec(std::string_view format, size_t& i, Spec& spec) {
        const size_t n = format.size();
        // strchr also finds the terminating NUL of its list, so a NUL inside the template has to
        // be excluded separately.
        while (i < n && std::strchr("-+ 0#", format[i]) != nullptr && format[i] != '\0') {
            spec.flags.push_back(format[i++]);
        }
        spec.leftAlign = spec.flags.find('-') != std::string::npos;
        if (i < n && format[i] == '*') {
            ++i;
            if (!starArgument(spec.width)) {
                return false;
            }
            spec.hasWidth = true;
            if (spec.width < 0) {  // a negative width means left alignment
                spec.leftAlign = true;
                // The arguments -8 and "ab" for "%*s" give width 8 with left alignment: "ab" and
                // six blanks.
                spec.width = -spec.width;
            }
        } else if (i < n && format[i] >= '0' && format[i] <= '9') {
            spec.hasWidth = true;
            spec.width = static_cast<int64_t>(digits(format, i));
        }
        if (i < n && format[i] == '.') {
            ++i;
            spec.hasPrecision = true;
            if (i < n && format[i] == '*') {
                ++i;
                if (!starArgument(spec.precision)) {
                    return false;
                }
                if (spec.precision < 0) {  // a negative precision counts as none
                    spec.hasPrecision = false;
                }
            } else {
                // A '.' without digits reads as precision 0, because digits answers 0 when it
                // finds none.
                spec.precision = static_cast<int64_t>(digits(format, i));
            }
        }
        return true;
    }

    // Whether a number conversion takes an argument of this kind; false for
    // unknown conversions and "%n".
    static bool takesNumber(char conversion, Kind kind) {
        // This check stands between the caller's argument and {fmt}: an integer for "%f" or a
        // double for "%d" makes the whole format fail here.
        switch (conversion) {
            case 'd':
            case 'i':
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                return isInteger(kind);
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                return kind == Kind::Double;
            case 'p':
                return kind == Kind::Pointer;
            default:
                return false;
        }
    }

    bool conversion(std::string_view format, size_t& i) {
        // Expects i just after the '%' and leaves it after the conversion letter. The '*' values
        // are taken before the argument to be printed, so "%*.*f" uses up three arguments: width,
        // precision, number.
        Spec spec;
        if (!readSpec(format, i, spec)) {
            return false;
        }
        // The prefix can be ignored because the argument knows its own kind; "%hd" and "%lld"
        // print the same Int64 in full.
        skipSizePrefix(format, i);
        if (i >= format.size()) {
            return false;
        }
        char conversion = format[i++];
        const PrintfArgument* argument = next();
        if (argument == nullptr) {
            return false;
        }
        Kind kind = argument->kind();
        int64_t width = spec.hasWidth ? spec.width : 0;
        switch (conversion) {
            case 's':
            case 'S':
                // The -1 tells text that there is no limit, since 0 would cut everything away.
                return (kind == Kind::Text || kind == Kind::WideText) &&
                       text(*argument, spec.leftAlign, width, spec.hasPrecision ? spec.precision : -1);
            case 'c':
            case 'C':
                return isInteger(kind) && character(*argument, spec.leftAlign, width);
            default:
                if (!takesNumber(conversion, kind)) {
                    return false;
                }
                number(spec, conversion, *argument);
                return true;
        }
    }

    // A number: the conversion, without its size prefix and with '*' values
    // written out, goes to {fmt} with its argument.
    void number(const Spec& spec, char conversion, const PrintfArgument& argument) {
        plain_.push_back('%');
        plain_ += spec.flags;
        // A negative '*' width left no '-' among the flags, so it is added here: "%*d" with -6 and
        // 42 becomes "%-6d".
        if (spec.leftAlign && spec.flags.find('-') == std::string::npos) {
            plain_.push_back('-');
        }
        if (spec.hasWidth) {
            plain_ += std::to_string(spec.width);
        }
        // A negative '*' precision has cleared hasPrecision, so no minus sign can follow the '.'.
        if (spec.hasPrecision) {
            plain_.push_back('.');
            plain_ += std::to_string(spec.precision);
        }
        plain_.push_back(conversion);
        pushNumber(argument);
    }

    static void skipSizePrefix(std::string_view format, size_t& i) {
        auto at = [&](const char* prefix) { return format.substr(i).starts_with(prefix); };
        // Longer prefixes are tried before their own beginnings. If "I" came first, "%I64d" would
        // lose only the 'I' and the '6' would be taken for the conversion.
        if (at("I64") || at("I32")) {
            i += 3;
        } else if (at("hh") || at("ll")) {
            i += 2;
        } else if (at("h") || at("l") || at("L") || at("I") || at("j") || at("z") || at("t") || at("w")) {
            i += 1;
        }
    }

    void pushNumber(const PrintfArgument& argument) {
        // The C++ type pushed here carries the width of the value, which makes up for the size
        // prefix missing from the plain template.
        switch (argument.kind()) {
            case Kind::Int32:
            case Kind::Char:
            case Kind::WideChar:
                store_.push_back(static_cast<int32_t>(argument.integer()));
                break;
            case Kind::UInt32:
                store_.push_back(static_cast<uint32_t>(argument.unsignedInteger()));
                break;
            case Kind::Int64:
                store_.push_back(static_cast<long long>(argument.integer()));
                break;
            case Kind::UInt64:
                store_.push_back(static_cast<unsigned long long>(argument.unsignedInteger()));
                break;
            case Kind::Double:
                store_.push_back(argument.real());
                break;
            case Kind::Pointer:
                store_.push_back(argument.pointer());
                break;
            // Text kinds do not arrive here, as takesNumber accepts no conversion for them. A new
            // numeric kind needs its own case, or the template would have a conversion without a
            // stored value.
            default:
                break;
        }
    }

    // Appends a ready piece as "%s".
    void piece(std::string utf8) {
        // The text travels as an argument and not inside the template, so a '%' in it is printed
        // and not read as a conversion.
        plain_ += "%s";
        store_.push_back(std::move(utf8));
    }

    template <class String>
    static void pad(String& text, bool leftAlign, int64_t width) {
        // The size is counted in units of the string type. For "é" and width 5 the wide family
        // adds four blanks and the narrow one three, as the letter takes two bytes in UTF-8.
        if (static_cast<int64_t>(text.size()) < width) {
            size_t fill = static_cast<size_t>(width) - text.size();
            if (leftAlign) {
                text.append(fill, ' ');
            } else {
                text.insert(0, fill, ' ');
            }
        }
    }

    bool text(const PrintfArgument& argument, bool leftAlign, int64_t width, int64_t precision) {
        // A null pointer of either text kind prints as "(null)", which then follows precision and
        // width like any other text: wide "%.3s" gives "(nu".
        const bool isNull =
            argument.kind() == Kind::Text ? argument.text() == nullptr : argument.wideText() == nullptr;
        if (wide_) {
            std::u16string value = isNull ? std::u16string(u"(null)")
                                   : argument.kind() == Kind::WideText
                                       ? std::u16string(argument.wideText(), argument.length())
                                       : fromUTF8(std::string_view(argument.text(), argument.length()));
            if (precision >= 0 && static_cast<size_t>(precision) < value.size()) {
                // For "a" followed by a surrogate pair (three units), precision 2 would end on the
                // high surrogate, so the cut moves back to 1 and only "a" remains.
                size_t cut = static_cast<size_t>(precision);
                if (cut > 0 && value[cut - 1] >= 0xD800 && value[cut - 1] <= 0xDBFF) {
                    --cut;  // keep a surrogate pair whole
                }
                value.resize(cut);
            }
            // Cutting comes before padding, so the width applies to what is left of the text.
            pad(value, leftAlign, width);
            piece(toUTF8(value));
        } else {
            std::string value = isNull ? std::string("(null)")
                                : argument.kind() == Kind::Text
                                    ? std::string(argument.text(), argument.length())
                                    : toUTF8(std::u16string_view(argument.wideText(), argument.length()));
            if (precision >= 0 && static_cast<size_t>(precision) < value.size()) {
                value = cutToByteLimit(value, static_cast<size_t>(precision), CP_UTF8);
            }
            pad(value, leftAlign, width);
            piece(std::move(value));
        }
        return true;
    }

    bool character(const PrintfArgument& argument, bool leftAlign, int64_t width) {
        uint64_t code = argument.kind() == Kind::UInt32 || argument.kind() == Kind::UInt64
                            ? argument.unsignedInteger()
                            : static_cast<uint64_t>(argument.integer());
        if (argument.kind() == Kind::Char) {
            // Removes the sign extension of a negative Char: -23 becomes 0xE9 instead of 0xFFE9 in
            // the wide family.
            code &= 0xFF;
        }
        if (wide_) {
            std::u16string value(1, static_cast<char16_t>(code & 0xFFFF));
            pad(value, leftAlign, width);
            piece(toUTF8(value));
        } else {
            // Only a WideChar is encoded, and may take up to three bytes that all count towards
            // the width; any other kind gives exactly one byte.
            std::string value = argument.kind() == Kind::WideChar
                                    ? toUTF8(std::u16string(1, static_cast<char16_t>(code)))
                                    : std::string(1, static_cast<char>(code & 0xFF));
            pad(value, leftAlign, width);
            piece(std::move(value));
        }
        return true;
    }

    std::span<const PrintfArgument> arguments_;
    bool wide_;
    size_t limit_;
    // Index of the next unread argument; shared by '*' values and printed values, and only moves
    // forward.
    size_t used_ = 0;
    std::string plain_;
    // Filled in step with plain_: every conversion written there has one entry here, in the same
    // order.
    ArgumentStore store_;
};

// The formatted UTF-8 text, or an empty text for a template that does not match.
std::string formatUTF8(std::string_view utf8Template, std::span<const PrintfArgument> arguments, bool wide) {
    TemplateTranslator translator(arguments, wide);
    if (!translator.translate(utf8Template)) {
        return {};
    }
    // The letters and kinds are already checked, yet {fmt} may still refuse a template; that ends
    // like a mismatch.
    try {
        return fmt::vsprintf(fmt::string_view(translator.plainTemplate()), translator.store());
    } catch (const fmt::format_error&) {
        return {};
    }
}

}  // namespace

std::string formatPrintfArguments(std::string_view format, std::span<const PrintfArgument> arguments) {
    std::string result = formatUTF8(format, arguments, false);
    // Measured on the finished text: 4096 bytes are returned, 4097 give an empty text.
    if (result.size() > kNarrowLimit) {
        return {};
    }
    return result;
}

std::u16string formatPrintfArguments(std::u16string_view format, std::span<const PrintfArgument> arguments) {
    // The result is turned back into UTF-16 before it is measured, so the limit counts code units
    // and not UTF-8 bytes.
    std::u16string result = fromUTF8(formatUTF8(toUTF8(format), arguments, true));
    if (result.size() > kWideLimit) {
        return {};
    }
    return result;
}

/*
 * Collects, per thread, messages about document values that were replaced by a fallback.
 * Constructing a ReplacedValues makes it the thread's current collector, and the static functions
 * add lines to whichever one is current. readNumber ties this to parsing: it returns the parsed
 * number or the fallback, and reports text that was present but unusable.
 */
#include "qor/document/ReplacedValues.h"

#include <charconv>

#include "base/CodePage.h"
#include "qor/tools/AttributeHelpers.h"

namespace {

thread_local ReplacedValues* tCollector = nullptr;

// As "%g" writes it in the C locale, whatever the process's locale.
std::u16string numberText(double value) {
    // Six significant digits, so 0.5 stays "0.5" and 1234567 becomes "1.23457e+06"; 32 characters
    // hold any such text.
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
    return fromUTF8(std::string(text, static_cast<size_t>(end - text)));
}

std::u16string words(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out) {
        if (c == u'-') {
            c = u' ';
        }
    }
    return out;
}

}  // namespace

// Collectors nest: the innermost gets the lines and its destructor reinstates the outer one. They
// must therefore be destroyed in reverse order, on the thread that made them.
ReplacedValues::ReplacedValues() : outer_(tCollector) { tCollector = this; }

ReplacedValues::~ReplacedValues() { tCollector = outer_; }

void ReplacedValues::number(std::u16string_view text, std::u16string_view what, double used) {
    if (tCollector != nullptr) {
        tCollector->lines_.push_back(u"\"" + std::u16string(text) + u"\" is no number for the " +
                                     std::u16string(what) + u": " + numberText(used) + u" used");
    }
}

void ReplacedValues::count(std::u16string_view text, std::u16string_view what, double used) {
    if (tCollector != nullptr) {
        tCollector->lines_.push_back(u"\"" + std::u16string(text) + u"\" is no count for the " +
                                     std::u16string(what) + u": " + numberText(used) + u" used");
    }
}

std::u16string documentValueName(std::u16string_view element, std::u16string_view attribute) {
    return attribute == u"value" ? words(element) : words(element) + u" " + words(attribute);
}

double readNumber(const Validified<std::u16string>& text, double fallback, std::u16string_view element,
                  std::u16string_view attribute) {
    const Validified<double> number = parseAttributeDouble(text);
    if (number.isValid()) {
        return *number;
    }
    if (text.isValid()) {
        ReplacedValues::number(*text, documentValueName(element, attribute), fallback);
    }
    return fallback;
}

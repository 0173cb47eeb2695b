/*
 * Rewrites the lengths in a kernel text, numbers directly followed by mm, in the unit asked for
 * and copies everything between them unchanged. convertKernelText walks the matches and
 * convertLength makes the replacement for each.
 */
#include "qor/regeneration/KernelText.h"

#include <charconv>
#include <regex>

namespace {

const std::regex& lengthPattern() {
    static const std::regex pattern("[+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)(mm)", std::regex::ECMAScript);
    return pattern;
}

// With unitIndex 0, +50.8mm becomes 2.000"; with any other index it becomes 50.80mm. The plus sign
// is lost either way.
std::string convertLength(std::string_view match, int32_t unitIndex) {
    // The number without its unit; from_chars takes no plus sign.
    std::string_view number = match.substr(0, match.size() - 2);
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1);
    }
    double millimetres = 0;
    const auto read = std::from_chars(number.data(), number.data() + number.size(), millimetres);
    if (read.ec != std::errc()) {
        return std::string(match);  // beyond a double: left as the kernel wrote it
    }
    const bool inch = unitIndex == 0;
    const double value = inch ? millimetres / 25.4 : millimetres;
    // Fixed notation of a huge double can need over 300 characters; to_chars then fails and the
    // match stays as written.
    char buffer[96];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, inch ? 3 : 2);
    if (written.ec != std::errc()) {
        return std::string(match);
    }
    std::string result(buffer, written.ptr);
    result += inch ? "\"" : "mm";
    return result;
}

}  // namespace

std::string convertKernelText(const std::string& text, int32_t unitIndex) {
    std::string result;
    result.reserve(text.size());
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.cbegin(), text.cend(), lengthPattern()), end; it != end; ++it) {
        const std::smatch& match = *it;
        result.append(last, match[0].first);
        // The pattern needs a digit and mm, so a match is never empty and its first character can
        // be dereferenced.
        result += convertLength(std::string_view(&*match[0].first, static_cast<size_t>(match.length(0))),
                                unitIndex);
        last = match[0].second;
    }
    result.append(last, text.cend());
    return result;
}

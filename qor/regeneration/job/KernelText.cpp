/*
 * Rewrites the millimetre lengths inside a text in the document's unit, in one pass from left to
 * right. convertKernelText tries lengthAt at each position: a zero moves it on by one character, a
 * hit goes to convertLength and is then skipped whole. The text between hits is copied in blocks,
 * so it comes through untouched.
 */
#include "qor/regeneration/job/KernelText.h"

#include <charconv>
#include <string_view>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the kernel length "[+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)mm"
// that starts at `at`; 0 when none does.
size_t lengthAt(const std::string& text, size_t at) {
    size_t i = at;
    const size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    if (i < n && isDigit(text[i])) {
        while (i < n && isDigit(text[i])) {
            ++i;
        }
        if (i < n && text[i] == '.') {
            ++i;
            while (i < n && isDigit(text[i])) {
                ++i;
            }
        }
    } else if (i + 1 < n && text[i] == '.' && isDigit(text[i + 1])) {
        i += 2;
        while (i < n && isDigit(text[i])) {
            ++i;
        }
    } else {
        return 0;
    }
    // `i` is at most the text's size here, so compare cannot throw; at the end it sees fewer than
    // two characters and reports a difference. The unit must follow directly: "3mm" matches, "3
    // mm" does not.
    return text.compare(i, 2, "mm") == 0 ? i + 2 - at : 0;
}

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
    // In inches "2.54mm" becomes 2.54 / 25.4 = 0.1, written as 0.100 and the mark.
    const double value = inch ? millimetres / 25.4 : millimetres;
    char buffer[96];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, inch ? 3 : 2);
    // Fixed notation spells out all digits, so a number of a hundred digits overflows the buffer
    // and keeps its original text.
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
    size_t copied = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = lengthAt(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        result.append(text, copied, at - copied);
        result += convertLength(std::string_view(text).substr(at, length), unitIndex);
        at += length;
        copied = at;
    }
    result.append(text, copied, std::string::npos);
    return result;
}

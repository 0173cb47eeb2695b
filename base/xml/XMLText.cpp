/*
 * Cuts white space from both ends of a UTF-16 text and returns the rest as a copy.
 */
#include "base/xml/XMLText.h"

namespace xmltext {

std::u16string trim(std::u16string_view text) {
    // Only ASCII blanks count; a no-break space stays.
    auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && blank(text[begin])) {
        ++begin;
    }
    while (end > begin && blank(text[end - 1])) {
        --end;
    }
    return std::u16string(text.substr(begin, end - begin));
}

}  // namespace xmltext

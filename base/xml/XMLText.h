#pragma once
// Text crossings of the XML layer: libxml2 speaks UTF-8, the layer's callers
// UTF-16. Used until the library's own conversions are in place.

#include <cstddef>
#include <string>
#include <string_view>

namespace xmltext {

// Replaces `out` with the UTF-16 form of UTF-8 bytes (invalid sequences give U+FFFD).
void assignWide(std::u16string& out, const char* utf8, size_t size);
inline std::u16string toWide(std::string_view utf8) {
    std::u16string out;
    assignWide(out, utf8.data(), utf8.size());
    return out;
}
// UTF-8 form of UTF-16 text (a lone surrogate gives U+FFFD).
std::string toUTF8(std::u16string_view text);
// Text without leading and trailing white space.
std::u16string trim(std::u16string_view text);

}  // namespace xmltext

#pragma once
// Trimming of the parser's texts, used until the library's own text editing is in place.

#include <string>
#include <string_view>

namespace xmltext {

// Text without leading and trailing white space.
std::u16string trim(std::u16string_view text);

}  // namespace xmltext

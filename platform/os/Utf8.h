#pragma once
// UTF-8 and UTF-16 text of the platform layers, converted without a locale:
// an unpaired surrogate or a bad byte sequence becomes U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

std::string utf8FromUtf16(std::u16string_view text);
std::u16string utf16FromUtf8(std::string_view text);
// The code point of UTF-8 text at `at`, which moves past it.
char32_t nextUtf8CodePoint(std::string_view text, size_t& at);

}  // namespace platform

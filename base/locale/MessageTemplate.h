#pragma once
// Checks of message texts as templates: the numbered "%1" form that format()
// fills, and the printf form that formatPrintf() fills.

#include <cstddef>
#include <string_view>

// True when every "%" is followed by a second "%" or by decimal digits. A text
// without "%" is a valid template.
bool isNumberedTemplate(std::string_view text);

// True when every "%" other than "%%" starts a conversion: an optional "0" flag,
// width digits, "." with precision digits, a size prefix (h, I or I64) and one of
// the letters c d e f g s u x.
bool isPrintfTemplate(std::string_view text);

// Compares the printf conversions of a native text (text) with those of a
// translation of it (reference), as the translation editor checks an edited text.
// Returns -1 when they agree, else the index in the reference (in UTF-16 units)
// at which they stop agreeing.
std::ptrdiff_t findPrintfMismatch(std::u16string_view text, std::u16string_view reference);

#pragma once
// Locale-aware comparison and case mapping by a Windows language identifier
// (LCID), over ICU: the identifier names an ICU locale. Both fail for an
// identifier ICU does not know.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Validified.h"

// Case-insensitive comparison by the language's collation: -1, 0 or 1; 0 also
// when the identifier is unknown. Digits compare as characters, not as numbers.
int32_t compareIgnoreCaseByLanguage(uint32_t languageIdentifier, std::u16string_view a,
                                    std::u16string_view b);

// Lower-case form (simple per-character mapping, the length kept); invalid when the
// identifier is unknown.
Validified<std::u16string> toLowerCaseByLanguage(uint32_t languageIdentifier, std::u16string_view text);

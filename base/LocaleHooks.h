#pragma once
// What the core asks of the locale layer (base/locale), which stands above it:
// the language of the current locale, for the dates' locale forms, and the text
// of a message id, for a Variant holding a message. The locale layer installs
// its answers before they can matter: when a locale becomes current, and when a
// message first becomes a Variant. Until then the answers are those of no
// locale at all.

#include <cstdint>
#include <string>

struct LocaleHooks {
    uint32_t (*currentLanguageIdentifier)() = nullptr;
    std::u16string (*messageText)(uint32_t id) = nullptr;
};

void installLocaleHooks(const LocaleHooks& hooks);

// The current locale's language identifier; 1033 before the hooks are installed.
uint32_t currentLanguageIdentifier();
// The text of a message id in the current locale; empty before the hooks are installed.
std::u16string currentMessageText(uint32_t id);

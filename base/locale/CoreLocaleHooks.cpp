#include "base/locale/CoreLocaleHooks.h"

#include "base/LocaleHooks.h"
#include "base/Variant.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"

namespace {

// The language the locale forms use: the current locale's, 1033 without one.
uint32_t languageOfCurrentLocale() {
    const Locale* locale = getCurrentLocale();
    return static_cast<uint32_t>(locale != nullptr ? locale->getLanguageIdentifier() : 1033);
}

std::u16string messageTextOf(uint32_t id) { return getMessageText(id); }

}  // namespace

void installCoreLocaleHooks() {
    static const bool installed = [] {
        installLocaleHooks({&languageOfCurrentLocale, &messageTextOf});
        return true;
    }();
    (void)installed;
}

namespace {

// At load, for values made by type word; the constructors and setCurrentLocale
// install again for those that run before this initialiser.
[[maybe_unused]] const bool hooksInstalledAtLoad = (installCoreLocaleHooks(), true);

}  // namespace

// A message's Variant is its id; the text is asked for when the value is shown.
Variant::Variant(const Message& message) : type_(MESSAGE) {
    installCoreLocaleHooks();
    store(message.getId());
}

Variant::Variant(const WideMessage& message) : type_(MESSAGE) {
    installCoreLocaleHooks();
    store(message.getId());
}

/*
 * Keeps a locale's message texts by id and maps between country codes and language identifiers.
 * Lookups go through messageLocked, which has fillMessage build an absent entry from the native
 * text, while setMessage stores a translation over it. Message access is guarded by the lock in
 * localeState(), which also holds the bound for valid ids and the current locale. Comparison and
 * lower-casing pass the identifier derived from the country to the language rules.
 */
#include "base/locale/Locale.h"

#include <algorithm>
#include <mutex>

#include "base/CodePage.h"
#include "base/locale/CoreLocaleHooks.h"
#include "base/locale/LanguageRules.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleState.h"
#include "base/locale/Message.h"

namespace {

// The third element of code holds the terminating zero, which the comparison with a string view
// relies on to find the length.
struct CountryLanguage {
    char16_t code[3];
    int32_t languageIdentifier;  // 0: the code has no identifier of its own
    uint16_t primaryLanguage;
};

// "us" stands for English (United States) only in getCountryCode.
constexpr CountryLanguage COUNTRIES[] = {
    {u"de", 1031, 0x07}, {u"dk", 1030, 0x06}, {u"en", 1033, 0x09}, {u"fi", 1035, 0x0B}, {u"fr", 1036, 0x0C},
    {u"it", 1040, 0x10}, {u"jp", 1041, 0x11}, {u"se", 1053, 0x1D}, {u"cz", 1029, 0x05}, {u"cn", 1028, 0x04},
    {u"nl", 1043, 0x13}, {u"kr", 1042, 0x12}, {u"pl", 1045, 0x15}, {u"pt", 1046, 0x16}, {u"no", 1044, 0x14},
    {u"es", 1034, 0x0A}, {u"is", 1039, 0x0F}, {u"gr", 1032, 0x08}, {u"lt", 1063, 0x27}, {u"ee", 1061, 0x25},
    {u"hr", 1050, 0x1A}, {u"tr", 1055, 0x1F}, {u"ru", 1049, 0x19}, {u"si", 1060, 0x24}, {u"ro", 1048, 0x18},
    {u"lv", 1062, 0x26}, {u"il", 1037, 0x0D},
};

constexpr uint16_t LANG_ENGLISH = 0x09;
constexpr uint16_t SUBLANG_ENGLISH_US = 1;

std::size_t roundDownTo256(std::size_t n) { return n & ~static_cast<std::size_t>(255); }

}  // namespace

Locale::Locale(std::u16string description) : description_(std::move(description)) {}

Locale::~Locale() = default;

LocaleMessage* Locale::getMessage(uint32_t id) {
    std::lock_guard guard(localeState().lock);
    return messageLocked(id);
}

std::u16string Locale::getMessageText(uint32_t id) {
    std::lock_guard guard(localeState().lock);
    return messageLocked(id)->text;
}

// The caller holds the localization lock. The result is not null, since fillMessage creates the
// entry when the slot is absent or empty.
LocaleMessage* Locale::messageLocked(uint32_t id) {
    if (id >= localeState().nextId.load(std::memory_order_relaxed)) {
        id = 0;
    }
    if (id >= messages_.size() || !messages_[id]) {
        fillMessage(id);
    }
    return messages_[id].get();
}

void Locale::fillMessage(uint32_t id) {
    if (id >= localeState().nextId.load(std::memory_order_relaxed)) {
        id = 0;
    }
    if (id >= messages_.size()) {
        // Grows in blocks of 256 slots and still covers the id: 255 gives 511, rounded down to 256
        // slots; 256 gives 512.
        messages_.resize(roundDownTo256(std::size_t{id} + 256));
    }
    auto& slot = messages_[id];
    if (!slot) {
        // Entries are allocated separately and later overwritten in place, so a LocaleMessage
        // pointer survives both growth of the vector and a reset.
        slot = std::make_unique<LocaleMessage>();
    }
    // Assigns the whole state, so bits 1 and 2 are cleared as well; setMessage clears bit 0 alone
    // and turns 7 into 6.
    slot->state = LOCALE_MESSAGE_UNTRANSLATED;
    slot->text = toWideASCII(getNativeText(id));
}

void Locale::setMessage(uint32_t id, std::u16string text) {
    LocaleState& state = localeState();
    std::lock_guard guard(state.lock);
    const uint32_t nextId = state.nextId.load(std::memory_order_relaxed);
    if (id >= nextId) {
        return;
    }
    if (id >= messages_.size()) {
        // Makes room for all ids handed out so far, rounded up to a multiple of 256: with nextId
        // 300, 555 rounds down to 512.
        messages_.resize(roundDownTo256(std::max<std::size_t>(std::size_t{id} + 1, nextId) + 255));
    }
    auto& slot = messages_[id];
    if (!slot) {
        slot = std::make_unique<LocaleMessage>();
    }
    slot->state &= ~LOCALE_MESSAGE_UNTRANSLATED;
    slot->text = std::move(text);
}

void Locale::resetMessage(uint32_t id) {
    std::lock_guard guard(localeState().lock);
    // Id 0 is left alone, as it is the entry that unknown ids fall back to.
    if (id != 0 && id < localeState().nextId.load(std::memory_order_relaxed)) {
        fillMessage(id);
    }
}

void Locale::setCountry(std::u16string country) {
    country_ = std::move(country);
    // The :: picks the free function; the member of the same name takes no argument and would hide
    // it.
    languageIdentifier_ = ::getLanguageIdentifier(country_);
}

void Locale::setMeta(std::u16string meta) {
    meta_ = std::move(meta);
    languageIdentifier_ = ::getLanguageIdentifier(country_);
}

int32_t Locale::compareIgnoreCase(std::u16string_view a, std::u16string_view b) const {
    return compareIgnoreCaseByLanguage(static_cast<uint32_t>(languageIdentifier_), a, b);
}

std::u16string Locale::toLowerCase(std::u16string_view text) const {
    return toLowerCaseByLanguage(static_cast<uint32_t>(languageIdentifier_), text).valueOr(std::u16string());
}

std::u16string Locale::getDescription(const Locale* locale) {
    return locale != nullptr ? locale->description_ : std::u16string();
}

std::u16string Locale::getCountry(const Locale* locale) {
    return locale != nullptr ? locale->country_ : std::u16string();
}

std::u16string Locale::getMeta(const Locale* locale) {
    return locale != nullptr ? locale->meta_ : std::u16string();
}

int32_t Locale::getMessageState(Locale* locale, uint32_t id) {
    if (locale == nullptr) {
        return 0;
    }
    std::lock_guard guard(localeState().lock);
    // Asking for a state can build the entry, which then reports LOCALE_MESSAGE_UNTRANSLATED.
    return locale->messageLocked(id)->state;
}

void Locale::setMessageState(Locale* locale, uint32_t id, int32_t value) {
    if (locale == nullptr) {
        return;
    }
    std::lock_guard guard(localeState().lock);
    locale->messageLocked(id)->state = value;
}

Locale* getCurrentLocale() { return localeState().current.load(std::memory_order_acquire); }

void setCurrentLocale(Locale* locale) {
    installCoreLocaleHooks();
    // Stored before the listeners run, so they can already read the new locale through
    // getCurrentLocale. The release pairs with the acquire there: a thread that sees the pointer
    // also sees what was written to the locale before this call.
    localeState().current.store(locale, std::memory_order_release);
    notifyLocaleChanged(locale);
}

int32_t getLanguageIdentifier(std::u16string_view country) {
    for (const CountryLanguage& entry : COUNTRIES) {
        if (country == entry.code) {
            return entry.languageIdentifier;
        }
    }
    // "us" has no table entry and gets its 1033 from here, as does an empty country.
    return 1033;
}

std::u16string getCountryCode(uint16_t language) {
    // The low 10 bits are the primary language and the bits above them the sublanguage: 1033
    // (0x409) splits into 9 and 1 and gives "us", 2057 (0x809) into 9 and 2 and gives "en".
    const uint16_t primary = language & 0x3FF;
    if (primary == LANG_ENGLISH) {
        return (language >> 10) == SUBLANG_ENGLISH_US ? u"us" : u"en";
    }
    for (const CountryLanguage& entry : COUNTRIES) {
        if (entry.primaryLanguage == primary) {
            return entry.code;
        }
    }
    return u"en";
}

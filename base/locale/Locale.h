#pragma once
// A language of the user interface: the translated texts indexed by message id,
// with the locale's description, country code and language identifier (LCID).
// Texts a locale does not translate are built from the native English text on
// first request. Locales are created and owned by the locale table
// (LocaleTable.h) and live until its teardown.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct LocaleMessage {
    // Bit 0: built from the native text because the locale has no translation.
    // Bits 1 and 2 belong to the translation editor.
    int32_t state = 0;
    std::u16string text;
};

constexpr int32_t LOCALE_MESSAGE_UNTRANSLATED = 1;

class Locale {
public:
    explicit Locale(std::u16string description);
    ~Locale();
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;

    // The entry of an id, built from the native text when missing; never null.
    // Ids that were never handed out give the entry of id 0 (the empty text).
    // The entry belongs to the locale: only the user-interface thread, which alone
    // changes locales, may hold on to it. Other threads take getMessageText().
    LocaleMessage* getMessage(uint32_t id);
    // Copy of the text of an id, taken under the localization lock.
    std::u16string getMessageText(uint32_t id);
    // (Re)builds the entry of an id from the native text with state
    // LOCALE_MESSAGE_UNTRANSLATED; the caller holds the localization lock.
    void fillMessage(uint32_t id);
    // Sets the translation of an id (an empty text included) and clears state bit 0.
    // Ids that were never handed out are ignored.
    void setMessage(uint32_t id, std::u16string text);
    // Takes the translation of an id back: the entry is the native text again,
    // untranslated. Ids that were never handed out are ignored.
    void resetMessage(uint32_t id);
    std::size_t getMessageSlotCount() const { return messages_.size(); }

    void setCountry(std::u16string country);
    void setMeta(std::u16string meta);
    void setSource(std::u16string source) { source_ = std::move(source); }
    const std::u16string& getSource() const { return source_; }
    int32_t getLanguageIdentifier() const { return languageIdentifier_; }

    // Comparison and case mapping by the locale's language identifier.
    // -1, 0 or 1; 0 also when the comparison fails (an unknown identifier).
    int32_t compareIgnoreCase(std::u16string_view a, std::u16string_view b) const;
    // The lower-case form up to the first zero character; empty when the mapping
    // fails (an unknown identifier).
    std::u16string toLowerCase(std::u16string_view text) const;

    // Accessors that accept no locale (null): empty texts, state 0, no change.
    static std::u16string getDescription(const Locale* locale);
    static std::u16string getCountry(const Locale* locale);
    static std::u16string getMeta(const Locale* locale);
    static int32_t getMessageState(Locale* locale, uint32_t id);
    static void setMessageState(Locale* locale, uint32_t id, int32_t state);

private:
    // getMessage with the localization lock held.
    LocaleMessage* messageLocked(uint32_t id);

    friend bool renameLocale(const std::u16string&, const std::u16string&);
    friend Locale* copyLocale(const std::u16string&, Locale*);
    friend Locale* findOrCreateLocale(const std::u16string&, const std::vector<std::u16string>&);

    std::u16string source_;
    std::u16string description_;
    std::u16string country_;
    std::u16string meta_;
    int32_t languageIdentifier_ = 1033;
    std::vector<std::unique_ptr<LocaleMessage>> messages_;
};

// The current locale; null until one is set.
Locale* getCurrentLocale();
// Makes a locale current and tells every listener (localeChanged).
void setCurrentLocale(Locale* locale);

// The LCID of a two-letter country code (exact, case-sensitive); 1033 for any
// other text.
int32_t getLanguageIdentifier(std::u16string_view country);
// The country code of a language identifier by its primary language: "us" for
// English (United States), "en" for other English and unknown languages.
std::u16string getCountryCode(uint16_t language);

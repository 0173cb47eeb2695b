#pragma once
// The process-wide table of known locales: every locale in creation order, and
// the same locales by description (no description is held twice). The first is
// the native locale when start-up creates it first.

#include <cstdint>
#include <string>
#include <vector>

class Locale;

// The locale of exactly that description; null when there is none (nothing is created).
Locale* findLocale(const std::u16string& description);
// The locale of that description, created and appended when there is none.
Locale* findOrCreateLocale(const std::u16string& description);
// Finds or creates the locale, sizes its message table to the translations'
// count and puts each non-empty translation in (state 0); slots whose
// translation is empty keep their entry. Used when a locale file is read.
Locale* findOrCreateLocale(const std::u16string& description,
                           const std::vector<std::u16string>& translations);
// The native (built-in English) locale, created under the description on the
// first call; later calls return it whatever they pass.
Locale* getNativeLocale(const std::u16string& description);
// Makes current the first locale (in creation order) whose country is the code of
// the language; false, with nothing changed, when none matches.
bool selectLocaleForLanguage(uint16_t language);
// The locale of that description, whose messages become copies of the source's
// (unless it is the source). Null when the source is null.
Locale* copyLocale(const std::u16string& description, Locale* source);
// False when the new description is taken or the old one unknown.
bool renameLocale(const std::u16string& oldDescription, const std::u16string& newDescription);
// Descriptions of all locales in creation order.
std::vector<std::u16string> getLocaleNames();
// Frees every locale and resets the localization state (teardown): afterwards
// only the sentinel id 0 is registered and no locale is current; records
// registered before register again, under new ids, when next used.
void destroyLocales();

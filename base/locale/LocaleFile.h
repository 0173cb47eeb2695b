#pragma once
// Locale files: one XML document per language that lists, for every text of the
// program, the English text as a message's name and its translation as the
// message's content, with the locale's description, country code and meta text.
// Messages are tied to the program's texts by their English wording, so a file
// stays valid when texts are added, removed or reordered.
//
// Files are written in UTF-8 with a byte-order mark, indented, in the current
// namespace; files of the older namespace are read alike.

#include <cstdint>
#include <string>
#include <vector>

#include "base/xml/DOM.h"

class Locale;

inline constexpr char16_t kLocaleNamespace[] = u"http://www.varno.example/xml/2008/locale";
inline constexpr char16_t kLocaleNamespace2003[] = u"http://www.varno.example/xml/2003/locale";

// Flags of the writers.
// createLocaleDocument: every message carries the locale's text, untranslated
// ones and texts equal to the English text included (saveLocale ignores it).
constexpr int32_t LOCALE_WRITE_EVERY_TEXT = 1;
// Also write the texts known only from locale files.
constexpr int32_t LOCALE_WRITE_FILE_TEXTS = 2;

// Reads a locale file (path or file URL) into the locale table: the locale of
// the file's description is created, or updated in place, and every listener is
// told (localeLoaded). Null when the XML parser cannot be used on this thread;
// a file that cannot be read or parsed throws DOM::SAXParseException.
Locale* loadLocale(const std::u16string& pathOrURL);
// loadLocale for a file the user chose to import: a document whose root is not
// a locale (another XML file) changes nothing and answers null.
Locale* importLocale(const std::u16string& pathOrURL);

// Writes a locale file; false for a null locale and for every failure (nothing
// is thrown).
bool saveLocale(Locale* locale, const std::u16string& path, int32_t flags);

// The document saveLocale would write, built for the translation editor's import
// and export (the caller has set up the XML parser on its thread). Empty for a
// null locale and for every failure.
DOM::Node createLocaleDocument(Locale* locale, int32_t flags);

#pragma once
// The locale files of a folder, read together.

#include <string>
#include <vector>

class Locale;

// Reads the locale files of a folder: every file whose name ends exactly in
// ".xml", in file-name order so that the result does not depend on the order in
// which the file system lists them. A file that cannot be read is skipped.
// Returns the locales read, in reading order.
std::vector<Locale*> loadLocaleFolder(const std::u16string& folder);

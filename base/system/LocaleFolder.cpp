#include "base/system/LocaleFolder.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/locale/LocaleFile.h"
#include "base/system/FolderListing.h"
#include "base/system/Path.h"

std::vector<Locale*> loadLocaleFolder(const std::u16string& folder) {
    std::vector<std::u16string> names = listFiles(combinePath(folder, u"*.xml"));
    // The wildcard ignores case; the locale files are those ending in lower-case ".xml".
    std::erase_if(names, [](const std::u16string& name) {
        return name.size() < 4 || name.compare(name.size() - 4, 4, u".xml") != 0;
    });
    std::sort(names.begin(), names.end());
    std::vector<Locale*> locales;
    for (const std::u16string& name : names) {
        try {
            if (Locale* locale = loadLocale(combinePath(folder, name))) {
                locales.push_back(locale);
            }
        } catch (const Exception&) {
            // An unreadable file leaves the others to be read.
        }
    }
    return locales;
}

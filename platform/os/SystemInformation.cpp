/*
 * Gathers system facts from uname, the process environment and small settings files, whose lines
 * are picked apart by valueOfSetting. Nothing is cached, so each call looks afresh. Failure is not
 * reported as an error but as a fallback value: an empty string, "C" or 1033.
 */
#include "platform/os/SystemInformation.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/os/SmallFile.h"

namespace platform {

namespace {

// The value of KEY=value in a file of such lines.
std::string valueIn(const std::string& path, const std::string& key) {
    std::string text;
    // An unreadable file and a missing key both give an empty string, which callers take as the
    // cue to try the next file.
    return readSmallFile(path, text) ? valueOfSetting(text, key) : std::string();
}

struct LocaleLanguage {
    const char* name;  // language, or language_TERRITORY
    uint16_t identifier;
};

// The bare language rows serve territories that are not listed: "fr_BE" has no row and ends at
// "fr", 1036.
constexpr LocaleLanguage kLanguages[] = {
    {"ar", 1025},    {"bg", 1026},    {"ca", 1027},    {"zh_TW", 1028}, {"zh", 2052},    {"zh_CN", 2052},
    {"cs", 1029},    {"da", 1030},    {"de", 1031},    {"de_DE", 1031}, {"de_AT", 3079}, {"de_CH", 2055},
    {"el", 1032},    {"en", 1033},    {"en_US", 1033}, {"en_GB", 2057}, {"en_AU", 3081}, {"en_CA", 4105},
    {"es", 3082},    {"es_ES", 3082}, {"es_MX", 2058}, {"fi", 1035},    {"fr", 1036},    {"fr_FR", 1036},
    {"fr_CA", 3084}, {"fr_CH", 4108}, {"he", 1037},    {"hu", 1038},    {"is", 1039},    {"it", 1040},
    {"ja", 1041},    {"ko", 1042},    {"nl", 1043},    {"nb", 1044},    {"no", 1044},    {"pl", 1045},
    {"pt", 2070},    {"pt_BR", 1046}, {"pt_PT", 2070}, {"ro", 1048},    {"ru", 1049},    {"hr", 1050},
    {"sk", 1051},    {"sq", 1052},    {"sv", 1053},    {"th", 1054},    {"tr", 1055},    {"id", 1057},
    {"uk", 1058},    {"sl", 1060},    {"et", 1061},    {"lv", 1062},    {"lt", 1063},    {"vi", 1066},
};

}  // namespace

std::string valueOfSetting(std::string_view text, std::string_view key) {
    std::string_view value = valueOfLine(text, key, '=').value_or(std::string_view());
    // The size test keeps a lone quote from counting as both ends. Only a matching pair is
    // removed, and escapes inside the value stay as they are.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

std::string getOsReleaseName() {
    std::string name = valueIn("/etc/os-release", "PRETTY_NAME");
    return name.empty() ? valueIn("/usr/lib/os-release", "PRETTY_NAME") : name;
}

std::string getKernelRelease() {
    utsname names{};
    return ::uname(&names) == 0 ? std::string(names.release) : std::string();
}

std::string getUserLocaleName() {
    // The order is the precedence POSIX gives these variables; one set to an empty string counts
    // as unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "C";
}

std::string getSystemLocaleName() {
    for (const char* path : {"/etc/default/locale", "/etc/locale.conf"}) {
        std::string value = valueIn(path, "LANG");
        if (!value.empty()) {
            return value;
        }
    }
    return "C";
}

uint16_t languageIdentifierOfLocale(const std::string& locale) {
    // "de_DE.UTF-8@euro" → "de_DE", then "de"
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    // Without an underscore, find gives npos and the language equals the whole name.
    std::string language = name.substr(0, name.find('_'));
    // The full name goes through the whole table first, so "de_AT" gets 3079 before "de" could
    // answer 1031.
    for (const std::string& key : {name, language}) {
        for (const LocaleLanguage& entry : kLanguages) {
            if (key == entry.name) {
                return entry.identifier;
            }
        }
    }
    return 1033;
}

// The effective user counts, so a set-uid root program is privileged whoever started it.
bool isPrivilegedUser() { return ::geteuid() == 0; }

}  // namespace platform

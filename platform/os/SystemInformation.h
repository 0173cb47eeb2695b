#pragma once
// Facts about the operating system: its release (uname, /etc/os-release), the
// user's and the system's locale names, and language identifiers of locales.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// "Debian GNU/Linux 12 (bookworm)" (PRETTY_NAME of /etc/os-release); empty when unknown.
std::string getOsReleaseName();
// The kernel release of uname ("6.1.0-13-amd64"); empty on failure.
std::string getKernelRelease();
// The locale the user's messages follow (LC_ALL, LC_MESSAGES, LANG); "C" when none is set.
std::string getUserLocaleName();
// The system's default locale (/etc/default/locale, /etc/locale.conf); "C" when none is set.
std::string getSystemLocaleName();
// The Windows language identifier of a locale name ("de_DE.UTF-8" → 1031);
// 1033 for "C", "POSIX" and names the table does not know.
uint16_t languageIdentifierOfLocale(const std::string& locale);
// The value of the first KEY=value line of `key` in a text of such lines
// (/etc/os-release, /etc/default/locale), one pair of enclosing quotes
// removed; empty when there is none.
std::string valueOfSetting(std::string_view text, std::string_view key);
// Whether the process runs with the rights of the administrator (root).
bool isPrivilegedUser();

}  // namespace platform

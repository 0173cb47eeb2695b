#pragma once
// What the rest of the system asks about the operating system: its name, build
// and service pack (by the rules of the Windows version record), administrator
// rights, languages and code page, host name, firewall and screen-saver state,
// and file stamps. Nothing here throws; failures give neutral answers.
//
// The answers that exist only on Windows (the version record, the service pack,
// the terminal server, the screen-saver time-out) come from one record, which
// tests replace to check the rules.

#include <cstdint>
#include <memory>
#include <string>

#include "base/CodePage.h"  // getCodePage
#include "base/DateTime.h"
#include "base/Validified.h"
#include "base/system/WindowsVersion.h"
#include "platform/os/Firewall.h"

struct OperatingSystemRecord {
    WindowsVersionRecord version;
    WindowsFunctionLevels levels;
    bool extendedRecord = true;  // the extended version record could be read
    bool terminalServer = false;
    uint32_t screenSaverTimeout = 0;  // seconds
    uint16_t resourceLanguage = 0;    // the language of the system's own resources; 0 none but English
    // The name of a system that is not Windows, as it names itself (this one:
    // its release and kernel); empty for a Windows record, named by its version.
    std::u16string systemName;
};

// The record in use: this system's (NT 10.0, the release text of the OS as the
// service-pack text and as the system's name), or the one a test set.
OperatingSystemRecord getOperatingSystemRecord();
// Replaces the record (null: this system's again) and forgets the cached system language.
void setOperatingSystemRecord(const OperatingSystemRecord* record);

// A file's size and last write, and the path they were read for, so that later
// code can tell whether the file changed since.
struct FileStamp {
    uint64_t size = 0;
    DateTime modified;
    std::u16string path;

    FileStamp() = default;
    // The stamp of the path as getFileStamp reads it now (0 and 0 for an empty path).
    explicit FileStamp(const std::u16string& path);

    // False for an empty path or a stored time of 0 (the file did not exist when
    // stamped); else true exactly when the file now has the stored size and time.
    bool isCurrent() const;
    // The stored path equals `other` character for character, and isCurrent holds.
    bool matches(const std::u16string& other) const;
};

// The name of the running Windows version and edition; a system that is not
// Windows gives its own name ("Debian GNU/Linux 12 (bookworm), Linux 6.1.0-13-amd64").
std::u16string getWindowsName();
std::u16string getWindowsBuildText();
// Major number in the upper 32 bits, minor in the lower.
uint64_t getServicePackVersion();
bool isAdministrator();
bool isTerminalServerInstalled();
std::u16string getCodePageName(uint32_t codePage);
bool isCodePageSupported(uint32_t codePage);
uint16_t getUserLanguage();
uint16_t getSystemLanguage();
// The system language is Arabic (1025), Hebrew (1037) or Thai (1054).
bool isLanguageEnabled();
std::u16string getHostName();
using FirewallProfile = std::shared_ptr<platform::FirewallProfile>;
FirewallProfile getFirewallProfile();
bool isFirewallEnabled(const FirewallProfile& profile);
bool isDomainFirewallProfile(const FirewallProfile& profile);
bool isStandardFirewallProfile(const FirewallProfile& profile);
bool enableFirewall(const FirewallProfile& profile);
bool disableFirewall(const FirewallProfile& profile);
// Protocol kind 1 is UDP, any other TCP.
bool isPortOpen(const FirewallProfile& profile, uint16_t port, uint32_t protocolKind);
bool openPort(const FirewallProfile& profile, uint16_t port, uint32_t protocolKind,
              const std::u16string& name);
// Whether the profile lets the program at `path` through: an entry for exactly
// that path that is enabled.
bool isApplicationAuthorized(const FirewallProfile& profile, const std::u16string& path);
// Lets the program through under the name: a new enabled entry, in place of an
// entry for the same path. False when it is authorised already, for an empty
// path or name (or one the list cannot hold) and when the change cannot be kept.
bool authorizeApplication(const FirewallProfile& profile, const std::u16string& path,
                          const std::u16string& name);
uint32_t getScreenSaverTimeout();
bool setScreenSaverTimeout(uint32_t seconds);
FileStamp getFileStamp(const std::u16string& path);
// Reads the stamp into `stamp`; false only when a known stamp did not change.
bool updateFileStamp(const std::u16string& path, FileStamp& stamp);
// Copies min(length, 16) bytes of a new random UUID; answers the count.
uint32_t createUuid(uint8_t* buffer, uint32_t length);
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" of a new UUID.
std::u16string createGuidText();
Validified<std::u16string> getEnvironmentValue(const std::u16string& name);
std::u16string getWindowsVendor();
// From Windows generation 6 on: whether the machine's settings hold the "EnableLUA"
// policy value, and whether it is an integer other than 0.
bool hasUacPolicy();
bool isUacEnabled();

// The rules behind the answers, over a given record.
std::u16string windowsNameOf(const OperatingSystemRecord& record);
uint64_t servicePackVersionOf(const OperatingSystemRecord& record);
uint16_t systemLanguageOf(uint16_t resourceLanguage, uint32_t codePage);

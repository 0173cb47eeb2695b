/*
 * Answers questions about the machine and the session in Windows terms: version names, service
 * pack, languages, firewall profile, file stamps, identifiers and user account control policy.
 * Version and language queries start from one OperatingSystemRecord, built from the platform layer
 * unless setOperatingSystemRecord has put another in its place; windowsNameOf,
 * servicePackVersionOf and systemLanguageOf work only on their arguments. That record, the cached
 * language and the screen saver timeout share one lock. Firewall functions lock the profile they
 * are given instead, and undo a change in memory when it cannot be saved.
 */
#include "base/system/OperatingSystem.h"

#include <cstdlib>
#include <mutex>
#include <random>
#include <vector>

#include "base/CodePage.h"
#include "base/FormatPrintf.h"
#include "base/HostNames.h"
#include "base/Module.h"
#include "base/SystemLibraries.h"
#include "base/system/Files.h"
#include "base/system/Registry.h"
#include "platform/os/Environment.h"
#include "platform/os/SystemInformation.h"
#include "platform/os/SystemModule.h"

namespace {

constexpr uint16_t kSuiteEnterprise = 0x2;
constexpr uint16_t kSuiteDatacenter = 0x80;
constexpr uint16_t kSuitePersonal = 0x200;
constexpr uint16_t kSuiteBlade = 0x400;
constexpr uint8_t kWorkstation = 1;

// The lock guards all the other members. While `replaced` is set, `record` holds the caller's
// version and is not refreshed from the system.
struct RecordState {
    std::mutex lock;
    bool replaced = false;
    OperatingSystemRecord record;
    uint16_t systemLanguage = 0;  // 0 while not known
};

// Never deleted, so the state remains usable during static destruction.
RecordState& recordState() {
    static RecordState* state = new RecordState();
    return *state;
}

OperatingSystemRecord systemRecord() {
    OperatingSystemRecord record;
    record.version = getWindowsVersionRecord();
    record.levels = getWindowsFunctionLevels();
    std::string release = platform::getOsReleaseName();
    std::string kernel = platform::getKernelRelease();
    // Joins the parts that exist: release "Name 1" and kernel "6.1.0" give "Name 1, Linux 6.1.0",
    // and without a release "Linux 6.1.0".
    std::string text = release;
    if (!kernel.empty()) {
        text += (text.empty() ? "Linux " : ", Linux ") + kernel;
    }
    record.version.servicePackText = fromUTF8(text);
    // When not empty, this text is what windowsNameOf returns, ahead of its table of Windows
    // names.
    record.systemName = record.version.servicePackText;
    record.resourceLanguage = platform::languageIdentifierOfLocale(platform::getSystemLocaleName());
    // English is stored as 0, the value for "no particular language"; systemLanguageOf treats both
    // alike and lets the code page decide.
    if (record.resourceLanguage == 1033) {
        record.resourceLanguage = 0;
    }
    return record;
}

}  // namespace

// Returns the replacement if one is set, otherwise builds a fresh record on each call. The
// building is done without the lock, so `replaced` has to be tested again afterwards: a
// replacement set in the meantime must not be overwritten.
OperatingSystemRecord getOperatingSystemRecord() {
    RecordState& state = recordState();
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.replaced) {
            return state.record;
        }
    }
    OperatingSystemRecord record = systemRecord();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.replaced) {
        uint32_t timeout = state.record.screenSaverTimeout;  // kept by setScreenSaverTimeout
        state.record = record;
        state.record.screenSaverTimeout = timeout;
    }
    return state.record;
}

// Null returns to the system's own record. The cached language is cleared because it was derived
// from the former record, and the screen saver timeout is replaced along with the rest.
void setOperatingSystemRecord(const OperatingSystemRecord* record) {
    RecordState& state = recordState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.replaced = record != nullptr;
    state.record = record != nullptr ? *record : OperatingSystemRecord();
    state.systemLanguage = 0;
}

// A given systemName wins; otherwise the name follows from platform, version and product type.
// Where the function levels show a newer system than the version number claims, the name says that
// the program runs in a compatibility mode: version 5.0 with the xp level but not server2003 is
// named as XP in Windows 2000 compatibility mode.
std::u16string windowsNameOf(const OperatingSystemRecord& record) {
    if (!record.systemName.empty()) {
        return record.systemName;
    }
    const WindowsVersionRecord& v = record.version;
    const WindowsFunctionLevels& levels = record.levels;
    if (v.platformId == 1) {
        return v.minorVersion == 90   ? u"Microsoft Windows Me"
               : v.minorVersion == 10 ? u"Microsoft Windows 98"
                                      : u"Microsoft Windows 95";
    }
    if (v.platformId != 2) {
        return u"unknown";
    }
    const bool workstation = v.productType == kWorkstation;
    switch (v.majorVersion) {
        case 6:
            return v.minorVersion == 1   ? u"Microsoft Windows 7"
                   : v.minorVersion == 0 ? u"Microsoft Windows Vista"
                                         : u"unknown";
        case 5: {
            if (v.minorVersion == 0) {
                // The levels are tested from newest to oldest, since a newer system can also have
                // the functions of the older ones; the other order would name too old a system.
                if (levels.server2003) {
                    return u"Microsoft Windows 2003 Server (Windows 2000 compatibility mode)";
                }
                if (levels.xp) {
                    return u"Microsoft Windows XP (Windows 2000 compatibility mode)";
                }
                std::u16string name = u"Microsoft Windows 2000";
                if ((v.suiteMask & kSuiteDatacenter) != 0) {
                    name += u" Datacenter Server";
                } else if ((v.suiteMask & kSuiteEnterprise) != 0) {
                    name += u" Advanced Server";
                }
                if (workstation) {
                    name += u" Professional";
                }
                return name;
            }
            if (v.minorVersion == 1) {
                if (levels.server2003) {
                    return u"Microsoft Windows 2003 Server (Windows XP compatibility mode)";
                }
                std::u16string name = u"Microsoft Windows XP";
                if ((v.suiteMask & kSuitePersonal) != 0) {
                    name += u" Home Edition";
                } else if (workstation) {
                    name += u" Professional";
                }
                return name;
            }
            // Minor versions other than 0 and 1 arrive here; the product type separates the
            // workstation from the server family.
            if (workstation) {
                return u"Microsoft Windows XP Professional x64";
            }
            std::u16string name = u"Microsoft Windows Server 2003 family";
            if ((v.suiteMask & kSuiteBlade) != 0) {
                name += u" Web Edition";
            } else if ((v.suiteMask & kSuiteDatacenter) != 0) {
                name += u" Datacenter Edition";
            } else if ((v.suiteMask & kSuiteEnterprise) != 0) {
                name += u" Enterprise Edition";
            }
            return name;
        }
        case 4: {
            if (levels.server2003) {
                return u"Microsoft Windows 2003 Server (Windows NT 4 compatibility mode)";
            }
            if (levels.xp) {
                return u"Microsoft Windows XP (Windows NT 4 compatibility mode)";
            }
            if (levels.windows2000) {
                return u"Microsoft Windows 2000 (Windows NT 4 compatibility mode)";
            }
            std::u16string name = u"Microsoft Windows NT 4.0";
            // The product type is used only when the record is marked as extended.
            if (record.extendedRecord && workstation) {
                name += u" Workstation";
            }
            return name;
        }
        case 3:
            return u"Microsoft Windows NT 3.51";
        default:
            return u"unknown";
    }
}

// Packs the service pack as major << 32 | minor, so 3.0 becomes 0x300000000 and packed values
// compare in version order. Without an extended record there is nothing to report and the result
// is 0.
uint64_t servicePackVersionOf(const OperatingSystemRecord& record) {
    if (!record.extendedRecord) {
        return 0;
    }
    const WindowsVersionRecord& v = record.version;
    const WindowsFunctionLevels& levels = record.levels;
    const uint64_t reported = uint64_t{v.servicePackMajor} << 32 | v.servicePackMinor;
    if (v.platformId == 2 && v.majorVersion == 5 && v.minorVersion == 0) {
        if (levels.server2003)
            return 0;
        if (levels.xpSp1)
            return 1;
        if (levels.xp)
            return 0;
        return reported;
    }
    // With the server2003 level, version 5.1 is a compatibility mode, as in windowsNameOf, so the
    // reported service pack is not used.
    if (v.platformId == 2 && v.majorVersion == 5 && v.minorVersion == 1) {
        return levels.server2003 ? 0 : reported;
    }
    if (v.platformId == 2 && v.majorVersion == 4) {
        if (levels.server2003)
            return 0;
        if (levels.xpSp1)
            return 1;
        if (levels.xp || levels.windows2000)
            return 0;
        return reported;
    }
    return reported;
}

// A specific resource language decides by itself. With 0 or 1033 the code page is consulted: 874
// gives 1054, while 1252 falls through to 1033.
uint16_t systemLanguageOf(uint16_t resourceLanguage, uint32_t codePage) {
    if (resourceLanguage != 0 && resourceLanguage != 1033) {
        return resourceLanguage;
    }
    switch (codePage) {
        case 874:
            return 1054;
        case 1255:
            return 1037;
        case 1256:
            return 1025;
        default:
            return 1033;
    }
}

std::u16string getWindowsName() { return windowsNameOf(getOperatingSystemRecord()); }

std::u16string getWindowsBuildText() {
    const WindowsVersionRecord v = getOperatingSystemRecord().version;
    // The separate format avoids a trailing space when there is no service pack text. Version 5.1
    // with build 2600 gives "5.1 Build 2600".
    if (v.servicePackText.empty()) {
        return formatPrintf(u"%u.%u Build %u", v.majorVersion, v.minorVersion, v.buildNumber);
    }
    return formatPrintf(u"%u.%u Build %u %s", v.majorVersion, v.minorVersion, v.buildNumber,
                        v.servicePackText);
}

uint64_t getServicePackVersion() { return servicePackVersionOf(getOperatingSystemRecord()); }

bool isAdministrator() { return platform::isPrivilegedUser(); }

// From major version 5 on, the record carries the answer. Older systems of platform 2 are looked
// up in the registry, where the ProductSuite list must contain exactly "Terminal Server".
bool isTerminalServerInstalled() {
    OperatingSystemRecord record = getOperatingSystemRecord();
    if (record.version.platformId != 2) {
        return false;
    }
    if (record.version.majorVersion >= 5) {
        return record.terminalServer;
    }
    const char16_t path[] = u"System\\CurrentControlSet\\Control\\ProductOptions";
    if (!RegistryKey::exists(RegistryKey::kLocalMachine, path, RegistryKey::kDefaultView)) {
        return false;
    }
    RegistryKey key =
        RegistryKey::open(RegistryKey::kLocalMachine, path, RegistryKey::kRead, RegistryKey::kDefaultView);
    for (const std::u16string& entry : key.getTextList(u"ProductSuite")) {
        if (entry == u"Terminal Server") {
            return true;
        }
    }
    return false;
}

// Gives the display name of a listed code page, and an empty text for any other.
std::u16string getCodePageName(uint32_t codePage) {
    struct Name {
        uint32_t codePage;
        const char16_t* name;
    };
    static constexpr Name names[] = {
        {437, u"437   (OEM - United States)"},
        {850, u"850   (OEM - Multilingual Latin I)"},
        {874, u"874   (ANSI/OEM - Thai)"},
        {1250, u"1250  (ANSI - Central Europe)"},
        {1251, u"1251  (ANSI - Cyrillic)"},
        {1252, u"1252  (ANSI - Latin I)"},
        {1253, u"1253  (ANSI - Greek)"},
        {1254, u"1254  (ANSI - Turkish)"},
        {1255, u"1255  (ANSI - Hebrew)"},
        {1256, u"1256  (ANSI - Arabic)"},
        {1257, u"1257  (ANSI - Baltic)"},
        {1258, u"1258  (ANSI/OEM - Viet Nam)"},
        {65001, u"65001 (UTF-8)"},
    };
    for (const Name& entry : names) {
        if (entry.codePage == codePage) {
            return entry.name;
        }
    }
    return std::u16string();
}

// Tests support by converting a space, which must come back as the single byte 0x20. A code page
// that encodes the space differently, as EBCDIC does, therefore counts as unsupported.
bool isCodePageSupported(uint32_t codePage) { return toNarrow(u" ", codePage) == " "; }

uint16_t getUserLanguage() { return platform::languageIdentifierOfLocale(platform::getUserLocaleName()); }

// Works the language out once and keeps it until setOperatingSystemRecord clears it. The first
// lock must be released before getOperatingSystemRecord is called, because that takes the same
// mutex, and a std::mutex cannot be locked twice by one thread.
uint16_t getSystemLanguage() {
    RecordState& state = recordState();
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.systemLanguage != 0) {
            return state.systemLanguage;
        }
    }
    uint16_t language = systemLanguageOf(getOperatingSystemRecord().resourceLanguage, getCodePage());
    std::lock_guard<std::mutex> guard(state.lock);
    state.systemLanguage = language;
    return language;
}

bool isLanguageEnabled() {
    uint16_t language = getSystemLanguage();
    // These are the identifiers systemLanguageOf derives from code pages 1256, 1255 and 874.
    return language == 1025 || language == 1037 || language == 1054;
}

std::u16string getHostName() {
    auto function = reinterpret_cast<platform::GetComputerNameExFunction>(
        getProcAddress(kernel32Module, "GetComputerNameExW"));
    // The local host name is used only when the system function is missing. If the function exists
    // but fails, the result is empty.
    if (function == nullptr) {
        return toWide(getLocalHostName());
    }
    std::u16string name;
    return function(platform::kComputerNameDnsFullyQualified, name) ? name : std::u16string();
}

FirewallProfile getFirewallProfile() { return platform::openFirewallProfile(); }

namespace {

// A change of a profile read from the machine's list stands only once the list
// is written; otherwise `undo` takes it back. The caller holds the profile's lock.
template <class Undo>
bool keepChange(platform::FirewallProfile& profile, Undo undo) {
    if (platform::saveFirewallProfile(profile) == 0) {
        return true;
    }
    undo();
    return false;
}

}  // namespace

bool isFirewallEnabled(const FirewallProfile& profile) {
    if (!profile) {
        return false;
    }
    std::lock_guard<std::mutex> guard(profile->lock);
    return profile->enabled;
}

bool isDomainFirewallProfile(const FirewallProfile& profile) {
    if (!profile) {
        return false;
    }
    std::lock_guard<std::mutex> guard(profile->lock);
    return profile->type == platform::kFirewallProfileDomain;
}

bool isStandardFirewallProfile(const FirewallProfile& profile) {
    if (!profile) {
        return false;
    }
    std::lock_guard<std::mutex> guard(profile->lock);
    return profile->type == platform::kFirewallProfileStandard;
}

// True means that this call switched the firewall on and the change was saved. A null profile, one
// already enabled and a failed save all give false; after a failed save the flag is back to its
// former value.
bool enableFirewall(const FirewallProfile& profile) {
    if (!profile) {
        return false;
    }
    std::lock_guard<std::mutex> guard(profile->lock);
    if (profile->enabled) {
        return false;
    }
    profile->enabled = true;
    return keepChange(*profile, [&] { profile->enabled = false; });
}

// The counterpart of enableFirewall: false also when the firewall was already off.
bool disableFirewall(const FirewallProfile& profile) {
    if (!profile) {
        return false;
    }
    std::lock_guard<std::mutex> guard(profile->lock);
    if (!profile->enabled) {
        return false;
    }
    profile->enabled = false;
    return keepChange(*profile, [&] { profile->enabled = true; });
}

namespace {

// Only kind 1 selects UDP; every other value means TCP.
uint32_t protocolOf(uint32_t kind) {
    return kind == 1 ? platform::kFirewallProtocolUdp : platform::kFirewallProtocolTcp;
}

// The caller must hold the profile's lock; taking it here would lock the mutex twice in
// authorizeApplication. Paths are compared exactly, including case, and a listed but disabled
// program counts as not authorized.
bool applicationAuthorizedLocked(const platform::FirewallProfile& profile, const std::u16string& path) {
    for (const platform::FirewallApplication& entry : profile.authorizedApplications) {
        if (entry.path == path) {
            return entry.enabled;
        }
    }
    return false;
}

// Called with the profile's lock held, like applicationAuthorizedLocked. Port and protocol must
// both match, so TCP 80 being open says nothing about UDP 80.
bool portOpenLocked(const platform::FirewallProfile& profile, uint16_t port, uint32_t protocol) {
    for (const platform::FirewallPort& entry : profile.openPorts) {
        if (entry.port == port && entry.protocol == protocol) {
            return entry.enabled;
        }
    }
    return false;
}

}  // namespace

bool isPortOpen(const FirewallProfile& profile, uint16_t port, uint32_t protocolKind) {
    if (!profile) {
        return false;
    }
    std::lock_guard<std::mutex> guard(profile->lock);
    return portOpenLocked(*profile, port, protocolOf(protocolKind));
}

bool openPort(const FirewallProfile& profile, uint16_t port, uint32_t protocolKind,
              const std::u16string& name) {
    // The name is stored as a field of the saved list, so it must pass isFirewallListField before
    // anything is changed.
    if (!profile || name.empty() || !platform::isFirewallListField(name)) {
        return false;
    }
    std::lock_guard<std::mutex> guard(profile->lock);
    uint32_t protocol = protocolOf(protocolKind);
    if (portOpenLocked(*profile, port, protocol)) {
        return false;
    }
    profile->openPorts.push_back(platform::FirewallPort{port, protocol, name, true});
    // The lock is held throughout, so the entry just added is still the last one when the undo
    // runs.
    return keepChange(*profile, [&] { profile->openPorts.pop_back(); });
}

bool isApplicationAuthorized(const FirewallProfile& profile, const std::u16string& path) {
    if (!profile || path.empty()) {
        return false;
    }
    std::lock_guard<std::mutex> guard(profile->lock);
    return applicationAuthorizedLocked(*profile, path);
}

// False when an argument is unsuitable, when the program is already authorized or when the list
// cannot be saved.
bool authorizeApplication(const FirewallProfile& profile, const std::u16string& path,
                          const std::u16string& name) {
    if (!profile || path.empty() || name.empty() || !platform::isFirewallListField(path) ||
        !platform::isFirewallListField(name)) {
        return false;
    }
    std::lock_guard<std::mutex> guard(profile->lock);
    if (applicationAuthorizedLocked(*profile, path)) {
        return false;
    }
    // A new entry for a listed program takes the old one's place.
    std::vector<platform::FirewallApplication>& applications = profile->authorizedApplications;
    // The whole list is copied because the removal below can take entries out of its middle, which
    // removing the last entry could not restore.
    std::vector<platform::FirewallApplication> previous = applications;
    // A disabled entry left in the list would be found before the new one, and
    // applicationAuthorizedLocked would go on answering false.
    std::erase_if(applications,
                  [&](const platform::FirewallApplication& entry) { return entry.path == path; });
    applications.push_back(platform::FirewallApplication{path, name, true});
    return keepChange(*profile, [&] { applications = std::move(previous); });
}

uint32_t getScreenSaverTimeout() { return getOperatingSystemRecord().screenSaverTimeout; }

bool setScreenSaverTimeout(uint32_t seconds) {
    // There is no desktop setting here: the value lives in the process.
    RecordState& state = recordState();
    std::lock_guard<std::mutex> guard(state.lock);
    // Stored in the shared record even when that is the system's own; getOperatingSystemRecord
    // carries the value over each time it refreshes the record.
    state.record.screenSaverTimeout = seconds;
    return true;
}

// Records size and modification time as they are now. A failed query leaves 0 in its field, and a
// zero time marks the stamp as one without a usable file, which isCurrent and updateFileStamp rely
// on.
FileStamp::FileStamp(const std::u16string& path) : path(path) {
    if (path.empty()) {
        return;
    }
    auto [fileSize, sizeError] = getFileSize(path);
    size = sizeError == 0 ? fileSize : 0;
    auto [time, timeError] = getModificationTime(path);
    modified = timeError == 0 ? time : DateTime(0);
}

// Reads the file's size and time again and compares both. A stamp without a path or time is never
// current, so two failed readings do not pass for an unchanged file.
bool FileStamp::isCurrent() const {
    if (path.empty() || modified.getValue() == 0) {
        return false;
    }
    FileStamp now(path);
    return now.size == size && now.modified.getValue() == modified.getValue();
}

// The path texts must be identical; they are compared first, so a different path costs no file
// access.
bool FileStamp::matches(const std::u16string& other) const { return path == other && isCurrent(); }

FileStamp getFileStamp(const std::u16string& path) { return FileStamp(path); }

// True when the file must be treated as changed. The stamp is brought up to date either way, so a
// second call on an untouched file gives false. A stamp with time 0 always counts as changed, so a
// file that stays missing gives true on every call.
bool updateFileStamp(const std::u16string& path, FileStamp& stamp) {
    FileStamp current = getFileStamp(path);
    bool unchanged = stamp.modified.getValue() != 0 && stamp.size == current.size &&
                     stamp.modified.getValue() == current.modified.getValue();
    stamp = current;
    return !unchanged;
}

// Writes at most 16 bytes and returns how many: a length of 10 gets the first 10 bytes of the
// identifier, a length of 40 gets 16 and leaves the rest of the buffer untouched.
uint32_t createUuid(uint8_t* buffer, uint32_t length) {
    std::random_device random;  // the kernel's random source
    uint8_t uuid[16];
    for (size_t i = 0; i < sizeof uuid; i += 4) {
        uint32_t word = random();
        for (size_t j = 0; j < 4; ++j) {
            // Splits each 32-bit word into four bytes, lowest first, so four draws fill the
            // sixteen bytes.
            uuid[i + j] = static_cast<uint8_t>(word >> (8 * j));
        }
    }
    // Byte 7 is the high byte of the third field, so the version digit comes first when
    // createGuidText prints that field. A random 0xAB becomes 0x4B here, and 0xC5 in byte 8
    // becomes 0x85.
    uuid[7] = static_cast<uint8_t>((uuid[7] & 0x0F) | 0x40);  // version 4 (Data3, little-endian)
    uuid[8] = static_cast<uint8_t>((uuid[8] & 0x3F) | 0x80);  // the RFC 4122 variant
    uint32_t count = length < 16 ? length : 16;
    for (uint32_t i = 0; i < count; ++i) {
        buffer[i] = uuid[i];
    }
    return count;
}

std::u16string createGuidText() {
    uint8_t b[16];
    createUuid(b, 16);
    // The first three fields are little-endian numbers, so their bytes print in reverse: 33 22 11
    // 00 appears as 00112233. The last eight bytes print in storage order.
    uint32_t data1 = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    uint32_t data2 = uint32_t{b[4]} | uint32_t{b[5]} << 8;
    uint32_t data3 = uint32_t{b[6]} | uint32_t{b[7]} << 8;
    return formatPrintf(u"{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", data1, data2, data3, b[8],
                        b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

// A variable that is set but empty is treated like one that is not set: both give an invalid
// result.
Validified<std::u16string> getEnvironmentValue(const std::u16string& name) {
    std::string value;
    if (!platform::getEnvironmentVariable(toUTF8(name), value) || value.empty()) {
        return {};
    }
    return fromUTF8(value);
}

std::u16string getWindowsVendor() { return u"Microsoft"; }

namespace {

constexpr char16_t kPolicyPath[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

// The policy key when it exists (opened for reading, never created).
RegistryKey openPolicyKey() {
    // Versions below 6 and machines without the key yield a null key, which both callers test
    // before reading.
    if (getWindowsVersion() < 6 ||
        !RegistryKey::exists(RegistryKey::kLocalMachine, kPolicyPath, RegistryKey::kDefaultView)) {
        return RegistryKey();
    }
    return RegistryKey::open(RegistryKey::kLocalMachine, kPolicyPath, RegistryKey::kRead,
                             RegistryKey::kDefaultView);
}

}  // namespace

// Asks only whether the value exists, whatever its type or content; isUacEnabled looks at what it
// holds.
bool hasUacPolicy() {
    RegistryKey key = openPolicyKey();
    return !key.isNull() && key.hasValue(u"EnableLUA");
}

bool isUacEnabled() {
    RegistryKey key = openPolicyKey();
    // The type is checked before the value is read as an integer. A missing key, a missing value
    // and one of another type all count as not enabled, while any integer other than 0 counts as
    // enabled.
    if (key.isNull() || !key.isIntegerValue(u"EnableLUA")) {
        return false;
    }
    Validified<uint32_t> value = key.getInteger(u"EnableLUA");
    return value.isValid() && *value != 0;
}

/*
 * Turns a version record and the presence of certain kernel32 exports into a generation number
 * from 0 to 8. The two classifiers agree on NT majors from 6 upward; below that, one lets the
 * function levels and product type shift the answer while the other reads the numbers alone. With
 * the default record, 10.0 on NT, both reach 8 before any level is looked at.
 */
#include "base/system/WindowsVersion.h"

#include "base/Module.h"
#include "base/SystemLibraries.h"

WindowsVersionRecord getWindowsVersionRecord() { return WindowsVersionRecord{}; }

WindowsFunctionLevels getWindowsFunctionLevels() {
    // One export of the pair is enough for a level to count as present.
    auto exports = [](const char* first, const char* second) {
        return getProcAddress(kernel32Module, first) != nullptr ||
               getProcAddress(kernel32Module, second) != nullptr;
    };
    WindowsFunctionLevels levels;
    levels.server2003 = exports("GetProcessIdOfThread", "SetProcessWorkingSetSizeEx");
    levels.xpSp1 = exports("GetSystemTimes", "GetProcessHandleCount");
    levels.xp = exports("IsWow64Process", "IsProcessInJob");
    levels.windows2000 = exports("CreateJobObject", "GetProcessIoCounters");
    return levels;
}

int32_t classifyWindowsVersion(const WindowsVersionRecord& record, const WindowsFunctionLevels& levels) {
    if (record.platformId == 1) {
        return 1;
    }
    if (record.platformId != 2) {
        return 0;
    }
    uint32_t major = record.majorVersion;
    uint32_t minor = record.minorVersion;
    if (major > 6) {
        return 8;
    }
    if (major == 6) {
        return minor == 0 ? 6 : 7;
    }
    if (major == 5) {
        if (minor == 0) {
            // A 5.0 record gives way to newer exports: with xp set and server2003 clear it becomes
            // 4, not 3.
            return levels.server2003 ? 5 : levels.xp ? 4 : 3;
        }
        if (minor == 1) {
            return levels.server2003 && record.productType != 2 && record.productType != 3 ? 5 : 4;
        }
        // Minor 2 and above: a workstation counts as 4, other product types as 5.
        return record.productType == 1 ? 4 : 5;
    }
    if (major == 4) {
        return levels.server2003 ? 5 : levels.xp ? 4 : levels.windows2000 ? 3 : 2;
    }
    return 0;
}

int32_t classifyReportedWindowsVersion(const WindowsVersionRecord& record) {
    if (record.platformId != 2) {
        return 0;
    }
    uint32_t major = record.majorVersion;
    uint32_t minor = record.minorVersion;
    if (major > 6) {
        return 8;
    }
    if (major == 6) {
        return minor == 0 ? 6 : 7;
    }
    if (major == 5) {
        return minor == 0 ? 3 : minor == 1 ? 4 : 5;
    }
    // Majors below 4 give 0, the same answer as a platform other than NT.
    return major == 4 ? 2 : 0;
}

int32_t getWindowsVersion() {
    return classifyWindowsVersion(getWindowsVersionRecord(), getWindowsFunctionLevels());
}

int32_t getReportedWindowsVersion() { return classifyReportedWindowsVersion(getWindowsVersionRecord()); }

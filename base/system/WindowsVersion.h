#pragma once
// Which Windows generation the system answers to. Callers compare generations
// with < and >; this system answers 8 ("any major version above 6"), so every
// caller takes its modern path. The classification itself is kept as functions
// of a version record and the function levels, which the operating-system
// report builds on as well.

#include <cstdint>
#include <string>

struct WindowsVersionRecord {
    uint32_t platformId = 2;  // 1 the 9x family, 2 NT
    uint32_t majorVersion = 10;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    uint16_t servicePackMajor = 0;
    uint16_t servicePackMinor = 0;
    uint16_t suiteMask = 0;
    uint8_t productType = 1;  // 1 workstation, 2 domain controller, 3 server
    std::u16string servicePackText;
};

// Function levels found by export names in the system module.
struct WindowsFunctionLevels {
    bool server2003 = false;
    bool xpSp1 = false;
    bool xp = false;
    bool windows2000 = false;
};

// The record this system reports: NT, version 10.0, workstation, no service pack.
WindowsVersionRecord getWindowsVersionRecord();
// Levels from the exports of the built-in system module.
WindowsFunctionLevels getWindowsFunctionLevels();

// Generation 0 to 8 from the version numbers refined by the function levels.
int32_t classifyWindowsVersion(const WindowsVersionRecord& record, const WindowsFunctionLevels& levels);
// Generation 0 to 8 from the version numbers alone.
int32_t classifyReportedWindowsVersion(const WindowsVersionRecord& record);

int32_t getWindowsVersion();
int32_t getReportedWindowsVersion();

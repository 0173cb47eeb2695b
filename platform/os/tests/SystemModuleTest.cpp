/*
 * Looks up system modules by file name and procedures by module and name, then calls one procedure
 * through the pointer it got. A module handle from findSystemModule is the key for
 * findSystemProcedure, and anything else passed as the module finds nothing. The computer name
 * forms are compared with what gethostname reports.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/os/MemoryStatus.h"
#include "platform/os/SystemModule.h"

using platform::findSystemModule;
using platform::findSystemProcedure;

namespace {

TEST(SystemModule, FoundByFileNameIgnoringCase) {
    void* kernel32 = findSystemModule("kernel32.dll");
    void* ntdll = findSystemModule("ntdll.dll");
    ASSERT_NE(kernel32, nullptr);
    ASSERT_NE(ntdll, nullptr);
    EXPECT_NE(kernel32, ntdll);
    EXPECT_EQ(findSystemModule("KERNEL32.DLL"), kernel32);
    // The extension is part of the name; it isn't added for the caller.
    EXPECT_EQ(findSystemModule("kernel32"), nullptr);
    EXPECT_EQ(findSystemModule("user32.dll"), nullptr);
    EXPECT_TRUE(platform::isSystemModule(kernel32));
    int other = 0;
    EXPECT_FALSE(platform::isSystemModule(&other));
    EXPECT_FALSE(platform::isSystemModule(nullptr));
}

TEST(SystemModule, OnlyNamesWithAMeaningHereAreFound) {
    void* kernel32 = findSystemModule("kernel32.dll");
    void* ntdll = findSystemModule("ntdll.dll");
    EXPECT_EQ(findSystemProcedure(kernel32, "GetComputerNameExW"),
              reinterpret_cast<void*>(&platform::getComputerNameEx));
    EXPECT_EQ(findSystemProcedure(kernel32, "GlobalMemoryStatusEx"),
              reinterpret_cast<void*>(&platform::queryMemoryStatus));
    // Procedure names are compared with regard to case, unlike module names, so the lower-case
    // spelling finds nothing.
    for (const char* name : {"GetNativeSystemInfo", "GetCPInfoExW", "VerifyVersionInfoA",
                             "QueryIdleProcessorCycleTime", "getcomputernameexw", ""}) {
        EXPECT_EQ(findSystemProcedure(kernel32, name), nullptr) << name;
    }
    EXPECT_EQ(findSystemProcedure(kernel32, nullptr), nullptr);
    // A procedure belongs to one module: the name that kernel32 answers is unknown to ntdll.
    EXPECT_EQ(findSystemProcedure(ntdll, "GetComputerNameExW"), nullptr);
    EXPECT_EQ(findSystemProcedure(ntdll, "GlobalMemoryStatusEx"), nullptr);
    EXPECT_EQ(findSystemProcedure(ntdll, "VerSetConditionMask"), nullptr);
    int other = 0;
    EXPECT_EQ(findSystemProcedure(&other, "GetComputerNameExW"), nullptr);
}

TEST(SystemModule, ComputerNameForms) {
    // The array is zeroed and one byte is held back, so the name stays terminated even if it fills
    // the rest.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    // Keeps the part before the first dot, so "box.example.org" gives "box"; a name without a dot
    // is kept whole.
    std::u16string label(host, host + std::strcspn(host, "."));

    auto lookUp = reinterpret_cast<platform::GetComputerNameExFunction>(
        findSystemProcedure(findSystemModule("kernel32.dll"), "GetComputerNameExW"));
    ASSERT_NE(lookUp, nullptr);
    std::u16string hostName, domain, full;
    ASSERT_TRUE(lookUp(platform::kComputerNameDnsHostname, hostName));
    ASSERT_TRUE(lookUp(platform::kComputerNameDnsDomain, domain));
    ASSERT_TRUE(lookUp(platform::kComputerNameDnsFullyQualified, full));
    EXPECT_EQ(hostName, label);
    // Without a domain the full name is the bare label, with no dot at its end.
    EXPECT_EQ(full, domain.empty() ? label : label + u"." + domain);

    std::u16string physical;
    ASSERT_TRUE(lookUp(platform::kComputerNamePhysicalDnsFullyQualified, physical));
    EXPECT_EQ(physical, full);

    // A refused format must leave the caller's string as it was.
    std::u16string untouched = u"kept";
    for (uint32_t format : {0u, 4u, 8u, 100u}) {
        EXPECT_FALSE(lookUp(format, untouched)) << format;
    }
    EXPECT_EQ(untouched, u"kept");
}

}  // namespace

/*
 * Checks the queries about the operating system, registry, firewall, files, processor and memory,
 * partly on made-up input and partly on the machine that runs them. Made-up input enters through
 * setter functions for an operating system record, a CPUID source and a firewall profile source.
 * ScopedRecord and FakeCpu install theirs on construction and clear it on destruction, so a test
 * that ends early does not pass its input on to the next. Tests that write settings or files do so
 * under a qortest::TempFolder. Tests of the real machine compare with what the kernel says, or
 * check relations between the values instead of fixed numbers.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/system/MemoryInformation.h"
#include "base/system/OperatingSystem.h"
#include "base/system/ProcessorInformation.h"
#include "base/system/Registry.h"
#include "platform/os/Firewall.h"
#include "platform/os/SystemInformation.h"
#include "testsupport/TestEnvironment.h"

namespace {

// Passes the address of the caller's record, so the record is declared before the scope and
// outlives it. The destructor clears the setting even when a failed ASSERT returns from the test.
struct ScopedRecord {
    explicit ScopedRecord(const OperatingSystemRecord& record) { setOperatingSystemRecord(&record); }
    ~ScopedRecord() { setOperatingSystemRecord(nullptr); }
};

// Resets version and levels explicitly, so nothing a new OperatingSystemRecord may already hold
// there reaches a test. Fields other than major and minor keep their defaults until the test sets
// them.
OperatingSystemRecord ntRecord(uint32_t major, uint32_t minor) {
    OperatingSystemRecord record;
    record.version = WindowsVersionRecord{};
    record.version.majorVersion = major;
    record.version.minorVersion = minor;
    record.levels = WindowsFunctionLevels{};
    return record;
}

TEST(OperatingSystemTest, WindowsNamesOverRecords) {
    struct Case {
        uint32_t platform, major, minor;
        uint16_t suite;
        uint8_t product;
        bool server2003, xp;
        const char16_t* name;
    };
    // The version alone does not settle the name. 5.0 with both levels set is the 2003 server in
    // compatibility mode, while 5.0 without them, suite 0x80 and product 3 is Windows 2000
    // Datacenter. 5.2 with product 1 is a workstation, so it is named XP x64 and not Server 2003.
    // Versions such as 6.2 and 10.0 come out as "unknown".
    const Case cases[] = {
        {2, 10, 0, 0, 1, false, false, u"unknown"},
        {2, 6, 2, 0, 1, false, false, u"unknown"},
        {2, 6, 1, 0, 1, false, false, u"Microsoft Windows 7"},
        {2, 5, 1, 0x200, 1, false, false, u"Microsoft Windows XP Home Edition"},
        {2, 5, 1, 0, 1, false, false, u"Microsoft Windows XP Professional"},
        {2, 5, 0, 0, 1, true, true, u"Microsoft Windows 2003 Server (Windows 2000 compatibility mode)"},
        {2, 5, 0, 0x80, 3, false, false, u"Microsoft Windows 2000 Datacenter Server"},
        {2, 5, 2, 0x400, 3, false, false, u"Microsoft Windows Server 2003 family Web Edition"},
        {2, 5, 2, 0, 1, false, false, u"Microsoft Windows XP Professional x64"},
        {2, 4, 0, 0, 1, false, false, u"Microsoft Windows NT 4.0 Workstation"},
        {2, 3, 51, 0, 1, false, false, u"Microsoft Windows NT 3.51"},
        {1, 4, 90, 0, 1, false, false, u"Microsoft Windows Me"},
        {1, 4, 10, 0, 1, false, false, u"Microsoft Windows 98"},
        {3, 4, 0, 0, 1, false, false, u"unknown"},
    };
    for (const Case& c : cases) {
        OperatingSystemRecord record = ntRecord(c.major, c.minor);
        record.version.platformId = c.platform;
        record.version.suiteMask = c.suite;
        record.version.productType = c.product;
        record.levels.server2003 = c.server2003;
        record.levels.xp = c.xp;
        EXPECT_EQ(windowsNameOf(record), c.name) << c.major << "." << c.minor;
    }
    // A system that names itself is not judged by its version.
    OperatingSystemRecord other = ntRecord(10, 0);
    other.version.platformId = 2;
    other.systemName = u"Some Linux 1, Linux 6.1.0";
    EXPECT_EQ(windowsNameOf(other), u"Some Linux 1, Linux 6.1.0");
}

TEST(OperatingSystemTest, ServicePackRules) {
    OperatingSystemRecord record = ntRecord(5, 0);
    record.version.servicePackMajor = 4;
    record.version.servicePackMinor = 1;
    // The major number sits in the high 32 bits and the minor in the low ones, so 4.1 is
    // 0x400000001.
    EXPECT_EQ(servicePackVersionOf(record), (uint64_t{4} << 32) | 1);
    // The levels outrank the numbers in the record: with xpSp1 the answer is 1 although the record
    // still says 4.1. Adding server2003 turns it into 0, so that level outranks xpSp1.
    record.levels.xpSp1 = true;
    EXPECT_EQ(servicePackVersionOf(record), 1u);
    record.levels.server2003 = true;
    EXPECT_EQ(servicePackVersionOf(record), 0u);
    record.extendedRecord = false;
    EXPECT_EQ(servicePackVersionOf(record), 0u);
    OperatingSystemRecord modern = ntRecord(10, 0);
    EXPECT_EQ(servicePackVersionOf(modern), 0u);
    modern.version.servicePackText = u"Service Pack 2";
    modern.version.buildNumber = 7601;
    // From here the functions without a parameter answer from this record. The name is "unknown"
    // because the record has version 10.0 and no systemName.
    ScopedRecord scope(modern);
    EXPECT_EQ(getWindowsBuildText(), u"10.0 Build 7601 Service Pack 2");
    EXPECT_EQ(getWindowsName(), u"unknown");
}

TEST(OperatingSystemTest, LanguageRules) {
    // The code page decides when the language is 0 or 1033: 1033 with 1255 becomes 1037. Another
    // language stands, so 1031 stays 1031 even with 1256. 65001 points to no language, and the
    // answer falls back to 1033.
    EXPECT_EQ(systemLanguageOf(0, 1256), 1025);
    EXPECT_EQ(systemLanguageOf(1033, 1255), 1037);
    EXPECT_EQ(systemLanguageOf(0, 874), 1054);
    EXPECT_EQ(systemLanguageOf(0, 65001), 1033);
    EXPECT_EQ(systemLanguageOf(1031, 1256), 1031);
    OperatingSystemRecord record = ntRecord(10, 0);
    record.resourceLanguage = 1037;
    {
        ScopedRecord scope(record);
        EXPECT_EQ(getSystemLanguage(), 1037);
        EXPECT_TRUE(isLanguageEnabled());
    }
    record.resourceLanguage = 1031;
    {
        ScopedRecord scope(record);
        EXPECT_EQ(getSystemLanguage(), 1031);
        EXPECT_FALSE(isLanguageEnabled());
    }
    EXPECT_EQ(getCodePage(), 65001u);
    EXPECT_EQ(getCodePageName(65001), u"65001 (UTF-8)");
    // An unknown code page gives an empty name, not a bare number or a failure.
    EXPECT_EQ(getCodePageName(12345), u"");
    EXPECT_TRUE(isCodePageSupported(1252));
    EXPECT_FALSE(isCodePageSupported(12345));
}

TEST(OperatingSystemTest, ThisSystem) {
    EXPECT_FALSE(getWindowsBuildText().empty());
    // Named by its release and its kernel, as the platform reads them.
    const std::string release = platform::getOsReleaseName();
    const std::string kernel = platform::getKernelRelease();
    ASSERT_FALSE(kernel.empty());
    // Without a release name the kernel part stands alone, with no leading comma.
    EXPECT_EQ(toUTF8(getWindowsName()), release.empty() ? "Linux " + kernel : release + ", Linux " + kernel);
    EXPECT_FALSE(getHostName().empty());
    EXPECT_EQ(isAdministrator(), ::geteuid() == 0);
    EXPECT_FALSE(isTerminalServerInstalled());
    EXPECT_EQ(getFirewallProfile(), nullptr);
    EXPECT_FALSE(isFirewallEnabled(getFirewallProfile()));
    // The timeout is a setting outside this test, so it is saved and put back. The checks in
    // between are EXPECTs, which do not return early and skip the restoring call.
    uint32_t saved = getScreenSaverTimeout();
    EXPECT_TRUE(setScreenSaverTimeout(0));
    EXPECT_EQ(getScreenSaverTimeout(), 0u);
    setScreenSaverTimeout(saved);
    std::u16string guid = createGuidText();
    // 32 hex digits, four dashes and two braces make 38. The brace is at 0, the first group at 1
    // to 8 and the second at 10 to 13, so index 15 opens the third group, where a UUID keeps its
    // version.
    ASSERT_EQ(guid.size(), 38u);
    EXPECT_EQ(guid[0], u'{');
    EXPECT_EQ(guid[15], u'4');  // version 4
    EXPECT_NE(createGuidText(), guid);
    uint8_t bytes[20] = {};
    // The result is the number of bytes written: never more than the 16 of a UUID, and cut to the
    // buffer when that is smaller.
    EXPECT_EQ(createUuid(bytes, 20), 16u);
    EXPECT_EQ(createUuid(bytes, 3), 3u);
    EXPECT_FALSE(getEnvironmentValue(u"QOR_NO_SUCH_VARIABLE").isValid());
}

TEST(OperatingSystemTest, RegistryReads) {
    qortest::TempFolder folder;  // the machine's settings live in it
    EXPECT_FALSE(hasUacPolicy());
    EXPECT_FALSE(isUacEnabled());
    {
        // The key lives in its own block, so it is gone before the policy is queried again. The
        // text "1" makes the policy exist but does not switch it on; only the integer written
        // further down does.
        RegistryKey key = RegistryKey::open(RegistryKey::kLocalMachine,
                                            u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                                            RegistryKey::kReadWrite, RegistryKey::kDefaultView);
        ASSERT_FALSE(key.isNull());
        key.setText(u"EnableLUA", u"1");
    }
    EXPECT_TRUE(hasUacPolicy());
    EXPECT_FALSE(isUacEnabled());  // not an integer
    {
        RegistryKey key = RegistryKey::open(RegistryKey::kLocalMachine,
                                            u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                                            RegistryKey::kReadWrite, RegistryKey::kDefaultView);
        key.setInteger(u"EnableLUA", 1);
    }
    EXPECT_TRUE(isUacEnabled());

    // Under a version 4.0 record the answer follows the ProductSuite list: false while the value
    // is missing, true once the list contains "Terminal Server".
    OperatingSystemRecord nt4 = ntRecord(4, 0);
    ScopedRecord scope(nt4);
    EXPECT_FALSE(isTerminalServerInstalled());
    {
        RegistryKey key = RegistryKey::open(RegistryKey::kLocalMachine,
                                            u"System\\CurrentControlSet\\Control\\ProductOptions",
                                            RegistryKey::kReadWrite, RegistryKey::kDefaultView);
        key.setTextList(u"ProductSuite", {u"Enterprise", u"Terminal Server"});
    }
    EXPECT_TRUE(isTerminalServerInstalled());
}

TEST(OperatingSystemTest, FirewallOperationsOverAProfile) {
    auto profile = std::make_shared<platform::FirewallProfile>();
    // The source is needed only for the one call that fetches the profile and is cleared straight
    // after. The shared pointer keeps the profile alive for the rest of the test.
    platform::setFirewallProfileSource([profile] { return profile; });
    FirewallProfile current = getFirewallProfile();
    platform::setFirewallProfileSource(nullptr);
    ASSERT_EQ(current, profile);
    EXPECT_FALSE(isFirewallEnabled(current));
    EXPECT_TRUE(isStandardFirewallProfile(current));
    EXPECT_FALSE(isDomainFirewallProfile(current));
    EXPECT_TRUE(enableFirewall(current));
    EXPECT_FALSE(enableFirewall(current));  // on already: nothing changes
    EXPECT_TRUE(isFirewallEnabled(current));
    EXPECT_FALSE(isPortOpen(current, 25, 0));
    // An empty name is refused and leaves no entry behind, or the same port could not be opened by
    // the next call. Opening it a second time changes nothing and returns false.
    EXPECT_FALSE(openPort(current, 25, 0, u""));
    EXPECT_TRUE(openPort(current, 25, 0, u"mail"));
    EXPECT_FALSE(openPort(current, 25, 0, u"mail"));
    EXPECT_TRUE(isPortOpen(current, 25, 0));
    EXPECT_FALSE(isPortOpen(current, 25, 1));  // UDP is another entry
    EXPECT_TRUE(disableFirewall(current));
    // An empty profile pointer, as getFirewallProfile gives where there is no firewall, is
    // answered with false.
    EXPECT_FALSE(disableFirewall(FirewallProfile()));
    EXPECT_FALSE(isApplicationAuthorized(current, u"/p"));
    EXPECT_FALSE(authorizeApplication(current, u"/p", u""));
    EXPECT_TRUE(authorizeApplication(current, u"/p", u"P"));
    EXPECT_FALSE(authorizeApplication(current, u"/p", u"Q"));  // authorised already
    EXPECT_TRUE(isApplicationAuthorized(current, u"/p"));
    EXPECT_FALSE(isApplicationAuthorized(current, u""));
}

TEST(OperatingSystemTest, FirewallChangesThatCannotBeWrittenAreTakenBack) {
    qortest::TempFolder temp;
    const std::filesystem::path list = temp / "machine/firewall.list";
    std::ofstream(list) << "firewall\t0\t1\napplication\t0\t/p\tP\n";
    // With the list read-only a change cannot be saved. Each call below must return false and also
    // undo what it did to the profile in memory, so that memory and file still agree.
    std::filesystem::permissions(list, std::filesystem::perms::owner_read);
    FirewallProfile profile = getFirewallProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_FALSE(enableFirewall(profile));
    EXPECT_FALSE(isFirewallEnabled(profile));
    EXPECT_FALSE(openPort(profile, 25, 0, u"mail"));
    EXPECT_FALSE(isPortOpen(profile, 25, 0));
    // /p is in the list already, so taking the change back means restoring the old name "P", not
    // removing an entry. The count has to stay 1.
    EXPECT_FALSE(authorizeApplication(profile, u"/p", u"New"));
    EXPECT_EQ(profile->authorizedApplications.size(), 1u);
    EXPECT_EQ(profile->authorizedApplications[0].name, u"P");
    EXPECT_EQ(qortest::readFile(list), "firewall\t0\t1\napplication\t0\t/p\tP\n");
}

TEST(OperatingSystemTest, FileStamps) {
    qortest::TempFolder folder;
    std::filesystem::path file = folder / "part.txt";
    std::ofstream(file) << "12345";
    FileStamp stamp;
    // Returns whether the file differs from the stamp and brings the stamp up to date, which is
    // why the same call returns false the second time.
    EXPECT_TRUE(updateFileStamp(file.u16string(), stamp));  // nothing known yet
    EXPECT_EQ(stamp.size, 5u);
    EXPECT_NE(stamp.modified.getValue(), 0);
    EXPECT_FALSE(updateFileStamp(file.u16string(), stamp));
    // A missing file gives a stamp of zeros instead of an exception, and an empty path is treated
    // likewise.
    FileStamp missing = getFileStamp((folder / "missing").u16string());
    EXPECT_EQ(missing.size, 0u);
    EXPECT_EQ(missing.modified.getValue(), 0);
    EXPECT_EQ(getFileStamp(u"").size, 0u);
}

TEST(OperatingSystemTest, FileStampTellsWhetherTheFileChanged) {
    qortest::TempFolder folder;
    const std::filesystem::path file = folder / "part.stl";
    std::ofstream(file) << "12345";
    const std::u16string path = file.u16string();
    const FileStamp stamp(path);
    EXPECT_EQ(stamp.path, path);
    EXPECT_EQ(stamp.size, 5u);
    EXPECT_TRUE(stamp.isCurrent());
    EXPECT_TRUE(stamp.matches(path));
    EXPECT_FALSE(stamp.matches((folder / "other.stl").u16string()));
    // Paths are compared as text, so one extra slash is a different path.
    EXPECT_FALSE(stamp.matches(path + u"/"));

    // Kept so that the time can be put back: each check below then changes either the time or the
    // size, never both, and shows that either one is enough.
    const auto written = std::filesystem::last_write_time(file);
    std::filesystem::last_write_time(file, written + std::chrono::seconds(2));
    EXPECT_FALSE(stamp.isCurrent());  // same size, another time
    std::filesystem::last_write_time(file, written);
    EXPECT_TRUE(stamp.isCurrent());
    std::ofstream(file, std::ios::app) << "6";
    // Appending moved the time, so it is set back; only the size, now 6 instead of 5, gives the
    // change away.
    std::filesystem::last_write_time(file, written);
    EXPECT_FALSE(stamp.isCurrent());  // same time, another size

    // Stamped before the file existed: never current, even once it exists.
    const std::u16string later = (folder / "later.stl").u16string();
    const FileStamp missing(later);
    std::ofstream(folder / "later.stl") << "x";
    EXPECT_FALSE(missing.isCurrent());
    EXPECT_FALSE(FileStamp().isCurrent());
    // An empty stamp does not match even its own empty path.
    EXPECT_FALSE(FileStamp().matches(u""));
}

// CPUID answers of a processor that does not exist.
struct FakeCpu {
    // Answers by leaf; a leaf that is not in the map gives default registers. A test may change
    // entries at any time, and the next query sees them.
    std::map<uint32_t, CpuidRegisters> leaves;
    FakeCpu() {
        // The lambda holds this, so a FakeCpu must stay where it was built while its source is
        // installed. The subleaf is ignored.
        platform::setCpuidSource([this](uint32_t leaf, uint32_t) {
            auto found = leaves.find(leaf);
            return found == leaves.end() ? CpuidRegisters() : found->second;
        });
    }
    ~FakeCpu() { platform::setCpuidSource(nullptr); }
    void vendor(const char* name, uint32_t highest, uint32_t highestExtended) {
        // CPUID spreads the twelve letters over EBX, EDX and ECX in that order: "Genu", "ineI",
        // "ntel". The name needs at least twelve characters, since the copies do not look for its
        // end. EAX carries the highest leaf, here and in 0x80000000.
        CpuidRegisters leaf0{true, highest, 0, 0, 0};
        std::memcpy(&leaf0.ebx, name, 4);
        std::memcpy(&leaf0.edx, name + 4, 4);
        std::memcpy(&leaf0.ecx, name + 8, 4);
        leaves[0] = leaf0;
        leaves[0x80000000u] = CpuidRegisters{true, highestExtended, 0, 0, 0};
    }
};

TEST(ProcessorTest, FeatureTableOverSyntheticRegisters) {
    FakeCpu cpu;
    cpu.vendor("GenuineIntel", 4, 0x80000001u);
    cpu.leaves[1] =
        CpuidRegisters{true, 0x00000F00u, 0x00010000u, 0, 0x10000011u};  // family F, FPU, RDTSC, HTT
    // The top six bits of EAX in leaf 4 hold the number of cores less one, so 7 means 8 cores.
    cpu.leaves[4] = CpuidRegisters{true, 7u << 26, 0, 0, 0};
    EXPECT_EQ(getProcessorVendor(), "GenuineIntel");
    EXPECT_TRUE(supportsProcessorFeature(PF_FPU));
    EXPECT_TRUE(supportsProcessorFeature(PF_RDTSC));
    for (int32_t code : {11, 12, 13, 14, 10, 17, -1}) {
        EXPECT_FALSE(supportsProcessorFeature(code)) << code;
    }
    EXPECT_FALSE(supportsProcessorFeature(PF_HYPER_THREADING));  // one logical processor
    EXPECT_EQ(getLogicalProcessorsPerPackage(), 1u);
    EXPECT_TRUE(supportsProcessorFeature(PF_MULTICORE));
    EXPECT_EQ(getCoresPerPackage(), 8u);
    EXPECT_EQ(getFamily15Code(), 2u);
    // Bits 24 to 31 are the APIC id and bits 16 to 23 the number of logical processors, both 2
    // here. The hyper-threading bit in EDX was set all along; only the count above one makes the
    // feature true.
    cpu.leaves[1].ebx = 0x02000000u | 0x00020000u;
    EXPECT_TRUE(supportsProcessorFeature(PF_HYPER_THREADING));
    EXPECT_EQ(getLogicalProcessorsPerPackage(), 2u);
    EXPECT_EQ(getInitialApicId(), 2u);
    cpu.leaves[4].eax = 0;
    EXPECT_EQ(getCoresPerPackage(), 1u);

    cpu.vendor("AuthenticAMD", 4, 0x80000001u);
    // The same value that meant 8 cores for the Intel vendor is not counted for AMD, so the
    // package has one core.
    cpu.leaves[4].eax = 7u << 26;
    // ECX bit 6 is SSE4A; EDX bit 22 is the AMD MMX extension and bit 31 3DNow!. Bit 30, the
    // extended 3DNow!, stays clear, so that feature must be false.
    cpu.leaves[0x80000001u] = CpuidRegisters{true, 0, 0, 1u << 6, (1u << 22) | (1u << 31)};
    EXPECT_EQ(getCoresPerPackage(), 1u);
    EXPECT_FALSE(supportsProcessorFeature(PF_MULTICORE));
    EXPECT_TRUE(supportsProcessorFeature(PF_AMD_MMX));
    EXPECT_TRUE(supportsProcessorFeature(PF_3DNOW));
    EXPECT_FALSE(supportsProcessorFeature(PF_3DNOWEXT));
    EXPECT_TRUE(supportsProcessorFeature(PF_SSE4A));
    EXPECT_TRUE(isCpuidLeafSupported(4));
    // vendor() gave 4 as the highest leaf, so 4 is still supported and 5 is not.
    EXPECT_FALSE(isCpuidLeafSupported(5));
    EXPECT_FALSE(queryCpuid(9).valid);
}

TEST(ProcessorTest, CacheDescriptors) {
    FakeCpu cpu;
    cpu.vendor("GenuineIntel", 2, 0);
    // Bits 8 to 15 of EBX give the cache line in units of 8 bytes: 8 * 8 = 64.
    cpu.leaves[1] = CpuidRegisters{true, 0, 8u << 8, 0, 0};
    cpu.leaves[2] = CpuidRegisters{true, 0x00000001u, 0, 0, 0};
    CacheInformation empty = getCacheInformation();
    EXPECT_EQ(empty.level1Instruction.known, 1);
    EXPECT_EQ(empty.level2.size, 0u);
    EXPECT_EQ(empty.dataLineSize, 64u);
    // The lowest byte of EAX is a count, not a descriptor, and zero bytes describe nothing. The
    // other bytes each name one cache.
    cpu.leaves[2] = CpuidRegisters{true, 0x08060001u, 0, 0, 0x0029432Cu};
    CacheInformation info = getCacheInformation();
    EXPECT_EQ(info.level1Instruction.size, 8u * 1024);  // 0x08 then 0x06: the later wins
    EXPECT_EQ(info.level1Data.size, 32u * 1024);
    EXPECT_EQ(info.level2.size, 512u * 1024);
    EXPECT_EQ(info.level3.size, 4096u * 1024);
    // Without leaf 2 nothing is known, and the line size is 0 too although leaf 1 still holds it.
    // Above, an empty leaf 2 was enough to mark the cache as known with size 0.
    cpu.leaves.erase(2);
    CacheInformation none = getCacheInformation();
    EXPECT_EQ(none.level1Instruction.known, 0);
    EXPECT_EQ(none.dataLineSize, 0u);
}

TEST(ProcessorTest, FeaturesAgreeWithTheKernel) {
    if (!platform::isX86_64()) {
        GTEST_SKIP() << "CPUID is an x86 instruction";
    }
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    std::set<std::string> flags;
    while (std::getline(in, line)) {
        // True only for a line that begins with "flags". The first such line is enough, so the
        // loop stops there.
        if (line.rfind("flags", 0) == 0) {
            std::istringstream words(line.substr(line.find(':') + 1));
            std::string flag;
            while (words >> flag) {
                flags.insert(flag);
            }
            break;
        }
    }
    ASSERT_FALSE(flags.empty());
    // The kernel's own flag names; SSE3 is listed as "pni". The comparison works both ways: a
    // feature the kernel does not list must be reported as missing.
    const std::pair<int32_t, const char*> pairs[] = {
        {PF_FPU, "fpu"}, {PF_CMPXCHG16B, "cx16"}, {PF_CMPXCHG8B, "cx8"}, {PF_RDTSC, "tsc"},
        {PF_MMX, "mmx"}, {PF_SSE, "sse"},         {PF_SSE2, "sse2"},     {PF_SSE3, "pni"}};
    for (const auto& [code, flag] : pairs) {
        EXPECT_EQ(supportsProcessorFeature(code), flags.count(flag) == 1) << flag;
    }
    EXPECT_EQ(getProcessorArchitecture(), 3u);
    EXPECT_GE(getNumberOfProcessors(), 1u);
    EXPECT_GE(getNumberOfActiveProcessors(), 1u);
    // Counts the bits set in a mask: 0b100011 has three.
    EXPECT_EQ(countProcessors(0b100011), 3u);
    EXPECT_GT(measureProcessorSpeed(), 0u);
}

TEST(ProcessorTest, Bandwidths) {
    // No rounds, or a block of 3 bytes, gives 0 instead of a rate.
    EXPECT_EQ(measureMemoryCopyBandwidth(4096, 0), 0u);
    EXPECT_EQ(measureMemoryReadBandwidth(3, 10), 0u);
    EXPECT_GT(measureMemoryReadBandwidth(8192, 64), 0u);
    EXPECT_GT(measureMemoryWriteBandwidth(8192, 64), 0u);
    EXPECT_GT(measureMemoryClearBandwidth(8192, 64), 0u);
    EXPECT_GT(measureMemoryCopyBandwidth(8192, 64), 0u);
}

TEST(MemoryTest, SnapshotInvariants) {
    MemoryInformation info = getMemoryInformation();
    EXPECT_EQ(info.pageSize, static_cast<uint32_t>(::sysconf(_SC_PAGESIZE)));
    EXPECT_GT(info.totalPhysical, 0u);
    EXPECT_LE(info.availablePhysical, info.totalPhysical);
    EXPECT_LE(info.availablePageFile, info.totalPageFile);
    // The three sums cover each address from 0 up to and including the maximum, hence the + 1.
    EXPECT_EQ(info.committed + info.reserved + info.free, info.maximumApplicationAddress + 1);
    EXPECT_GT(info.freeBlockCount, 0);
    EXPECT_LE(info.largestFreeBlock, info.free);
    EXPECT_LE(info.freeSpan, info.maximumApplicationAddress + 1);
    EXPECT_GE(info.freeSpan, info.largestFreeBlock);
    // Looks for the region anew, so it agrees with the snapshot only if nothing has been mapped
    // into the largest gap in between. State 0 is a free region; the next test sees 1 for reserved
    // and 2 for committed.
    auto [start, size] = findLargestFreeRegion();
    EXPECT_EQ(size, info.largestFreeBlock);
    EXPECT_EQ(getRegionInformation(reinterpret_cast<const void*>(start)).state, 0u);
}

TEST(MemoryTest, PagesRegionsAndDumps) {
    char* page = static_cast<char*>(allocatePages(8192));
    ASSERT_NE(page, nullptr);
    RegionInformation region = getRegionInformation(page);
    EXPECT_EQ(region.state, 2u);
    EXPECT_EQ(region.type, 4u);
    EXPECT_EQ(region.access, 6u);
    // The sixteen bytes end exactly at the page boundary, so the first line of the dump can be
    // read and the second begins in the page closed below. This takes 4096 as the page size.
    std::memcpy(page + 4096 - 16, "ABCDEFGHIJKLMNOP", 16);
    ASSERT_EQ(::mprotect(page + 4096, 4096, PROT_NONE), 0);  // the next line cannot be read
    std::u16string dump = formatMemoryDump(page + 4096 - 16);
    std::u16string first = dump.substr(0, dump.find(u"\r\n") + 2);
    // Each group is a little-endian 32-bit word, so "ABCD", the bytes 41 42 43 44, appears as
    // 44434241.
    EXPECT_NE(first.find(u"  44434241 48474645 4c4b4a49 504f4e4d  ABCDEFGHIJKLMNOP\r\n"),
              std::u16string::npos);
    EXPECT_EQ(first.substr(0, 2), u"0x");
    // The lines have equal length, so the length of the first locates the second. Memory that
    // cannot be read is shown as zeros and dots instead of stopping the dump.
    std::u16string second = dump.substr(first.size(), first.size());
    EXPECT_NE(second.find(u"00000000 00000000 00000000 00000000  ................"), std::u16string::npos);
    EXPECT_TRUE(freePages(page));
    EXPECT_FALSE(freePages(page));

    // A null address leaves the place to the system. The address returned is stored in the range
    // before release() is called on it.
    MemoryRange range{nullptr, 65536};
    void* reserved = range.reserve();
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(getRegionInformation(reserved).state, 1u);
    range.address = reserved;
    EXPECT_TRUE(range.release());

    const uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t b[8] = {1, 2, 3, 4, 5, 6, 9, 9};
    EXPECT_FALSE(buffersDiffer(a, b, 7));
    EXPECT_TRUE(buffersDiffer(a, b, 8));
    const uint8_t zeros[3] = {};
    EXPECT_TRUE(isAllZero(zeros, 3));
    // A length of zero counts as all zero.
    EXPECT_TRUE(isAllZero(a, 0));
    EXPECT_FALSE(isAllZero(a, 1));

    qortest::TempFolder folder;
    EXPECT_TRUE(writeBufferToFile((folder / "buffer.bin").u16string(), a, 8));
    EXPECT_EQ(std::filesystem::file_size(folder / "buffer.bin"), 8u);
    // A missing parent folder makes the write fail; it is not created.
    EXPECT_FALSE(writeBufferToFile((folder / "no" / "buffer.bin").u16string(), a, 8));
}

}  // namespace

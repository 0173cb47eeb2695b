/*
 * Checks the text of a system report against a machine whose answers are fixed, so that the
 * wording, units, order and line ends can be compared exactly. The fixture registers a fake fact
 * source through setSystemFacts; a test changes the fake's fields, calls one of the report
 * functions, and splits the returned text with lines(). That registration is a plain pointer
 * shared by the whole process, so it has to be cleared before the object behind it goes away. The
 * last test swaps in a source that inherits the real machine's answers, apart from the slow
 * measurements, and reads back the file that was written.
 */
#include "qor/ui/reports/SystemReport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/CodePage.h"
#include "qor/ui/reports/SystemFacts.h"

namespace {

using namespace report;

// A machine of known answers; measurements take no time.
class FakeFacts : public SystemFacts {
public:
    // Public fields are the answers a test may vary; the overrides read them at call time, so a
    // change made after registration shows in the next report call.
    std::vector<DriveFacts> drives;
    int64_t biasMinutes = 0;
    uint16_t user = 1033;
    // The optional fields distinguish no answer from an answer: with screens reset, for instance,
    // the display text loses its region lines.
    std::optional<std::vector<LogicalProcessorEntry>> layout;
    std::optional<std::vector<NumaNodeFacts>> nodes;
    std::vector<int32_t> features{0, 3, 8};
    std::optional<std::vector<DisplayDeviceFacts>> devices;
    std::optional<std::vector<platform::ui::Rect>> screens =
        std::vector<platform::ui::Rect>{{0, 0, 1920, 1080}};
    std::vector<ModuleFacts> loaded;

    std::u16string systemName() const override { return u"Debian GNU/Linux 12 (bookworm)"; }
    std::u16string versionText() const override { return u"6.1 Build 0"; }
    // The high half is the number before the dot and the low half the one after it, so 2 and 1
    // print as 2.1. The constant must be 64 bits wide before the shift, since shifting a 32-bit
    // value by 32 is undefined.
    uint64_t servicePack() const override { return uint64_t{2} << 32 | 1; }
    bool terminalServer() const override { return false; }
    bool administrator() const override { return true; }
    bool firewallEnabled() const override { return false; }
    uint16_t systemLanguage() const override { return 0x407; }
    bool languageEnabled() const override { return true; }
    // Values are in bytes and chosen to show that the report truncates to whole kb: 8 << 20 gives
    // 8192kb, 4 MiB plus 1023 bytes still gives 4096kb, and 1023 bytes alone gives 0kb.
    MemoryInformation memory() const override {
        MemoryInformation m;
        m.totalPhysical = 8 << 20;
        m.availablePhysical = (4 << 20) + 1023;
        m.totalPageFile = 2048;
        m.availablePageFile = 1023;
        return m;
    }
    std::vector<DriveFacts> fixedDrives() const override { return drives; }
    std::u16string hostName() const override { return u"bench.example"; }
    std::u16string domainName() const override { return u"example"; }
    std::u16string hostAddress() const override { return u"10.0.0.7"; }
    uint16_t userLanguage() const override { return user; }
    // Scales minutes by 60,000,000, the number of microseconds in a minute, so the tests can state
    // their bias in minutes.
    int64_t timeZoneBias() const override { return biasMinutes * 60000000; }
    std::string vendorId() const override { return "GenuineIntel"; }
    bool hasFeature(int32_t id) const override {
        return std::find(features.begin(), features.end(), id) != features.end();
    }
    uint32_t logicalProcessors() const override { return 8; }
    uint32_t coresPerPackage() const override { return 4; }
    uint32_t logicalProcessorsPerPackage() const override { return 8; }
    std::optional<std::vector<LogicalProcessorEntry>> processorLayout() const override { return layout; }
    std::optional<std::vector<NumaNodeFacts>> numaNodes() const override { return nodes; }
    // One below three thousand million, so that a rounding report would show 3000MHz while the
    // expected truncating one shows 2999MHz. The value is beyond a signed 32-bit integer, hence
    // the unsigned suffix.
    uint32_t frequency() const override { return 2999999999u; }
    // Each kind of answer lands in a different unit, which lets the processor test tell the
    // measurements apart: copying gives 3.5Mb/s, a read or write of 8192 bytes gives 1023bytes/s,
    // and other sizes give 1.5kb/s. The last argument has no influence.
    uint64_t measureBandwidth(Bandwidth kind, uint64_t size, uint32_t) const override {
        return kind == Bandwidth::Copy ? 3670016 : size == 8192 ? 1023 : 1536;
    }
    uint32_t virtualMachine() const override { return 3; }
    bool remoteSession() const override { return false; }
    std::optional<uint32_t> sessionId() const override { return std::nullopt; }
    platform::ui::Rect desktop() const override { return {0, 0, 1920, 1080}; }
    std::optional<std::vector<DisplayDeviceFacts>> displayDevices() const override { return devices; }
    std::optional<std::vector<platform::ui::Rect>> monitors() const override { return screens; }
    // Echoes the region it was asked about, so the report's region line proves which rectangle was
    // passed. A null region leaves the position and size at their defaults and still yields a
    // result.
    std::optional<OpenGLInformation> probeOpenGL(const platform::ui::Rect* region) const override {
        OpenGLInformation gl;
        if (region) {
            gl.x = region->left;
            gl.y = region->top;
            gl.width = static_cast<uint32_t>(region->width());
            gl.height = static_cast<uint32_t>(region->height());
        }
        gl.renderer = "soft";
        gl.vendor = "v";
        gl.version = "1.4";
        return gl;
    }
    std::vector<ModuleFacts> modules() const override { return loaded; }
};

class SystemReportTest : public ::testing::Test {
protected:
    // Hands over the address of a fixture member, not a copy, which is why tests can go on editing
    // facts. TearDown runs before that member is destroyed, so the registered pointer does not
    // outlive it.
    void SetUp() override { setSystemFacts(&facts); }
    void TearDown() override { setSystemFacts(nullptr); }
    FakeFacts facts;
};

// Splits at CR LF and keeps empty lines. A final line end adds no extra entry, while text after
// the last one is marked, so a missing line end fails the comparison: "a\r\n\r\nb" becomes "a", ""
// and "b<no line end>". Empty text gives an empty vector.
std::vector<std::u16string> lines(const std::u16string& text) {
    std::vector<std::u16string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find(u"\r\n", at);
        if (end == std::u16string::npos) {
            out.push_back(text.substr(at) + u"<no line end>");
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

TEST_F(SystemReportTest, SectionsAreFramedAlike) {
    const std::u16string report = buildSystemReport();
    const std::u16string rule(79, u'=');
    // With no fixed drive the file-system section is its title, its rule and three empty lines.
    const std::u16string empty = u"File System\r\n" + rule + u"\r\n\r\n\r\n\r\nNetworking\r\n";
    EXPECT_NE(report.find(empty), std::u16string::npos);
    // The search for a title starts behind the previous one, so the loop checks the order of the
    // sections as well as their presence. It is zero only for the first title, which has no
    // section before it to check.
    size_t at = 0;
    for (const char16_t* title : {u"Operating System", u"Processors", u"Memory", u"Graphics Adapter",
                                  u"File System", u"Networking", u"Regional Settings", u"Modules"}) {
        const size_t found = report.find(std::u16string(title) + u"\r\n" + rule + u"\r\n", at);
        ASSERT_NE(found, std::u16string::npos) << toUTF8(title);
        // Every section before it ends with its last line end and three more.
        if (at) {
            EXPECT_EQ(report.substr(found - 6, 6), u"\r\n\r\n\r\n");
        }
        at = found + 1;
    }
    // Eight characters are four line ends: the one closing the rule under the title and the three
    // that follow a section.
    EXPECT_EQ(report.substr(report.size() - 8), u"\r\n\r\n\r\n\r\n");  // the modules section is empty
    EXPECT_EQ(lines(getOperatingSystemInformation()),
              (std::vector<std::u16string>{
                  u"Operating system: Debian GNU/Linux 12 (bookworm)", u"Version: 6.1 Build 0",
                  u"Service pack: 2.1", u"Terminal server installed: no",
                  u"Running in compatibility mode: no", u"Administrator: yes", u"Firewall enabled: no",
                  u"Language: 0x0407", u"Is language enabled: yes"}));
    EXPECT_EQ(lines(getMemoryInformationText()),
              (std::vector<std::u16string>{u"Physical memory: 8192kb", u"Free memory: 4096kb",
                                           u"Paging file: 2kb", u"Free paging file: 0kb"}));
    EXPECT_EQ(lines(getNetworkInformation()),
              (std::vector<std::u16string>{u"Machine name: bench.example", u"Domain name: example",
                                           u"IP address: 10.0.0.7"}));
}

TEST_F(SystemReportTest, DrivesAreSeparatedByOneEmptyLine) {
    // The serial numbers cover both widths: 0xabc has to be padded to eight hex digits, 0xdeadbeef
    // already fills them. The expected text has its empty line between the drives and none after
    // the last.
    facts.drives = {{u"/", 0xabc, u"ext4", 100, 40}, {u"/home", 0xdeadbeef, u"xfs", 7, 6}};
    EXPECT_EQ(lines(getDriveInformation()),
              (std::vector<std::u16string>{u"Drive /", u"Serial number: 00000abc", u"File system: ext4",
                                           u"Total space: 100", u"Free space: 40", u"", u"Drive /home",
                                           u"Serial number: deadbeef", u"File system: xfs", u"Total space: 7",
                                           u"Free space: 6"}));
}

TEST_F(SystemReportTest, RegionalSettingsTable) {
    struct Case {
        int64_t bias;
        uint16_t language;
        const char16_t* zone;
        const char16_t* text;
    };
    // A bias of -330 minutes is 5 hours and 30 minutes with the sign in front, -05:30, and zero
    // takes a plus sign. Languages print as four hex digits, so 1033 becomes 0x0409 and 7 becomes
    // 0x0007.
    for (const Case& c : {Case{-330, 1033, u"Time Zone: -05:30", u"User language: 0x0409"},
                          Case{0, 7, u"Time Zone: +00:00", u"User language: 0x0007"},
                          Case{60, 0x0c07, u"Time Zone: +01:00", u"User language: 0x0c07"}}) {
        facts.biasMinutes = c.bias;
        facts.user = c.language;
        // The language line comes first in the text, although the case lists the zone first.
        EXPECT_EQ(lines(getRegionalInformation()), (std::vector<std::u16string>{c.text, c.zone}));
    }
}

// The unit changes at exactly 1024 and 1048576. One byte below the second limit is 1023.999 kb and
// must stay 1023.9kb/s instead of rounding up to 1024, and a whole value such as 1024 drops its
// decimal.
TEST(ByteRate, TruncatesToOneDecimalInItsUnit) {
    for (auto [rate, text] : {std::pair<uint64_t, const char16_t*>{0, u"0bytes/s"},
                              {1023, u"1023bytes/s"},
                              {1024, u"1kb/s"},
                              {1536, u"1.5kb/s"},
                              {1048575, u"1023.9kb/s"},
                              {1048576, u"1Mb/s"},
                              {3670016, u"3.5Mb/s"}})
        EXPECT_EQ(formatByteRate(rate), text) << rate;
}

TEST_F(SystemReportTest, TheProcessorLayoutIsListedWhole) {
    std::vector<LogicalProcessorEntry> layout;
    // The relationship is left at its default, which the report treats as a processor core; the
    // two mask bits are its two threads.
    LogicalProcessorEntry shared;  // a core with two threads
    shared.mask = 0x3;
    shared.flags = 1;
    layout.push_back(shared);
    LogicalProcessorEntry single;  // one thread: says nothing
    single.mask = 0x4;
    layout.push_back(single);
    // Some raw values are expected as words: level 2 as L2, associativity 255 as yes, and type 7
    // as unspecified.
    LogicalProcessorEntry cache;
    cache.relationship = LogicalProcessorEntry::Cache;
    cache.mask = 0xff;
    cache.level = 2;
    cache.associativity = 255;
    cache.lineSize = 64;
    cache.size = 262144;
    cache.type = 7;
    layout.push_back(cache);
    // A long run of entries shows that the list is not cut short; the check for node 129 below
    // finds the last of them. Their mask stays at the default, hence the zero processor groups.
    for (int i = 0; i < 130; ++i) {
        LogicalProcessorEntry node;
        node.relationship = LogicalProcessorEntry::NumaNode;
        node.node = static_cast<uint32_t>(i);
        layout.push_back(node);
    }
    facts.layout = layout;
    facts.nodes = std::vector<NumaNodeFacts>{{1000, 0xf}, {2000, 0xf0}};
    const auto text = lines(getProcessorInformation());
    // Nineteen lines are 7 of general facts, 2 for the shared core, 7 for the cache and 3 that
    // reach into the second node's entry. The single-threaded core would show up here as an
    // additional group between the first two.
    const std::vector<std::u16string> head(text.begin(), text.begin() + 19);
    EXPECT_EQ(
        head,
        (std::vector<std::u16string>{
            u"Architecture: X64", u"Vendor id: GenuineIntel", u"Features: FPU RDTSC SSE2", u"",
            u"Number of logical processors: 8", u"Number of cores per physical processor: 4",
            u"Number of logical processors per physical processor: 8", u"Processor group: 0x00000003",
            u"    Sharing functional units", u"Processor group: 0x000000ff", u"  Cache:", u"    Level: L2",
            u"    Associativity: yes", u"    Line size: 64", u"    Size: 262144", u"    Type: unspecified",
            u"Processor group: 0x00000000", u"  NUMA node: 0", u"Processor group: 0x00000000"}));
    EXPECT_NE(std::find(text.begin(), text.end(), u"  NUMA node: 129"), text.end());
    // The lines after the 130 nodes are addressed relative to this heading, so the checks do not
    // depend on how long the layout listing is. The assertion has to stop the test when the
    // heading is absent, because the indexing below dereferences the iterator.
    const auto numa = std::find(text.begin(), text.end(), u"NUMA system:");
    ASSERT_NE(numa, text.end());
    EXPECT_EQ(numa[1], u"  node: 0 / memory: 1000bytes / processors: 0x000000000000000f");
    EXPECT_EQ(numa[2], u"  node: 1 / memory: 2000bytes / processors: 0x00000000000000f0");
    EXPECT_EQ(numa[3], u"Measured frequency: 2999MHz");
    EXPECT_EQ(numa[4], u"Cache 1 memory read bandwidth: 1023bytes/s");
    EXPECT_EQ(numa[6], u"Cache 2 memory read bandwidth: 1.5kb/s");
    EXPECT_EQ(numa[11], u"Memory copy bandwidth: 3.5Mb/s");
    EXPECT_EQ(text.back(), u"Virtual machine: QEMU");
    // One node is no NUMA system; no feature leaves the line empty after its blank.
    facts.nodes = std::vector<NumaNodeFacts>{{1000, 0xf}};
    facts.features.clear();
    const auto plain = lines(getProcessorInformation());
    EXPECT_EQ(plain[2], u"Features: ");
    EXPECT_NE(std::find(plain.begin(), plain.end(), u"Not a NUMA system"), plain.end());
}

TEST_F(SystemReportTest, DisplayDevicesMonitorsAndTheirOpenGL) {
    // The two flag bits 1 and 4 together account for the yes on attached and primary. The mode is
    // given as bits per pixel, frequency, width and height; the second device has none, and its
    // four mode lines are absent from the expected text.
    DisplayDeviceFacts withMode{u"card0-HDMI-A-1", u"drm", u"id0", 1 | 4, DisplayMode{32, 60, 1920, 1080}};
    DisplayDeviceFacts without{u"card0-DP-1", u"drm", u"", 0, std::nullopt};
    facts.devices = std::vector<DisplayDeviceFacts>{withMode, without};
    // The second monitor starts at x 1920 and is 1280 wide, so its region line must end at 3200.
    // This catches a report that prints the width in place of the right edge, which the first
    // monitor at the origin cannot reveal.
    facts.screens = std::vector<platform::ui::Rect>{{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    const auto text = lines(getDisplayInformation());
    const std::vector<std::u16string> expected = {u"Remote desktop: no",
                                                  u"Desktop: left:0 top:0 width:1920 height:1080",
                                                  u"Interactive: no",
                                                  u"Window station: ",
                                                  u"Desktop name: ",
                                                  u"",
                                                  u"Display device: 0",
                                                  u"Display device name: card0-HDMI-A-1 (drm)",
                                                  u"Display device id: id0",
                                                  u"Display device attached: yes",
                                                  u"Display device primary: yes",
                                                  u"Display device removable: no",
                                                  u"Display device VGA compatible: no",
                                                  u"Display device pseudo: no",
                                                  u"Display device bits per pixel: 32",
                                                  u"Display device frequency: 60Hz",
                                                  u"Display device width: 1920",
                                                  u"Display device height: 1080",
                                                  u"",
                                                  u"Display device: 1",
                                                  u"Display device name: card0-DP-1 (drm)",
                                                  u"Display device id: ",
                                                  u"Display device attached: no",
                                                  u"Display device primary: no",
                                                  u"Display device removable: no",
                                                  u"Display device VGA compatible: no",
                                                  u"Display device pseudo: no",
                                                  u"",
                                                  u"Monitor: (0, 0) -> (1920, 1080)",
                                                  u"Monitor: (1920, 0) -> (3200, 1024)",
                                                  u"",
                                                  u"Renderer: soft",
                                                  u"Vendor: v",
                                                  u"Version: 1.4",
                                                  u"Region: ((0, 0) -> (1920, 1080))",
                                                  u"Extensions: ",
                                                  u"Device specific extensions: ",
                                                  u"Renderer specific extensions: ",
                                                  u"Renderer: soft",
                                                  u"Vendor: v",
                                                  u"Version: 1.4",
                                                  u"Region: ((1920, 0) -> (3200, 1024))",
                                                  u"Extensions: ",
                                                  u"Device specific extensions: ",
                                                  u"Renderer specific extensions: ",
                                                  u""};
    EXPECT_EQ(text, expected);
    // Without a monitor list, one probe of the desktop without a region line.
    facts.screens.reset();
    const auto single = lines(getDisplayInformation());
    EXPECT_EQ(std::count(single.begin(), single.end(), u"Renderer: soft"), 1);
    // The prefix search must reach the end: a region line would mean the probe had been tied to a
    // monitor.
    EXPECT_EQ(std::find_if(single.begin(), single.end(),
                           [](const std::u16string& l) { return l.rfind(u"Region", 0) == 0; }),
              single.end());
}

TEST_F(SystemReportTest, ModulesShowTheirRangeAndOnlyTheLinesTheyHave) {
    ModuleFacts executable;
    executable.base = 0x400000;
    executable.size = 0x1000;
    executable.path = u"/opt/host/bin/host";
    // Equal to the base, so no line about the built-in base is expected for this module; the
    // second module is given a different value and gets one.
    executable.builtInBase = 0x400000;
    // Copying keeps the size of 0x1000, so both modules report 4096 while their ranges differ.
    ModuleFacts moved = executable;
    moved.base = 0x7f0000000000;
    moved.path = u"/usr/lib/libx.so";
    moved.company = u"Maker";
    moved.builtInBase = 0x10000;
    facts.loaded = {executable, moved};
    const auto text = lines(getModuleInformation());
    // Nine lines are range, path, timestamp and a separating empty line for the first module, then
    // range, path, company, timestamp and built-in base for the second. Checking the count first
    // keeps the fixed indexes below within the vector.
    ASSERT_EQ(text.size(), 9u);
    // The end of the range is base plus size, 0x400000 + 0x1000 = 0x401000, and the name is the
    // last part of the path.
    EXPECT_EQ(text[0], u"0x0000000000400000-0x0000000000401000 host (4096)");
    EXPECT_EQ(text[1], u"  path: /opt/host/bin/host");
    // Just the label is compared, which leaves the form of the timestamp open.
    EXPECT_EQ(text[2].rfind(u"  timestamp: ", 0), 0u);
    EXPECT_EQ(text[3], u"");
    EXPECT_EQ(text[4], u"0x00007f0000000000-0x00007f0000001000 libx.so (4096)");
    EXPECT_EQ(text[6], u"  company: Maker");
    EXPECT_EQ(text[7].rfind(u"  timestamp: ", 0), 0u);
    EXPECT_EQ(text[8], u"  built-in base address: 0x0000000000010000");
}

// This machine's facts, with the measurements left out (they take seconds).
class QuickMachine : public SystemFacts {
public:
    // Zero stands in for a measured value; whatever is not overridden here comes from the base
    // class, which the test below relies on for real drives, modules and rendering.
    uint32_t frequency() const override { return 0; }
    uint64_t measureBandwidth(Bandwidth, uint64_t, uint32_t) const override { return 0; }
};

TEST(SystemReportOnThisMachine, TheFileHoldsEverySectionAndTheRenderer) {
    QuickMachine machine;
    setSystemFacts(&machine);
    std::u16string error;
    const std::string path = writeSystemReport(u"qor", u"24.0", u"2024", error);
    // Unregistered before the first assertion, because a failing ASSERT returns at once and would
    // leave the pointer aimed at a destroyed local.
    setSystemFacts(nullptr);
    ASSERT_FALSE(path.empty()) << toUTF8(error);
    // Binary mode keeps the CR LF pairs as written, which the searches below depend on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    EXPECT_EQ(text.rfind("Lumaro for Mastercam System Report\r\n", 0), 0u);
    for (const char* title : {"Operating System", "Processors", "Memory", "Graphics Adapter", "File System",
                              "Networking", "Regional Settings", "Modules"})
        EXPECT_NE(text.find(std::string("\r\n") + title + "\r\n"), std::string::npos) << title;
    // These last checks tie the test to its environment: OpenGL must be rendered by llvmpipe, a
    // library named libOSMesa must be loaded in the process, and there must be a drive whose name
    // starts with a slash.
    EXPECT_NE(text.find("Renderer: llvmpipe"), std::string::npos);
    EXPECT_NE(text.find("libOSMesa"), std::string::npos);  // among the modules
    EXPECT_NE(text.find("Drive /"), std::string::npos);
}

}  // namespace

/*
 * Answers the system report's questions about the machine, partly through the platform functions
 * and partly by reading the kernel's files under /sys. Report code reaches the facts through
 * systemFacts(), which returns the object installed with setSystemFacts or, without one, a
 * built-in instance. The methods look the facts up anew on each call and keep nothing between
 * calls. Those that return an optional use nullopt for a fact that could not be obtained, which
 * differs from an empty list. Files that are missing read as empty text and end up as zero or as a
 * neutral value.
 */
#include "qor/ui/reports/SystemFacts.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/CodePage.h"
#include "base/HostNames.h"
#include "base/system/OperatingSystem.h"
#include "base/system/ProcessorInformation.h"
#include "platform/os/Clock.h"
#include "platform/os/MappedImages.h"
#include "platform/os/Mounts.h"
#include "platform/os/Processes.h"
#include "platform/os/SystemInformation.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/opengl/OpenGLSetupWindow.h"

namespace report {
namespace {

namespace fs = std::filesystem;

// Null means that the built-in instance answers. The pointer is not owned, so an installed object
// must live as long as anyone may still use it.
std::atomic<const SystemFacts*> installed{nullptr};

// A file that cannot be opened gives an empty string, which the number conversions of the callers
// turn into 0.
std::string readFirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// "0-3,8" or a hexadecimal mask "00000000,0000000f" into a mask of the first 64 processors.
uint64_t maskOfList(const std::string& list) {
    uint64_t mask = 0;
    std::stringstream in(list);
    std::string part;
    while (std::getline(in, part, ',')) {
        // For "0-3,8" the part "0-3" sets bits 0 to 3, and "8", having no dash, is its own first
        // and last; together that is 0x10F.
        const auto dash = part.find('-');
        const int first = std::atoi(part.c_str());
        const int last = dash == std::string::npos ? first : std::atoi(part.c_str() + dash + 1);
        // Both bounds protect the shift, which is undefined for a negative count or one of 64 and
        // more. An empty list never gets here and leaves the mask 0.
        for (int cpu = first; cpu <= last && cpu < 64; ++cpu)
            if (cpu >= 0)
                mask |= uint64_t{1} << cpu;
    }
    return mask;
}

// The kernel writes the mask in comma-separated groups with the highest processors first:
// "00000000,0000000f" becomes 16 digits with the value 15.
uint64_t maskOfHex(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    // The last 16 digits are processors 0 to 63. Left longer, a mask with higher processors set
    // would overflow strtoull, which then returns its maximum.
    if (text.size() > 16)
        text = text.substr(text.size() - 16);
    return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 16);
}

uint32_t sizeOf(const std::string& text) {
    // "32K", "1024K", "8M".
    uint64_t value = std::strtoull(text.c_str(), nullptr, 10);
    // The conversion above stops at the letter, which then scales the number: "32K" is 32 << 10 =
    // 32768, "8M" is 8 << 20 = 8388608.
    if (text.find('K') != std::string::npos)
        value <<= 10;
    if (text.find('M') != std::string::npos)
        value <<= 20;
    // Sizes too large for 32 bits stay at the maximum instead of wrapping: "4096M" would otherwise
    // become 0.
    return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX));
}

}  // namespace

const SystemFacts& systemFacts() {
    // Constructed once, on the first call, even when several threads make it together.
    static const SystemFacts machine;
    const SystemFacts* facts = installed.load();
    return facts ? *facts : machine;
}

// Null brings the built-in instance back. References handed out earlier still point to the object
// they were taken from.
void setSystemFacts(const SystemFacts* facts) { installed.store(facts); }

std::u16string SystemFacts::systemName() const {
    // The distribution's own name for itself.
    const std::string name = platform::getOsReleaseName();
    return name.empty() ? getWindowsName() : fromUTF8(name);
}

std::u16string SystemFacts::versionText() const {
    // The kernel's release as "major.minor Build patch".
    const std::string release = platform::getKernelRelease();
    if (release.empty())
        return {};
    unsigned major = 0, minor = 0, patch = 0;
    // Parts that do not match stay 0, and text after the third number is ignored:
    // "6.8.0-45-generic" gives "6.8 Build 0".
    std::sscanf(release.c_str(), "%u.%u.%u", &major, &minor, &patch);
    return fromUTF8(std::to_string(major) + "." + std::to_string(minor) + " Build " + std::to_string(patch));
}
uint64_t SystemFacts::servicePack() const { return getServicePackVersion(); }
bool SystemFacts::terminalServer() const { return isTerminalServerInstalled(); }
// The version a process is told is the real one here: there is no compatibility layer.
bool SystemFacts::compatibilityMode() const { return false; }
bool SystemFacts::administrator() const { return isAdministrator(); }
bool SystemFacts::firewallEnabled() const { return isFirewallEnabled(getFirewallProfile()); }
uint16_t SystemFacts::systemLanguage() const { return getSystemLanguage(); }
bool SystemFacts::languageEnabled() const { return isLanguageEnabled(); }
MemoryInformation SystemFacts::memory() const { return getMemoryInformation(); }

std::vector<DriveFacts> SystemFacts::fixedDrives() const {
    // Local block devices as mounted, by mount point: a Linux machine has no drive letters.
    std::map<std::string, std::string> mounts;  // mount point -> file system
    for (const platform::MountInfo& mount : platform::listMounts()) {
        // rfind with position 0 tests for a prefix. Mounts without a device under /dev/, such as
        // proc or tmpfs, drop out, and so do loop devices, which show image files. When a mount
        // point is listed twice, emplace keeps the first entry.
        if (mount.source.rfind("/dev/", 0) == 0 && mount.source.rfind("/dev/loop", 0) != 0)
            mounts.emplace(mount.mountPoint, mount.fileSystem);
    }
    std::vector<DriveFacts> drives;
    for (const auto& [point, type] : mounts) {
        platform::VolumeSpace space;
        // A volume that cannot be queried is left out rather than listed with zero sizes.
        if (platform::getVolumeSpace(point, space) != 0)
            continue;
        DriveFacts d;
        d.root = fromUTF8(point);
        d.serialNumber = space.serialNumber;
        d.fileSystem = fromUTF8(type);
        d.totalBytes = space.totalBytes;
        d.freeBytes = space.freeBytes;
        drives.push_back(d);
    }
    return drives;
}

std::u16string SystemFacts::hostName() const { return getHostName(); }
std::u16string SystemFacts::domainName() const { return getDomainName(); }
std::u16string SystemFacts::hostAddress() const { return fromUTF8(getHostAddressText(getLocalHostName())); }
uint16_t SystemFacts::userLanguage() const { return getUserLanguage(); }

int64_t SystemFacts::timeZoneBias() const {
    // Seconds west of UTC in standard time: UTC minus local time, as the report counts it.
    int64_t east = 0;
    // Turns seconds east into microseconds west: one hour east of UTC is 3600 and gives
    // -3600000000. A failed lookup gives 0, the same as UTC.
    return platform::standardOffset(east) ? -east * 1000000 : 0;
}

std::string SystemFacts::vendorId() const { return getProcessorVendor(); }
bool SystemFacts::hasFeature(int32_t feature) const { return supportsProcessorFeature(feature); }
uint32_t SystemFacts::logicalProcessors() const { return getNumberOfProcessors(); }
uint32_t SystemFacts::coresPerPackage() const { return getCoresPerPackage(); }
uint32_t SystemFacts::logicalProcessorsPerPackage() const { return getLogicalProcessorsPerPackage(); }

// Lists cores and caches in processor order, then the NUMA nodes. Each core or cache is described
// under every processor that shares it, so the two sets below let only the first description
// through.
std::optional<std::vector<LogicalProcessorEntry>> SystemFacts::processorLayout() const {
    const fs::path cpus = "/sys/devices/system/cpu";
    std::error_code error;
    if (!fs::is_directory(cpus, error))
        return std::nullopt;
    std::vector<LogicalProcessorEntry> entries;
    std::set<std::string> cores;
    std::set<std::pair<std::string, std::string>> caches;  // (index, shared processors)
    // The masks have 64 bits, so higher processors could not be shown. A missing number is
    // skipped, as later ones may still exist.
    for (uint32_t cpu = 0; cpu < 64; ++cpu) {
        const fs::path dir = cpus / ("cpu" + std::to_string(cpu));
        if (!fs::is_directory(dir, error))
            continue;
        const std::string siblings = readFirstLine(dir / "topology" / "thread_siblings_list");
        // Siblings read the same list: processors 0 and 4 of one core both give "0,4", and only
        // the first adds an entry.
        if (!siblings.empty() && cores.insert(siblings).second) {
            LogicalProcessorEntry core;
            core.mask = maskOfList(siblings);
            // Flag 1 says that several logical processors share the core: "0,4" has two bits set
            // and gets it, "0" does not. The processor report prints only cores with this flag.
            core.flags = __builtin_popcountll(core.mask) > 1 ? 1 : 0;
            entries.push_back(core);
        }
        // Cache directories are numbered without gaps, so the first missing one ends the search.
        for (uint32_t index = 0; index < 16; ++index) {
            const fs::path cache = dir / "cache" / ("index" + std::to_string(index));
            if (!fs::is_directory(cache, error))
                break;
            const std::string shared = readFirstLine(cache / "shared_cpu_list");
            // The index belongs to the key because the level 1 data and instruction caches usually
            // have the same sharers and would otherwise merge into one.
            if (!caches.insert({std::to_string(index), shared}).second)
                continue;
            LogicalProcessorEntry e;
            e.relationship = LogicalProcessorEntry::Cache;
            e.mask = maskOfList(shared);
            e.level = static_cast<uint8_t>(std::atoi(readFirstLine(cache / "level").c_str()));
            const std::string ways = readFirstLine(cache / "ways_of_associativity");
            // The kernel writes 0 for a fully associative cache, stored here as 255. Real way
            // counts stop at 254 so that they cannot be mistaken for that mark.
            e.associativity =
                ways == "0" ? 255 : static_cast<uint8_t>(std::min(std::atoi(ways.c_str()), 254));
            e.lineSize =
                static_cast<uint16_t>(std::atoi(readFirstLine(cache / "coherency_line_size").c_str()));
            e.size = sizeOf(readFirstLine(cache / "size"));
            const std::string type = readFirstLine(cache / "type");
            // A type that is missing or unknown becomes 4, which the processor report prints as
            // "unspecified".
            e.type = type == "Unified" ? 0 : type == "Instruction" ? 1 : type == "Data" ? 2 : 4;
            entries.push_back(e);
        }
    }
    const fs::path nodes = "/sys/devices/system/node";
    for (uint32_t node = 0; node < 64; ++node) {
        const fs::path dir = nodes / ("node" + std::to_string(node));
        // Node numbers may have gaps, so the search goes on; without the directory no node entries
        // are added.
        if (!fs::is_directory(dir, error))
            continue;
        LogicalProcessorEntry e;
        e.relationship = LogicalProcessorEntry::NumaNode;
        e.node = node;
        // cpumap holds a hexadecimal mask, unlike the list files read above, hence the other
        // conversion.
        e.mask = maskOfHex(readFirstLine(dir / "cpumap"));
        entries.push_back(e);
    }
    return entries;
}

// Without node0 the kernel offers no node information, and the answer is nullopt.
std::optional<std::vector<NumaNodeFacts>> SystemFacts::numaNodes() const {
    const fs::path nodes = "/sys/devices/system/node";
    std::error_code error;
    if (!fs::is_directory(nodes / "node0", error))
        return std::nullopt;
    std::vector<NumaNodeFacts> out;
    // Ends at the first missing number, so the position in the result equals the node number,
    // which the processor report relies on.
    for (uint32_t node = 0; fs::is_directory(nodes / ("node" + std::to_string(node)), error); ++node) {
        const fs::path dir = nodes / ("node" + std::to_string(node));
        NumaNodeFacts facts;
        facts.processorMask = maskOfHex(readFirstLine(dir / "cpumap"));
        std::ifstream meminfo(dir / "meminfo");
        for (std::string line; std::getline(meminfo, line);) {
            // The line looks like "Node 0 MemFree: 2048 kB". Adding 8 steps over "MemFree:",
            // strtoull skips the blanks, and the shift turns kB into bytes: 2048 gives 2097152.
            const auto at = line.find("MemFree:");
            if (at != std::string::npos)
                facts.availableMemory = std::strtoull(line.c_str() + at + 8, nullptr, 10) << 10;
        }
        out.push_back(facts);
    }
    return out;
}

uint32_t SystemFacts::frequency() const { return measureProcessorSpeed(); }

uint64_t SystemFacts::measureBandwidth(Bandwidth kind, uint64_t size, uint32_t repetitions) const {
    switch (kind) {
        case Bandwidth::Read:
            return measureMemoryReadBandwidth(size, repetitions);
        case Bandwidth::Write:
            return measureMemoryWriteBandwidth(size, repetitions);
        case Bandwidth::Clear:
            return measureMemoryClearBandwidth(size, repetitions);
        case Bandwidth::Copy:
            return measureMemoryCopyBandwidth(size, repetitions);
    }
    // Reached only for a value outside the four kinds. Leaving out a default case lets compilers
    // warn when a new kind is not handled.
    return 0;
}

uint32_t SystemFacts::virtualMachine() const { return getVirtualMachineType(); }

// The SSH server sets this variable for its sessions; its presence alone counts, not its content.
bool SystemFacts::remoteSession() const { return std::getenv("SSH_CONNECTION") != nullptr; }

std::optional<uint32_t> SystemFacts::sessionId() const {
    uint32_t session = 0;
    // Keeps a failed lookup apart from a session whose number is really 0.
    if (!platform::getCurrentSessionId(session))
        return std::nullopt;
    return session;
}

platform::ui::Rect SystemFacts::desktop() const {
    platform::ui::Rect rect;
    platform::ui::getClientRect(platform::ui::getDesktopWindow(), rect);
    return rect;
}

// Linux has no window stations: the neutral answers.
bool SystemFacts::interactive() const { return false; }
std::u16string SystemFacts::windowStation() const { return {}; }
std::u16string SystemFacts::desktopName() const { return {}; }

std::optional<std::vector<DisplayDeviceFacts>> SystemFacts::displayDevices() const {
    // The connectors of the kernel's display drivers ("card0-HDMI-A-1").
    const fs::path drm = "/sys/class/drm";
    std::error_code error;
    if (!fs::is_directory(drm, error))
        return std::nullopt;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(drm, error)) {
        const std::string name = entry.path().filename().string();
        // Keeps connectors only: "card0" is the card itself and has no dash, and "renderD128" does
        // not begin with "card".
        if (name.rfind("card", 0) == 0 && name.find('-') != std::string::npos)
            names.push_back(name);
    }
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(names.begin(), names.end());
    std::vector<DisplayDeviceFacts> devices;
    for (const std::string& name : names) {
        DisplayDeviceFacts d;
        d.name = fromUTF8(name);
        d.description = fromUTF8(readFirstLine(drm / name / "device" / "uevent"));
        // The whole word is compared, so "disconnected" does not set the flag.
        if (readFirstLine(drm / name / "status") == "connected")
            d.stateFlags |= 1;
        devices.push_back(d);
    }
    return devices;
}

std::optional<std::vector<platform::ui::Rect>> SystemFacts::monitors() const {
    std::vector<platform::ui::Rect> out;
    platform::ui::enumDisplayMonitors([&](platform::ui::MonitorHandle, const platform::ui::Rect& rect) {
        out.push_back(rect);
        // True asks for the next monitor. Without monitors the result is an empty list, not
        // nullopt.
        return true;
    });
    return out;
}

std::optional<OpenGLInformation> SystemFacts::probeOpenGL(const platform::ui::Rect* region) const {
    OpenGLSetupWindow setup;
    Viewport area;
    // A rectangle whose right edge lies left of its left edge has a negative width; it is raised
    // to 0 first, since the cast would make it a huge unsigned number.
    if (region)
        area = Viewport{region->left, region->top, static_cast<uint32_t>(std::max(region->width(), 0)),
                        static_cast<uint32_t>(std::max(region->height(), 0))};
    // Without a region the probe receives null rather than the untouched viewport.
    if (!setup.probe(region ? &area : nullptr))
        return std::nullopt;
    const OpenGLCapabilities& c = setup.capabilities;
    // The values are matched to the members by position, so this order must follow the declaration
    // of OpenGLInformation; two swapped texts could still compile.
    return OpenGLInformation{c.region.x, c.region.y, c.region.width, c.region.height,    c.extensions,
                             c.renderer, c.vendor,   c.version,      c.wglExtensionsEXT, c.wglExtensionsARB};
}

std::vector<ModuleFacts> SystemFacts::modules() const {
    std::vector<ModuleFacts> out;
    for (const platform::MappedImage& image : platform::listMappedImages()) {
        ModuleFacts m;
        m.base = image.base;
        m.size = image.size;
        m.path = fromUTF8(image.path);
        // An image without a known creation time gets a default DateTime.
        m.created = image.createdSeconds ? DateTime::fromSecondsSince1970(*image.createdSeconds) : DateTime();
        m.builtInBase = image.builtInBase;
        out.push_back(m);
    }
    return out;
}

}  // namespace report

#include "qor/ui/reports/SystemFacts.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/CodePage.h"
#include "base/HostNames.h"
#include "base/system/OperatingSystem.h"
#include "base/system/ProcessorInformation.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/opengl/OpenGLSetupWindow.h"

namespace report {
namespace {

namespace fs = std::filesystem;

std::atomic<const SystemFacts*> installed{nullptr};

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
        const auto dash = part.find('-');
        const int first = std::atoi(part.c_str());
        const int last = dash == std::string::npos ? first : std::atoi(part.c_str() + dash + 1);
        for (int cpu = first; cpu <= last && cpu < 64; ++cpu)
            if (cpu >= 0)
                mask |= uint64_t{1} << cpu;
    }
    return mask;
}

uint64_t maskOfHex(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    if (text.size() > 16)
        text = text.substr(text.size() - 16);
    return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 16);
}

uint32_t sizeOf(const std::string& text) {
    // "32K", "1024K", "8M".
    uint64_t value = std::strtoull(text.c_str(), nullptr, 10);
    if (text.find('K') != std::string::npos)
        value <<= 10;
    if (text.find('M') != std::string::npos)
        value <<= 20;
    return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX));
}

// The base address an ELF executable asks for: its lowest loaded segment; 0
// for a position-independent object (any base is its own).
std::optional<uint64_t> elfPreferredBase(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header;
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header))
        return std::nullopt;
    if (std::string_view(reinterpret_cast<const char*>(header.e_ident), 4) != "\177ELF" ||
        header.e_ident[EI_CLASS] != ELFCLASS64)
        return std::nullopt;
    if (header.e_type != ET_EXEC)
        return uint64_t{0};
    uint64_t lowest = UINT64_MAX;
    for (uint16_t i = 0; i < header.e_phnum && i < 256; ++i) {
        Elf64_Phdr segment;
        in.seekg(static_cast<std::streamoff>(header.e_phoff + uint64_t{i} * header.e_phentsize));
        if (!in.read(reinterpret_cast<char*>(&segment), sizeof segment))
            break;
        if (segment.p_type == PT_LOAD)
            lowest = std::min(lowest, segment.p_vaddr);
    }
    return lowest == UINT64_MAX ? uint64_t{0} : lowest;
}

DateTime creationTime(const std::string& path) {
    struct statx info;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return DateTime();
    // Some file systems answer a birth time of 0: the modification time then.
    const bool born = (info.stx_mask & STATX_BTIME) && info.stx_btime.tv_sec > 0;
    const auto& t = born ? info.stx_btime : info.stx_mtime;
    return DateTime::fromSecondsSince1970(t.tv_sec);
}

}  // namespace

const SystemFacts& systemFacts() {
    static const SystemFacts machine;
    const SystemFacts* facts = installed.load();
    return facts ? *facts : machine;
}

void setSystemFacts(const SystemFacts* facts) { installed.store(facts); }

std::u16string SystemFacts::systemName() const {
    // The distribution's own name for itself.
    std::ifstream in("/etc/os-release");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("PRETTY_NAME=", 0) != 0)
            continue;
        std::string value = line.substr(12);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
            value = value.substr(1, value.size() - 2);
        return fromUTF8(value);
    }
    return getWindowsName();
}

std::u16string SystemFacts::versionText() const {
    // The kernel's release as "major.minor Build patch".
    struct utsname name;
    if (uname(&name) != 0)
        return {};
    unsigned major = 0, minor = 0, patch = 0;
    std::sscanf(name.release, "%u.%u.%u", &major, &minor, &patch);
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
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        std::stringstream fields(line);
        std::string id, parent, device, root, point, options, field;
        fields >> id >> parent >> device >> root >> point >> options;
        while (fields >> field && field != "-") {
        }
        std::string type, source;
        fields >> type >> source;
        if (source.rfind("/dev/", 0) == 0 && source.rfind("/dev/loop", 0) != 0)
            mounts.emplace(point, type);
    }
    std::vector<DriveFacts> drives;
    for (const auto& [point, type] : mounts) {
        struct statvfs info;
        if (statvfs(point.c_str(), &info) != 0)
            continue;
        DriveFacts d;
        d.root = fromUTF8(point);
        d.serialNumber = static_cast<uint32_t>(info.f_fsid);
        d.fileSystem = fromUTF8(type);
        d.totalBytes = uint64_t{info.f_blocks} * info.f_frsize;
        d.freeBytes = uint64_t{info.f_bavail} * info.f_frsize;
        drives.push_back(d);
    }
    return drives;
}

std::u16string SystemFacts::hostName() const { return getHostName(); }
std::u16string SystemFacts::domainName() const { return getDomainName(); }
std::u16string SystemFacts::hostAddress() const { return fromUTF8(getHostAddressText(getLocalHostName())); }
uint16_t SystemFacts::userLanguage() const { return getUserLanguage(); }

int64_t SystemFacts::timeZoneBias() const {
    tzset();
    // Seconds west of UTC in standard time: UTC minus local time, as the report counts it.
    return static_cast<int64_t>(timezone) * 1000000;
}

std::string SystemFacts::vendorId() const { return getProcessorVendor(); }
bool SystemFacts::hasFeature(int32_t feature) const { return supportsProcessorFeature(feature); }
uint32_t SystemFacts::logicalProcessors() const { return getNumberOfProcessors(); }
uint32_t SystemFacts::coresPerPackage() const { return getCoresPerPackage(); }
uint32_t SystemFacts::logicalProcessorsPerPackage() const { return getLogicalProcessorsPerPackage(); }

std::optional<std::vector<LogicalProcessorEntry>> SystemFacts::processorLayout() const {
    const fs::path cpus = "/sys/devices/system/cpu";
    std::error_code error;
    if (!fs::is_directory(cpus, error))
        return std::nullopt;
    std::vector<LogicalProcessorEntry> entries;
    std::set<std::string> cores;
    std::set<std::pair<std::string, std::string>> caches;  // (index, shared processors)
    for (uint32_t cpu = 0; cpu < 64; ++cpu) {
        const fs::path dir = cpus / ("cpu" + std::to_string(cpu));
        if (!fs::is_directory(dir, error))
            continue;
        const std::string siblings = readFirstLine(dir / "topology" / "thread_siblings_list");
        if (!siblings.empty() && cores.insert(siblings).second) {
            LogicalProcessorEntry core;
            core.mask = maskOfList(siblings);
            core.flags = __builtin_popcountll(core.mask) > 1 ? 1 : 0;
            entries.push_back(core);
        }
        for (uint32_t index = 0; index < 16; ++index) {
            const fs::path cache = dir / "cache" / ("index" + std::to_string(index));
            if (!fs::is_directory(cache, error))
                break;
            const std::string shared = readFirstLine(cache / "shared_cpu_list");
            if (!caches.insert({std::to_string(index), shared}).second)
                continue;
            LogicalProcessorEntry e;
            e.relationship = LogicalProcessorEntry::Cache;
            e.mask = maskOfList(shared);
            e.level = static_cast<uint8_t>(std::atoi(readFirstLine(cache / "level").c_str()));
            const std::string ways = readFirstLine(cache / "ways_of_associativity");
            e.associativity =
                ways == "0" ? 255 : static_cast<uint8_t>(std::min(std::atoi(ways.c_str()), 254));
            e.lineSize =
                static_cast<uint16_t>(std::atoi(readFirstLine(cache / "coherency_line_size").c_str()));
            e.size = sizeOf(readFirstLine(cache / "size"));
            const std::string type = readFirstLine(cache / "type");
            e.type = type == "Unified" ? 0 : type == "Instruction" ? 1 : type == "Data" ? 2 : 4;
            entries.push_back(e);
        }
    }
    const fs::path nodes = "/sys/devices/system/node";
    for (uint32_t node = 0; node < 64; ++node) {
        const fs::path dir = nodes / ("node" + std::to_string(node));
        if (!fs::is_directory(dir, error))
            continue;
        LogicalProcessorEntry e;
        e.relationship = LogicalProcessorEntry::NumaNode;
        e.node = node;
        e.mask = maskOfHex(readFirstLine(dir / "cpumap"));
        entries.push_back(e);
    }
    return entries;
}

std::optional<std::vector<NumaNodeFacts>> SystemFacts::numaNodes() const {
    const fs::path nodes = "/sys/devices/system/node";
    std::error_code error;
    if (!fs::is_directory(nodes / "node0", error))
        return std::nullopt;
    std::vector<NumaNodeFacts> out;
    for (uint32_t node = 0; fs::is_directory(nodes / ("node" + std::to_string(node)), error); ++node) {
        const fs::path dir = nodes / ("node" + std::to_string(node));
        NumaNodeFacts facts;
        facts.processorMask = maskOfHex(readFirstLine(dir / "cpumap"));
        std::ifstream meminfo(dir / "meminfo");
        for (std::string line; std::getline(meminfo, line);) {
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
    return 0;
}

uint32_t SystemFacts::virtualMachine() const { return getVirtualMachineType(); }

bool SystemFacts::remoteSession() const { return std::getenv("SSH_CONNECTION") != nullptr; }

std::optional<uint32_t> SystemFacts::sessionId() const {
    const pid_t session = getsid(0);
    if (session < 0)
        return std::nullopt;
    return static_cast<uint32_t>(session);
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
        if (name.rfind("card", 0) == 0 && name.find('-') != std::string::npos)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::vector<DisplayDeviceFacts> devices;
    for (const std::string& name : names) {
        DisplayDeviceFacts d;
        d.name = fromUTF8(name);
        d.description = fromUTF8(readFirstLine(drm / name / "device" / "uevent"));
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
        return true;
    });
    return out;
}

std::optional<OpenGLInformation> SystemFacts::probeOpenGL(const platform::ui::Rect* region) const {
    OpenGLSetupWindow setup;
    Viewport area;
    if (region)
        area = Viewport{region->left, region->top, static_cast<uint32_t>(std::max(region->width(), 0)),
                        static_cast<uint32_t>(std::max(region->height(), 0))};
    if (!setup.probe(region ? &area : nullptr))
        return std::nullopt;
    const OpenGLCapabilities& c = setup.capabilities;
    return OpenGLInformation{c.region.x, c.region.y, c.region.width, c.region.height,    c.extensions,
                             c.renderer, c.vendor,   c.version,      c.wglExtensionsEXT, c.wglExtensionsARB};
}

std::vector<ModuleFacts> SystemFacts::modules() const {
    // The mapped files of the process: a module's base is its lowest mapping, its
    // size the span of its consecutive mappings.
    std::vector<ModuleFacts> out;
    std::ifstream maps("/proc/self/maps");
    std::map<std::string, size_t> seen;
    for (std::string line; std::getline(maps, line);) {
        std::stringstream fields(line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode;
        std::getline(fields >> std::ws, path);
        if (path.empty() || path[0] != '/' || inode == "0")
            continue;
        const auto dash = range.find('-');
        const uint64_t start = std::strtoull(range.c_str(), nullptr, 16);
        const uint64_t end = std::strtoull(range.c_str() + dash + 1, nullptr, 16);
        if (auto found = seen.find(path); found != seen.end()) {
            ModuleFacts& m = out[found->second];
            if (start == m.base + m.size)
                m.size = end - m.base;
            continue;
        }
        const auto preferred = elfPreferredBase(path);
        if (!preferred)
            continue;  // not an executable image
        ModuleFacts m;
        m.base = start;
        m.size = end - start;
        m.path = fromUTF8(path);
        m.created = creationTime(path);
        m.builtInBase = *preferred == 0 ? start : *preferred;
        seen.emplace(path, out.size());
        out.push_back(m);
    }
    std::sort(out.begin(), out.end(),
              [](const ModuleFacts& a, const ModuleFacts& b) { return a.base < b.base; });
    return out;
}

}  // namespace report

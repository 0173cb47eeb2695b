#pragma once
// What the system information report reads of the machine and the process,
// behind one interface: the members answer for this Linux machine, and a test
// replaces them with fakes to check the report's layout.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/system/MemoryInformation.h"
#include "platform/ui/core/Types.h"

namespace report {

// One entry of the logical processor layout: a core, a NUMA node or a cache.
struct LogicalProcessorEntry {
    enum Relationship : uint32_t { Core = 0, NumaNode = 1, Cache = 2 };
    uint64_t mask = 0;
    uint32_t relationship = Core;
    uint8_t flags = 0;  // a core's bit 0: its logical processors share functional units
    uint32_t node = 0;
    uint8_t level = 0;
    uint8_t associativity = 0;  // 255: fully associative
    uint16_t lineSize = 0;
    uint32_t size = 0;
    uint32_t type = 0;  // 0 unified, 1 instruction, 2 data, 3 trace
};

struct NumaNodeFacts {
    uint64_t availableMemory = 0;
    uint64_t processorMask = 0;
};

struct DriveFacts {
    std::u16string root;
    uint32_t serialNumber = 0;
    std::u16string fileSystem;
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;
};

struct DisplayMode {
    uint32_t bitsPerPixel = 0;
    uint32_t frequency = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct DisplayDeviceFacts {
    std::u16string name;
    std::u16string description;
    std::u16string id;
    uint32_t stateFlags = 0;  // 1 attached, 4 primary, 8 pseudo, 16 VGA compatible, 32 removable
    std::optional<DisplayMode> mode;
};

// What an OpenGL probe of a screen region found.
struct OpenGLInformation {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string extensions;
    std::string renderer;
    std::string vendor;
    std::string version;
    std::string rendererSpecificExtensions;
    std::string deviceSpecificExtensions;
};

struct ModuleFacts {
    uint64_t base = 0;
    uint64_t size = 0;
    std::u16string path;
    std::u16string company;
    std::u16string description;
    std::u16string version;
    DateTime created;
    // The base its own header asks for; equal to `base` when it has none.
    uint64_t builtInBase = 0;
};

enum class Bandwidth { Read, Write, Clear, Copy };

class SystemFacts {
public:
    virtual ~SystemFacts() = default;

    // Operating system.
    virtual std::u16string systemName() const;
    virtual std::u16string versionText() const;
    virtual uint64_t servicePack() const;  // major in the upper 32 bits
    virtual bool terminalServer() const;
    virtual bool compatibilityMode() const;
    virtual bool administrator() const;
    virtual bool firewallEnabled() const;
    virtual uint16_t systemLanguage() const;
    virtual bool languageEnabled() const;
    // Memory, drives, network, regional settings.
    virtual MemoryInformation memory() const;
    virtual std::vector<DriveFacts> fixedDrives() const;
    virtual std::u16string hostName() const;
    virtual std::u16string domainName() const;
    virtual std::u16string hostAddress() const;
    virtual uint16_t userLanguage() const;
    // UTC minus local standard time, in microseconds.
    virtual int64_t timeZoneBias() const;
    // Processors.
    virtual std::string vendorId() const;
    virtual bool hasFeature(int32_t feature) const;
    virtual uint32_t logicalProcessors() const;
    virtual uint32_t coresPerPackage() const;
    virtual uint32_t logicalProcessorsPerPackage() const;
    // Empty when the layout cannot be read.
    virtual std::optional<std::vector<LogicalProcessorEntry>> processorLayout() const;
    // Empty when the machine does not say.
    virtual std::optional<std::vector<NumaNodeFacts>> numaNodes() const;
    virtual uint32_t frequency() const;  // Hz, 0 without a time-stamp counter
    virtual uint64_t measureBandwidth(Bandwidth kind, uint64_t size, uint32_t repetitions) const;
    virtual uint32_t virtualMachine() const;  // 1 Virtual PC, 2 VMware, 3 QEMU
    // Display.
    virtual bool remoteSession() const;
    virtual std::optional<uint32_t> sessionId() const;
    virtual platform::ui::Rect desktop() const;
    virtual bool interactive() const;
    virtual std::u16string windowStation() const;
    virtual std::u16string desktopName() const;
    // Empty when devices cannot be listed; the monitors likewise.
    virtual std::optional<std::vector<DisplayDeviceFacts>> displayDevices() const;
    virtual std::optional<std::vector<platform::ui::Rect>> monitors() const;
    // Probes OpenGL over a region (null: the desktop); empty when the probe fails.
    virtual std::optional<OpenGLInformation> probeOpenGL(const platform::ui::Rect* region) const;
    // The modules mapped into the process, by ascending base.
    virtual std::vector<ModuleFacts> modules() const;
};

// The facts the report reads: this machine's unless a test set others.
const SystemFacts& systemFacts();
// Null puts this machine's back.
void setSystemFacts(const SystemFacts* facts);

}  // namespace report

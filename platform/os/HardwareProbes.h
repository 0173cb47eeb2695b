#pragma once
// What the machine tells about its hardware for identification: the disk behind
// a volume (from sysfs), the machine identifier (/etc/machine-id) and the
// network adapters (/sys/class/net). Tests put fixed answers in place with
// setHardwareProbes.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline constexpr uint32_t kMediaRemovable = 11;
inline constexpr uint32_t kMediaFixed = 12;

// A disk's geometry record, laid out as 24 bytes little-endian by its users.
struct DiskGeometry {
    int64_t cylinders = 0;
    uint32_t mediaType = 0;
    uint32_t tracksPerCylinder = 0;
    uint32_t sectorsPerTrack = 0;
    uint32_t bytesPerSector = 0;
};

// A storage device descriptor: bytes holding zero-terminated texts at the given
// offsets (0 when the device gives no such text).
struct StorageDescriptor {
    std::vector<uint8_t> bytes;
    uint32_t vendorIdOffset = 0;
    uint32_t productIdOffset = 0;
    uint32_t productRevisionOffset = 0;
    uint32_t serialNumberOffset = 0;
};

struct NetworkAdapter {
    std::string name;
    uint32_t type = 0;             // 6 Ethernet, 24 loopback, 1 anything else
    std::vector<uint8_t> address;  // at most 8 bytes
    bool physical = false;         // a device stands behind it
};

class HardwareProbes {
public:
    virtual ~HardwareProbes();
    // The device path of the block device holding a folder: "/sys/dev/block/M:m";
    // false when no block device holds it.
    virtual bool getVolumeDevice(const std::string& folder, std::string& devicePath);
    // The whole disk behind a volume's device path.
    virtual bool getDiskGeometry(const std::string& devicePath, DiskGeometry& geometry);
    virtual bool getStorageDescriptor(const std::string& devicePath, StorageDescriptor& descriptor);
    // The text of the machine identifier; false when there is none.
    virtual bool readMachineId(std::string& text);
    virtual std::vector<NetworkAdapter> listNetworkAdapters();
};

// The probes in use: the real ones unless a test set others (null restores them).
HardwareProbes& hardwareProbes();
void setHardwareProbes(HardwareProbes* probes);

}  // namespace platform

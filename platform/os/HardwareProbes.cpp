/*
 * Answers hardware questions from sysfs and /etc/machine-id. getVolumeDevice turns a folder into a
 * device path, which getDiskGeometry and getStorageDescriptor take and resolve through diskFolder
 * to the whole disk. Once the disk is found, a missing attribute becomes a zero or a default
 * instead of a failure. Callers reach the probes through hardwareProbes(), which prefers the
 * instance set by setHardwareProbes.
 */
#include "platform/os/HardwareProbes.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>

#include "platform/os/Mounts.h"
#include "platform/os/SmallFile.h"

namespace platform {

namespace {

// Not owned: nothing here deletes it, so whoever sets probes keeps them alive while they are in
// use.
std::atomic<HardwareProbes*> installed{nullptr};

// Drops the line end that sysfs puts after a value and blanks used as padding. A file of nothing
// else succeeds with an empty text.
bool readText(const std::string& path, std::string& text) {
    if (!readSmallFile(path, text)) {
        return false;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) {
        text.pop_back();
    }
    return true;
}

// Gives 0 for a missing file, text that is no number and overflow alike, so callers must treat 0
// as "not known".
uint64_t readNumber(const std::string& path) {
    std::string text;
    if (!readText(path, text)) {
        return 0;
    }
    try {
        return std::stoull(text);
    } catch (...) {
        return 0;
    }
}

// The sysfs folder of the whole disk behind a device path; a partition gives its parent.
bool diskFolder(const std::string& devicePath, std::filesystem::path& folder) {
    std::error_code error;
    // Follows the sysfs link: /sys/dev/block/8:1 typically ends in a folder like
    // .../block/sda/sda1. The "partition" entry there marks a partition, and its parent sda is the
    // disk.
    std::filesystem::path resolved = std::filesystem::canonical(devicePath, error);
    if (error) {
        return false;
    }
    if (std::filesystem::exists(resolved / "partition", error)) {
        resolved = resolved.parent_path();
    }
    folder = resolved;
    return std::filesystem::exists(folder / "size", error);
}

}  // namespace

HardwareProbes::~HardwareProbes() = default;

// Major number 0 is what the kernel gives file systems without a block device of their own, such
// as tmpfs. The path is filled in before its existence is checked, so only the return value tells
// whether it can be used.
bool HardwareProbes::getVolumeDevice(const std::string& folder, std::string& devicePath) {
    MountInfo mount;
    if (!findMount(folder, mount) || mount.major == 0) {
        return false;
    }
    devicePath = "/sys/dev/block/" + std::to_string(mount.major) + ":" + std::to_string(mount.minor);
    return ::access(devicePath.c_str(), F_OK) == 0;
}

bool HardwareProbes::getDiskGeometry(const std::string& devicePath, DiskGeometry& geometry) {
    std::filesystem::path folder;
    if (!diskFolder(devicePath, folder)) {
        return false;
    }
    uint64_t sectors = readNumber(folder / "size");  // always in 512-byte units
    uint32_t bytesPerSector = static_cast<uint32_t>(readNumber(folder / "queue" / "logical_block_size"));
    // Also keeps the division for the cylinders below from dividing by zero.
    if (bytesPerSector == 0) {
        bytesPerSector = 512;
    }
    geometry.bytesPerSector = bytesPerSector;
    geometry.tracksPerCylinder = 255;
    geometry.sectorsPerTrack = 63;
    // Tracks and sectors are fixed at 255 and 63, and the cylinders are derived to match the size,
    // rounded down. A disk of 1953525168 sectors with 512-byte blocks gives 1953525168 / 16065 =
    // 121601 cylinders, so the product of the fields can fall short of the real size by less than
    // one cylinder.
    geometry.cylinders = static_cast<int64_t>(sectors * 512 / (255ull * 63ull * bytesPerSector));
    geometry.mediaType = readNumber(folder / "removable") != 0 ? kMediaRemovable : kMediaFixed;
    return true;
}

// Only the texts and their offsets are filled in; the 40 leading bytes stay zero. Texts follow in
// the order of the add calls: a vendor "ATA" starts at 40 and takes four bytes with its zero, so
// the next text starts at 44. No text can start at 0, which leaves that offset free to mean
// "absent".
bool HardwareProbes::getStorageDescriptor(const std::string& devicePath, StorageDescriptor& descriptor) {
    std::filesystem::path folder;
    if (!diskFolder(devicePath, folder)) {
        return false;
    }
    descriptor = StorageDescriptor();
    descriptor.bytes.assign(40, 0);  // the fixed part of the record
    // The second path is tried when the first cannot be read, as the attribute's place differs
    // between kinds of disk.
    auto add = [&](const std::filesystem::path& first, const std::filesystem::path& second,
                   uint32_t& offset) {
        std::string text;
        if ((readText(first, text) || readText(second, text)) && !text.empty()) {
            offset = static_cast<uint32_t>(descriptor.bytes.size());
            descriptor.bytes.insert(descriptor.bytes.end(), text.begin(), text.end());
            descriptor.bytes.push_back(0);
        }
    };
    add(folder / "device" / "vendor", folder / "vendor", descriptor.vendorIdOffset);
    add(folder / "device" / "model", folder / "model", descriptor.productIdOffset);
    add(folder / "device" / "rev", folder / "rev", descriptor.productRevisionOffset);
    add(folder / "serial", folder / "device" / "serial", descriptor.serialNumberOffset);
    return true;
}

bool HardwareProbes::readMachineId(std::string& text) { return readText("/etc/machine-id", text); }

std::vector<NetworkAdapter> HardwareProbes::listNetworkAdapters() {
    std::vector<NetworkAdapter> adapters;
    std::error_code error;
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", error)) {
        folders.push_back(entry.path());
    }
    // Directory order is unspecified; sorting gives the same adapters in the same order on each
    // call.
    std::sort(folders.begin(), folders.end());
    for (const std::filesystem::path& folder : folders) {
        NetworkAdapter adapter;
        adapter.name = folder.filename().string();
        uint64_t type = readNumber(folder / "type");
        // The kernel's link types 1 (Ethernet) and 772 (loopback) are translated to the numbers
        // NetworkAdapter uses.
        adapter.type = type == 1 ? 6 : type == 772 ? 24 : 1;
        std::string text;
        if (readText(folder / "address", text)) {
            // "xx:xx:..." pairs of hexadecimal digits
            for (size_t i = 0; i + 2 <= text.size() && adapter.address.size() < 8; i += 3) {
                // Steps of three skip the colons: "00:1a:2b" is read at 0, 3 and 6. Checking both
                // digits first means stoul cannot throw; a bad pair ends the address but keeps the
                // bytes before it, and longer addresses are cut at 8 bytes.
                if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
                    !std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                    break;
                }
                adapter.address.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
            }
        }
        // Virtual interfaces such as loopback and bridges have no "device" entry.
        adapter.physical = std::filesystem::exists(folder / "device", error);
        adapters.push_back(adapter);
    }
    return adapters;
}

HardwareProbes& hardwareProbes() {
    static HardwareProbes real;
    HardwareProbes* probes = installed.load();
    return probes != nullptr ? *probes : real;
}

// Does not wait for callers still using the previous probes, so those must outlive such calls.
void setHardwareProbes(HardwareProbes* probes) { installed.store(probes); }

}  // namespace platform

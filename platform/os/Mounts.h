#pragma once
// Mounted file systems: which mount holds a path, what kind of drive stands
// behind it, and its space (from /proc/self/mountinfo, statvfs and sysfs).

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct MountInfo {
    std::string mountPoint;
    std::string fileSystem;  // "ext4", "overlay", "tmpfs" ...
    std::string source;      // the device ("/dev/sda1") or what stands in its place
    uint32_t major = 0;      // device numbers of the file system
    uint32_t minor = 0;
};

// The entries of a mountinfo text, in their order (later mounts hide earlier ones).
std::vector<MountInfo> parseMountInfo(const std::string& text);

// The process's mount table (/proc/self/mountinfo), in its order.
std::vector<MountInfo> listMounts();

// The mount that holds `path` (or its nearest existing folder above it), links resolved.
bool findMount(const std::string& path, MountInfo& mount);

enum class DriveKind { Unknown, Removable, Fixed, Remote, CdRom, RamDisk };

// Network file systems are remote, memory ones RAM disks, optical ones CD-ROMs;
// a block device that sysfs calls removable is removable; other storage is fixed.
DriveKind classifyMount(const MountInfo& mount);

struct VolumeSpace {
    uint64_t freeBytes = 0;  // available to the caller
    uint64_t totalBytes = 0;
    uint32_t serialNumber = 0;  // low 32 bits of the file-system identifier
    bool readOnly = false;
};

// Space of the file system holding the existing path; 0 or a system error code.
uint32_t getVolumeSpace(const std::string& path, VolumeSpace& space);

}  // namespace platform

/*
 * Finds the mount behind a path and describes its drive and space. The kernel's mount table is
 * parsed into entries, a path is resolved to a real one and matched against their mount points,
 * and the entry found can then be classified by file-system name and, failing that, by sysfs.
 * Space is asked of the system directly by path, without the table. Nothing is cached, so each
 * search sees the current mounts.
 */
#include "platform/os/Mounts.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "platform/os/SmallFile.h"
#include "platform/os/SystemError.h"

namespace platform {

namespace {

// Mount points escape space, tab, newline and backslash as \ooo.
std::string unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // "\040" gives 0*64 + 4*8 + 0 = 32, a space. A first digit of at most 3 keeps the value
        // within a byte, and a backslash without three such digits after it is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                            (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

bool isUnder(const std::string& path, const std::string& mountPoint) {
    if (mountPoint == "/") {
        return true;
    }
    // The match must end at a whole path component: "/data" holds "/data/x" but not "/database".
    // The root is handled above because its own slash is already the separator.
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// The first line of a small file; empty when it cannot be read.
std::string readFirstLine(const std::string& path) {
    std::string text = readSmallFile(path);
    return text.substr(0, text.find('\n'));
}

// The real path of `path`, or of its nearest existing folder above it.
std::string realExistingPath(std::string path) {
    for (;;) {
        char buffer[PATH_MAX];
        if (::realpath(path.c_str(), buffer) != nullptr) {
            return buffer;
        }
        // Each turn drops the last component, so "/a/b/c" is tried as "/a/b", "/a" and then "/". A
        // relative path that runs out of slashes falls back to the current folder, and only when
        // that fails too is the answer empty.
        size_t slash = path.find_last_of('/');
        if (path.empty() || path == "/" || slash == std::string::npos) {
            if (path.empty() || path[0] != '/') {
                path = ".";
                if (::realpath(path.c_str(), buffer) != nullptr) {
                    return buffer;
                }
            }
            return {};
        }
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

}  // namespace

std::vector<MountInfo> parseMountInfo(const std::string& text) {
    std::vector<MountInfo> mounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers, root, mountPoint, field;
        if (!(fields >> id >> parent >> numbers >> root >> mountPoint)) {
            continue;
        }
        // Optional fields end at "-"; then the type and the source.
        while (fields >> field && field != "-") {
        }
        MountInfo mount;
        // A line that ends before its "-" leaves some other word in `field` and is skipped, as is
        // one without a type.
        if (field != "-" || !(fields >> mount.fileSystem)) {
            continue;
        }
        fields >> mount.source;
        // Unescaping waits until the line is split, since a restored space would otherwise break
        // the field in two.
        mount.mountPoint = unescape(mountPoint);
        mount.source = unescape(mount.source);
        size_t colon = numbers.find(':');
        if (colon != std::string::npos) {
            // strtoul stops at the colon, so "8:1" gives major 8 and minor 1.
            mount.major = static_cast<uint32_t>(std::strtoul(numbers.c_str(), nullptr, 10));
            mount.minor = static_cast<uint32_t>(std::strtoul(numbers.c_str() + colon + 1, nullptr, 10));
        }
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

std::vector<MountInfo> listMounts() { return parseMountInfo(readSmallFile("/proc/self/mountinfo")); }

bool findMount(const std::string& path, MountInfo& mount) {
    // Links are resolved first because the comparison is purely textual, and a link may lead into
    // another mount.
    std::string real = realExistingPath(path);
    if (real.empty()) {
        return false;
    }
    bool found = false;
    size_t best = 0;
    for (auto& candidate : listMounts()) {
        // The longest mount point wins; of equal ones the later mount.
        if (isUnder(real, candidate.mountPoint) && (!found || candidate.mountPoint.size() >= best)) {
            // The length is taken before the move, which may leave the candidate's string empty.
            best = candidate.mountPoint.size();
            mount = std::move(candidate);
            found = true;
        }
    }
    return found;
}

DriveKind classifyMount(const MountInfo& mount) {
    static const char* const remote[] = {"nfs",        "nfs4",  "cifs",       "smb3",      "smbfs",
                                         "ncpfs",      "afs",   "ceph",       "glusterfs", "9p",
                                         "fuse.sshfs", "davfs", "fuse.davfs2"};
    static const char* const memory[] = {"tmpfs", "ramfs"};
    static const char* const optical[] = {"iso9660", "udf"};
    static const char* const virtualSystems[] = {
        "proc",    "sysfs",   "devtmpfs",    "devpts",   "cgroup", "cgroup2",   "securityfs",
        "debugfs", "tracefs", "pstore",      "bpf",      "mqueue", "hugetlbfs", "configfs",
        "fusectl", "autofs",  "binfmt_misc", "efivarfs", "nsfs",   "rpc_pipefs"};
    // Names are compared whole, so a FUSE type counts as remote only if it is listed in full;
    // types in none of the lists go on to the device test.
    auto in = [&](const auto& list) {
        return std::find_if(std::begin(list), std::end(list),
                            [&](const char* name) { return mount.fileSystem == name; }) != std::end(list);
    };
    if (in(remote)) {
        return DriveKind::Remote;
    }
    if (in(memory)) {
        return DriveKind::RamDisk;
    }
    if (in(optical)) {
        return DriveKind::CdRom;
    }
    if (in(virtualSystems)) {
        return DriveKind::Unknown;
    }
    // Major number 0 marks a file system without a block device of its own, for which sysfs has no
    // entry here; it counts as fixed.
    if (mount.major != 0) {
        std::string device =
            "/sys/dev/block/" + std::to_string(mount.major) + ":" + std::to_string(mount.minor);
        // A partition keeps the flag on its disk.
        std::string removable = readFirstLine(device + "/removable");
        // The entry under /sys/dev/block is a link into the device tree, where a partition's
        // folder lies inside its disk's, so ".." from there reaches the disk.
        if (removable.empty()) {
            removable = readFirstLine(device + "/../removable");
        }
        if (removable == "1") {
            return DriveKind::Removable;
        }
    }
    return DriveKind::Fixed;
}

uint32_t getVolumeSpace(const std::string& path, VolumeSpace& space) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) {
        return systemErrorForPath(errno, CallKind::OpenFile, path.c_str());
    }
    // f_bavail leaves out blocks reserved for privileged users. Both counts are in units of
    // f_frsize, so 1000 blocks of 4096 bytes are 4096000, and widening first keeps the product
    // from overflowing a narrower type.
    space.freeBytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    space.totalBytes = static_cast<uint64_t>(info.f_blocks) * info.f_frsize;
    space.serialNumber = static_cast<uint32_t>(info.f_fsid);
    space.readOnly = (info.f_flag & ST_RDONLY) != 0;
    return 0;
}

}  // namespace platform

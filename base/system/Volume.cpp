/*
 * Answers questions about the volume behind a path by converting it to a native path and asking
 * the platform layer for its mount or its space figures. Two helpers turn a failed conversion and
 * a failed query into the same false, which the public functions map to 0, false or an empty text.
 */
#include "base/system/Volume.h"

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/NativePath.h"
#include "base/system/Path.h"
#include "platform/os/Mounts.h"

namespace {

bool findMount(const std::u16string& path, platform::MountInfo& mount) {
    NativePath native = toNativePath(path);
    return native.ok() && platform::findMount(native.path, mount);
}

bool getSpace(const std::u16string& path, platform::VolumeSpace& space) {
    NativePath native = toNativePath(path);
    return native.ok() && platform::getVolumeSpace(native.path, space) == 0;
}

// Unknown is neither Fixed nor Removable, so after a failed lookup isFixedDrive() and
// isRemovableDrive() both answer false.
platform::DriveKind driveKind(const std::u16string& path) {
    platform::MountInfo mount;
    if (isUNCPath(path) || !findMount(path, mount)) {
        return platform::DriveKind::Unknown;
    }
    return platform::classifyMount(mount);
}

}  // namespace

// Network and drive texts are settled by their spelling before a mount is looked up: "c:/temp"
// gives "c:/" whether or not anything exists there.
std::u16string getVolumeRoot(const std::u16string& path) {
    if (path.empty() || (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\')) {
        return {};
    }
    if (path.size() >= 2 && path[1] == u':' &&
        ((path[0] >= u'a' && path[0] <= u'z') || (path[0] >= u'A' && path[0] <= u'Z'))) {
        return path.substr(0, 2) + u"/";
    }
    platform::MountInfo mount;
    if (!findMount(path, mount)) {
        return {};
    }
    std::u16string root = fromUTF8(mount.mountPoint);
    // The mount point "/" already ends with the separator and would become "//"; "/home" becomes
    // "/home/".
    return root == u"/" ? root : root + u"/";
}

uint32_t getVolumeSerialNumber(const std::u16string& path) {
    platform::VolumeSpace space;
    return getSpace(path, space) ? space.serialNumber : 0;
}

std::u16string getFileSystemName(const std::u16string& path) {
    platform::MountInfo mount;
    return findMount(path, mount) ? fromUTF8(mount.fileSystem) : std::u16string();
}

bool supportsNamedStreams(const std::u16string&) { return false; }

bool isReadOnlyVolume(const std::u16string& path) {
    platform::VolumeSpace space;
    return getSpace(path, space) && space.readOnly;
}

bool isFixedDrive(const std::u16string& path) { return driveKind(path) == platform::DriveKind::Fixed; }

bool isRemovableDrive(const std::u16string& path) {
    return driveKind(path) == platform::DriveKind::Removable;
}

bool isRemovableMediaDrive(char16_t) { return false; }

// An answer of 0 can mean a full volume as well as a failed query.
uint64_t getFreeDiskSpace(const std::u16string& folder) {
    platform::VolumeSpace space;
    return getSpace(folder, space) ? space.freeBytes : 0;
}

uint64_t getTotalDiskSpace(const std::u16string& folder) {
    platform::VolumeSpace space;
    return getSpace(folder, space) ? space.totalBytes : 0;
}

std::list<StreamInformation> listStreams(const std::u16string&) { throwException(NotSupportedException()); }

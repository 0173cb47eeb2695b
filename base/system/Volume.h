#pragma once
// The volume and the drive behind a path. Volumes are mounted file systems;
// their root is the mount point. Drive texts ("X:") and network texts
// ("\\server") name no volume here: queries on them answer 0, false or empty.

#include <cstdint>
#include <list>
#include <string>

struct StreamInformation {
    bool isDefault = false;
    std::u16string name;
    int64_t size = 0;
};

// The mount point that holds the path, ending with '/'; "X:/" for a drive text
// (letter as written), empty for an empty path and for a network text.
std::u16string getVolumeRoot(const std::u16string& path);
// Low 32 bits of the file-system identifier; 0 on failure.
uint32_t getVolumeSerialNumber(const std::u16string& path);
// "ext4", "overlay", "tmpfs" ...; empty on failure.
std::u16string getFileSystemName(const std::u16string& path);
// No file system here keeps named data streams.
bool supportsNamedStreams(const std::u16string& path);
bool isReadOnlyVolume(const std::u16string& path);
bool isFixedDrive(const std::u16string& path);
bool isRemovableDrive(const std::u16string& path);
// There are no drive letters: false.
bool isRemovableMediaDrive(char16_t letter);
// Bytes free to the caller and total bytes of the volume holding an existing folder; 0 on failure.
uint64_t getFreeDiskSpace(const std::u16string& folder);
uint64_t getTotalDiskSpace(const std::u16string& folder);
// Named data streams do not exist here: always throws NotSupportedException.
std::list<StreamInformation> listStreams(const std::u16string& path);

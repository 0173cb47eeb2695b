/*
 * Checks the answers about volumes against the machine the test runs on: a temporary folder and
 * /proc serve as real mounts, while drive letters and share names stand for paths without one.
 * Disk sizes differ between machines, so such results are compared with each other rather than
 * with fixed numbers. The mount classifier and the mount table parser work on hand-written
 * records, so their results are exact.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/system/Files.h"
#include "base/system/Volume.h"
#include "platform/os/Mounts.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WideText.h"

namespace {


TEST(VolumeTest, Roots) {
    qortest::TempFolder temp;
    std::u16string tempRoot = getVolumeRoot(qortest::wide(temp.path()));
    ASSERT_FALSE(tempRoot.empty());
    EXPECT_EQ(tempRoot.back(), u'/');
    // Neither folder exists, yet the answer is the root of the volume they would lie on.
    EXPECT_EQ(getVolumeRoot(qortest::wide(temp / "not" / "there")), tempRoot);

    // Both kinds of separator are accepted and a root comes back ending in '/', so "\\proc" and
    // "/proc/self/status" both give "/proc/". A share has no root, and a relative path takes that
    // of the current folder.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"", u""},
        {u"d:\\x", u"d:/"},
        {u"C:", u"C:/"},
        {u"\\\\srv\\share", u""},
        {u"/", u"/"},
        {u"/proc/self/status", u"/proc/"},
        {u"\\proc", u"/proc/"},
        {u"relative/path", getVolumeRoot(getCurrentFolder())},
    };
    for (const auto& [path, root] : cases) {
        EXPECT_EQ(getVolumeRoot(path), root) << toUTF8(path);
    }
}

TEST(VolumeTest, SpaceSerialAndFileSystem) {
    qortest::TempFolder temp;
    std::filesystem::create_directory(temp / "sub");
    std::u16string folder = qortest::wide(temp.path());
    uint64_t total = getTotalDiskSpace(folder);
    EXPECT_GT(total, 0u);
    EXPECT_LE(getFreeDiskSpace(folder), total);
    // A folder that is missing has no size, although its root can still be found.
    EXPECT_EQ(getTotalDiskSpace(qortest::wide(temp / "missing")), 0u);
    EXPECT_EQ(getFreeDiskSpace(u"C:\\"), 0u);

    EXPECT_EQ(getVolumeSerialNumber(folder), getVolumeSerialNumber(qortest::wide(temp / "sub")));
    EXPECT_EQ(getVolumeSerialNumber(u"\\\\srv\\share"), 0u);
    EXPECT_FALSE(getFileSystemName(folder).empty());
    EXPECT_EQ(getFileSystemName(u"/proc"), u"proc");
    EXPECT_EQ(getFileSystemName(u"C:\\"), u"");
    EXPECT_FALSE(supportsNamedStreams(folder));
    EXPECT_FALSE(isReadOnlyVolume(folder));
    EXPECT_FALSE(isReadOnlyVolume(u"C:"));
}

TEST(VolumeTest, DriveKinds) {
    EXPECT_FALSE(isFixedDrive(u"\\\\srv\\share\\x"));
    EXPECT_FALSE(isRemovableDrive(u"\\\\srv\\share\\x"));
    EXPECT_FALSE(isFixedDrive(u"/proc"));
    EXPECT_FALSE(isFixedDrive(u"C:\\x"));
    EXPECT_EQ(isFixedDrive(u"relative"), isFixedDrive(getCurrentFolder()));
    EXPECT_FALSE(isRemovableMediaDrive(u'A'));

    using platform::DriveKind;
    struct Case {
        const char* fileSystem;
        uint32_t major;
        DriveKind kind;
    };
    // The name of the file system has to decide where major is 0: overlay then counts as Fixed,
    // but proc as Unknown.
    const Case cases[] = {
        {"nfs4", 0, DriveKind::Remote},    {"cifs", 0, DriveKind::Remote},  {"tmpfs", 0, DriveKind::RamDisk},
        {"iso9660", 11, DriveKind::CdRom}, {"proc", 0, DriveKind::Unknown}, {"overlay", 0, DriveKind::Fixed},
    };
    for (const auto& c : cases) {
        platform::MountInfo mount;
        mount.fileSystem = c.fileSystem;
        mount.major = c.major;
        EXPECT_EQ(platform::classifyMount(mount), c.kind) << c.fileSystem;
    }
}

TEST(VolumeTest, MountInfoLines) {
    // The optional fields before the lone hyphen number one, two and none here, so the parser must
    // look for the hyphen. "\\040" is an octal escape for a space. The malformed third line is
    // dropped without losing the fourth.
    auto mounts = platform::parseMountInfo(
        "29 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 29 0:45 / /media/My\\040Disk rw master:2 unbindable - vfat /dev/sdb1 rw\n"
        "broken line\n"
        "41 29 0:46 / /run rw - tmpfs tmpfs rw\n");
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[0].fileSystem, "ext4");
    EXPECT_EQ(mounts[0].source, "/dev/sda1");
    EXPECT_EQ(mounts[0].major, 8u);
    EXPECT_EQ(mounts[0].minor, 1u);
    EXPECT_EQ(mounts[1].mountPoint, "/media/My Disk");
    EXPECT_EQ(mounts[1].fileSystem, "vfat");
    EXPECT_EQ(mounts[2].fileSystem, "tmpfs");
}

TEST(VolumeTest, NamedStreamsAreNotSupported) { EXPECT_THROW(listStreams(u"/"), NotSupportedException); }

}  // namespace

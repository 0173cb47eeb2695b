#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/os/FileOpen.h"
#include "platform/os/FileSystem.h"
#include "platform/os/HandleTable.h"
#include "testsupport/TestEnvironment.h"

namespace {

TEST(FileSystemTest, ReadOnlyFilesRefuseWritersEvenForRoot) {
    qortest::TempFolder temp;
    std::string path = (temp / "ro.txt").string();
    std::ofstream(path) << "keep";
    ASSERT_EQ(platform::setReadOnlyBit(path, true), 0u);

    platform::NativeHandle handle = nullptr;
    EXPECT_EQ(
        platform::openFile(path, platform::kFileWrite, 0, platform::FileCreation::OpenExisting, 0, handle),
        5u);
    EXPECT_EQ(platform::openFile(path, platform::kFileRead | platform::kFileWrite, 0,
                                 platform::FileCreation::CreateAlways, 0, handle),
              5u);
    EXPECT_EQ(std::filesystem::file_size(path), 4u);
    ASSERT_EQ(platform::openFile(path, platform::kFileRead, platform::kShareRead,
                                 platform::FileCreation::OpenExisting, 0, handle),
              0u);
    platform::closeHandle(handle);
    EXPECT_EQ(platform::deleteFile(path), 5u);
    EXPECT_EQ(platform::moveFile((temp / "none").string(), path, true), 2u);

    ASSERT_EQ(platform::setReadOnlyBit(path, false), 0u);
    EXPECT_EQ(platform::deleteFile(path), 0u);
}

TEST(FileSystemTest, PrivateFolders) {
    qortest::TempFolder temp;
    std::string folder = (temp / "a" / "b").string();
    EXPECT_EQ(platform::preparePrivateFolder(folder), 0u);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((temp / "a").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(platform::preparePrivateFolder("relative"), 3u);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(platform::preparePrivateFolder(folder), 5u);
}

}  // namespace

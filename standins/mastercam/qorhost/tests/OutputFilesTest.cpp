#include "standins/mastercam/qorhost/OutputFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "testsupport/TestEnvironment.h"

namespace {

// A copy passes the file through in blocks: files of several blocks and a
// part, of exactly one, and empty arrive byte for byte.
TEST(QorhostOutputFiles, CopyKeepsEveryByteOfFilesOfAnySize) {
    qortest::TempFolder folder;
    for (const size_t size : {size_t{0}, size_t{1} << 20, (size_t{3} << 20) + 17}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (size_t k = 0; k < size; ++k) {
            bytes[k] = static_cast<char>(k * 131 % 251);
        }
        qortest::writeFile(folder / "from.stl", bytes);
        std::string error;
        ASSERT_TRUE(
            qorhost::copyWholeFile((folder / "from.stl").string(), (folder / "to.stl").string(), error))
            << error;
        EXPECT_EQ(qortest::readFile(folder / "to.stl"), bytes);
    }
}

TEST(QorhostOutputFiles, CopyOfAMissingFileSaysSoAndLeavesTheTargetAsItWas) {
    qortest::TempFolder folder;
    qortest::writeFile(folder / "to.stl", "earlier");
    std::string error;
    const std::string from = (folder / "missing.stl").string();
    EXPECT_FALSE(qorhost::copyWholeFile(from, (folder / "to.stl").string(), error));
    EXPECT_EQ(error, "cannot read " + from);
    EXPECT_EQ(qortest::readFile(folder / "to.stl"), "earlier");
    // A folder is no file to copy either.
    EXPECT_FALSE(qorhost::copyWholeFile(folder.path().string(), (folder / "to.stl").string(), error));
    EXPECT_EQ(qortest::readFile(folder / "to.stl"), "earlier");
}

// A file handed on is the same file under a second name, in place of what
// the target held; the source is left as it is, and no new name is left
// beside the target. A missing source fails as a copy of it does.
TEST(QorhostOutputFiles, AFileHandedOnIsTheSameFileInPlaceOfTheTarget) {
    qortest::TempFolder folder;
    const std::string bytes(100000, 'x');
    qortest::writeFile(folder / "part1.stl", bytes);
    qortest::writeFile(folder / "to.stl", "earlier");
    std::string error;
    ASSERT_TRUE(qorhost::handOnFile((folder / "part1.stl").string(), (folder / "to.stl").string(), error))
        << error;
    EXPECT_EQ(qortest::readFile(folder / "to.stl"), bytes);
    EXPECT_EQ(qortest::readFile(folder / "part1.stl"), bytes);
    struct stat from {
    }, to{};
    ASSERT_EQ(stat((folder / "part1.stl").c_str(), &from), 0);
    ASSERT_EQ(stat((folder / "to.stl").c_str(), &to), 0);
    EXPECT_EQ(from.st_ino, to.st_ino);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".to.stl")) << entry.path();
    }

    const std::string missing = (folder / "missing.stl").string();
    EXPECT_FALSE(qorhost::handOnFile(missing, (folder / "to.stl").string(), error));
    EXPECT_EQ(error, "cannot read " + missing);
    EXPECT_EQ(qortest::readFile(folder / "to.stl"), bytes);
}

}  // namespace

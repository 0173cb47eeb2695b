#include "standins/mastercam/qorhost/OutputFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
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
    EXPECT_EQ(error, "cannot read " + from + ": " + std::strerror(ENOENT));
    EXPECT_EQ(qortest::readFile(folder / "to.stl"), "earlier");
    // A folder is no file to copy either.
    EXPECT_FALSE(qorhost::copyWholeFile(folder.path().string(), (folder / "to.stl").string(), error));
    EXPECT_EQ(qortest::readFile(folder / "to.stl"), "earlier");
}

}  // namespace

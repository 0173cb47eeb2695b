/*
 * Writes files into a temporary folder and checks that readSmallFile gives back exactly their
 * bytes, through both its forms.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/SmallFile.h"
#include "testsupport/TestEnvironment.h"

namespace {

TEST(SmallFileTest, ReadsEveryByteOrFailsEmpty) {
    qortest::TempFolder temp;
    // The length is given because a plain literal would end at the zero byte: 4 + 2 + 1 + 4 = 11.
    const std::string bytes("line\r\n\0tail", 11);
    std::string path = (temp / "whole.bin").string();
    std::ofstream(path, std::ios::binary) << bytes;

    std::string content = "stale";
    EXPECT_TRUE(platform::readSmallFile(path, content));
    EXPECT_EQ(content, bytes);
    EXPECT_EQ(platform::readSmallFile(path), bytes);

    std::ofstream(path, std::ios::binary | std::ios::trunc).flush();
    EXPECT_TRUE(platform::readSmallFile(path, content));
    EXPECT_EQ(content, "");

    // Old text is put back so that the failed read has something to clear.
    content = "stale";
    EXPECT_FALSE(platform::readSmallFile((temp / "missing").string(), content));
    EXPECT_EQ(content, "");
    EXPECT_EQ(platform::readSmallFile((temp / "missing").string()), "");
}

// Entries of /proc report a size of 0 and must still be read to their end.
TEST(SmallFileTest, ReadsProcEntries) {
    EXPECT_NE(platform::readSmallFile("/proc/self/status").find("Pid:"), std::string::npos);
}

}  // namespace

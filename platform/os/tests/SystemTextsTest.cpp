// The texts of /proc and /etc that the system report reads, from their
// strings: the first line of a name wins, values keep what the format allows,
// and a value out of its range is unknown rather than wrapped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/MappedImages.h"
#include "platform/os/MemoryStatus.h"
#include "platform/os/Processor.h"
#include "platform/os/SystemInformation.h"

namespace {

TEST(SystemTextsTest, SettingsByTheirFirstLine) {
    struct Case {
        const char* text;
        const char* value;
    };
    // Quotes go only as a matching pair, one from each end: three double quotes leave one, and a
    // mixed pair stays. The name must fill the line up to the equals sign, so neither a longer
    // prefix nor a longer ending matches.
    const Case cases[] = {
        {"NAME=x\nPRETTY_NAME=\"Debian GNU/Linux 12\"\nPRETTY_NAME=later\n", "Debian GNU/Linux 12"},
        {"PRETTY_NAME='single'", "single"},
        {"PRETTY_NAME=\"unbalanced'", "\"unbalanced'"},
        {"PRETTY_NAME=\"\"\"", "\""},
        {"XPRETTY_NAME=no\nPRETTY_NAMES=no", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::valueOfSetting(c.text, "PRETTY_NAME"), c.value) << c.text;
    }
}

TEST(SystemTextsTest, SizesInKilobytes) {
    uint64_t bytes = 7;
    EXPECT_TRUE(platform::kilobytesIn("MemFree: 1 kB\nMemTotal:   16314788 kB\n", "MemTotal", bytes));
    // The product is 16706342912, more than 32 bits hold, hence the 64-bit operand.
    EXPECT_EQ(bytes, uint64_t{16314788} * 1024);
    // The first line with the name decides: "many" is no number, and the valid 5 kB below it is
    // not tried.
    EXPECT_FALSE(platform::kilobytesIn("MemTotal: many kB\nMemTotal: 5 kB\n", "MemTotal", bytes));
    EXPECT_FALSE(platform::kilobytesIn("MemTotalX: 5 kB\n", "MemTotal", bytes));
    // Both failed calls left the earlier result in place.
    EXPECT_EQ(bytes, uint64_t{16314788} * 1024);
}

TEST(SystemTextsTest, ProcessorRateOnlyWithinItsRange) {
    struct Case {
        const char* text;
        uint32_t megahertz;
    };
    // The fraction is cut, not rounded, so 4294967295.9 still fits into 32 bits while 4294967296
    // is one too many and gives 0. Zero also stands for negative, nan and malformed values.
    const Case cases[] = {
        {"model name\t: x\ncpu MHz\t\t: 2894.561\ncpu MHz\t\t: 1000\n", 2894},
        {"cpu MHz : 4294967295.9", 4294967295u},
        {"cpu MHz : 4294967296", 0},
        {"cpu MHz : 1e300", 0},
        {"cpu MHz : -5", 0},
        {"cpu MHz : nan", 0},
        {"cpu MHz without a colon", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::processorMegahertzIn(c.text), c.megahertz) << c.text;
    }
}

TEST(SystemTextsTest, MappedFilesWithTheirRanges) {
    const std::vector<platform::MappedFileRange> ranges = platform::parseMappedFiles(
        "55d1c8a00000-55d1c8a02000 r--p 00000000 08:01 1183826    /usr/bin/cat\n"
        "55d1c9d4b000-55d1c9d6c000 rw-p 00000000 00:00 0          [heap]\n"
        "7f00-7f10 r--p 00000000 00:00 0 /memfd:gone (deleted)\n"
        "7f3c1a200000-7f3c1a226000 r--p 00000000 08:01 11 /opt/with space/lib.so\n"
        "no range at all\n");
    // Two of the five lines remain. The heap, the deleted memory file and the line without a range
    // are dropped, while a path containing a space is kept whole.
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].start, 0x55d1c8a00000u);
    EXPECT_EQ(ranges[0].end, 0x55d1c8a02000u);
    EXPECT_EQ(ranges[0].path, "/usr/bin/cat");
    EXPECT_EQ(ranges[1].path, "/opt/with space/lib.so");
}

}  // namespace

/*
 * Checks the texts for system error codes and the sorting of Windows versions into generations.
 * Codes go through getErrorName, describeSystemError and getSystemErrorText, and the UTF-16
 * results are compared with fixed strings. The version tests first ask about the running system,
 * then hand made-up records to the two classifiers, so old systems can be judged without running
 * on one.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "base/system/SystemErrorText.h"
#include "base/system/WindowsVersion.h"

namespace {

TEST(SystemErrorTextTest, ErrorNames) {
    const std::pair<uint32_t, const char16_t*> names[] = {
        {2, u"file not found"},
        {3, u"path not found"},
        {5, u"access denied"},
        {6, u"invalid handle"},
        {8, u"not enough memory"},
        {14, u"out of memory"},
        {32, u"sharing violation"},
        {33, u"file locked"},
        {80, u"file exists"},
        {87, u"invalid parameter"},
        {112, u"disk is full"},
        {122, u"insufficient buffer"},
        {126, u"module not found"},
        {127, u"function not found"},
        {131, u"negative seek"},
        {170, u"resource is busy"},
        {183, u"filesystem entry already exists"},
        {214, u"too many modules"},
        {303, u"delete pending"},
        {995, u"operation aborted"},
        {998, u"invalid access to memory"},
        {1001, u"stack overflow"},
        {1004, u"invalid flags"},
        {1157, u"library not found"},
        {1316, u"user exists"},
        {1318, u"group exists"},
    };
    for (const auto& [code, name] : names) {
        ASSERT_TRUE(getErrorName(code).isValid()) << code;
        EXPECT_EQ(*getErrorName(code), name) << code;
        // Every named code has a message too.
        EXPECT_TRUE(getSystemErrorText(code).isValid()) << code;
    }
    // A code with no name must give an invalid result, not an empty string. 10060 is in this list
    // although the next test finds a message for it, so a message does not imply a name.
    for (uint32_t code : {0u, 1u, 4u, 145u, 10060u, 0xffffffffu}) {
        EXPECT_FALSE(getErrorName(code).isValid()) << code;
    }
}

TEST(SystemErrorTextTest, DescriptionsAndMessages) {
    // With a name the text is the name, " - system error " and the code; without one only the last
    // part remains. The largest code must print as unsigned, not as -1.
    EXPECT_EQ(describeSystemError(5), u"access denied - system error 5");
    EXPECT_EQ(describeSystemError(4), u"system error 4");
    EXPECT_EQ(describeSystemError(4294967295u), u"system error 4294967295");

    Validified<std::u16string> text = getSystemErrorText(2);
    ASSERT_TRUE(text.isValid());
    // Asserted first because size() - 2 on a shorter text could wrap round and make substr throw.
    ASSERT_GE(text->size(), 3u);
    EXPECT_EQ(text->substr(text->size() - 2), u"\r\n");
    EXPECT_TRUE(getSystemErrorText(10060).isValid());
    EXPECT_FALSE(getSystemErrorText(0).isValid());
    EXPECT_FALSE(getSystemErrorText(99999).isValid());

    errno = ENOENT;
    EXPECT_EQ(getErrorCodeOf(false), 2u);
    EXPECT_EQ(getErrorCodeOf(true), 0u);
}

TEST(WindowsVersionTest, ThisSystemAnswersTheModernGeneration) {
    EXPECT_EQ(getWindowsVersion(), 8);
    EXPECT_EQ(getReportedWindowsVersion(), 8);
    // The system module exports none of the functions that mark the old levels.
    WindowsFunctionLevels levels = getWindowsFunctionLevels();
    EXPECT_FALSE(levels.server2003 || levels.xpSp1 || levels.xp || levels.windows2000);
}

TEST(WindowsVersionTest, ClassificationTable) {
    struct Case {
        uint32_t platform, major, minor;
        uint8_t productType;
        WindowsFunctionLevels levels;
        int32_t generation, reported;
    };
    const WindowsFunctionLevels none{};
    // The sets are nested: a flag set in one of these constants is set in the constant before it
    // too.
    const WindowsFunctionLevels server2003{true, true, true, true};
    const WindowsFunctionLevels xp{false, true, true, true};
    const WindowsFunctionLevels w2000{false, false, false, true};
    // The last two columns are the generation and the reported generation. Version 5.0 with the xp
    // levels gives 4 and 3: the levels raise only the first, since classifyReportedWindowsVersion
    // never receives them. For 5.1 with server2003, product type 1 gives 5 but type 3 gives 4.
    const Case cases[] = {
        {2, 10, 0, 1, none, 8, 8}, {2, 6, 2, 1, none, 7, 7},       {2, 6, 3, 1, none, 7, 7},
        {2, 6, 0, 1, none, 6, 6},  {2, 5, 0, 1, server2003, 5, 3}, {2, 5, 0, 1, xp, 4, 3},
        {2, 5, 0, 1, none, 3, 3},  {2, 5, 1, 1, server2003, 5, 4}, {2, 5, 1, 3, server2003, 4, 4},
        {2, 5, 2, 1, none, 4, 5},  {2, 5, 2, 3, none, 5, 5},       {2, 4, 0, 1, none, 2, 2},
        {2, 4, 0, 1, w2000, 3, 2}, {2, 4, 0, 1, xp, 4, 2},         {2, 3, 51, 1, none, 0, 0},
        {1, 4, 10, 1, none, 1, 0}, {0, 10, 0, 1, none, 0, 0},
    };
    for (const auto& c : cases) {
        WindowsVersionRecord record;
        record.platformId = c.platform;
        record.majorVersion = c.major;
        record.minorVersion = c.minor;
        record.productType = c.productType;
        EXPECT_EQ(classifyWindowsVersion(record, c.levels), c.generation) << c.major << "." << c.minor;
        EXPECT_EQ(classifyReportedWindowsVersion(record), c.reported) << c.major << "." << c.minor;
    }
}

}  // namespace

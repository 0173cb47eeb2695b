/*
 * Checks the exact bytes a log file receives, along with its rules for opening, appending and
 * sharing. Each case opens a log in a temporary folder, writes through the level methods, closes
 * it and reads the file back as raw bytes. The system clock is replaced by a fixed source, since
 * each line starts with a time stamp and would otherwise differ from run to run.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/LogFile.h"
#include "platform/os/Clock.h"
#include "testsupport/TestEnvironment.h"

namespace {

// 07:04:09 on 5 March 2024, universal time, as a file time.
int64_t fixedClock() {
    // Date values count microseconds and file times count units of 100 ns, hence the factor 10.
    // The time of day is 25449 seconds. The final 7 adds a fraction below one microsecond, which
    // must not show in a stamp.
    return (DateTime::fromDate(5, 3, 2024).getValue() + (7 * 3600 + 4 * 60 + 9) * 1000000LL) * 10 + 7;
}

// The time source is shared by the whole process, so it is taken out again after each test.
class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setSystemTimeSource(fixedClock); }
    void TearDown() override { platform::setSystemTimeSource(nullptr); }

    std::string contents(const std::string& name) {
        // Binary mode keeps the CR LF pairs as written. A file that does not exist reads as an
        // empty string.
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::u16string path(const std::string& name) { return fromUTF8((folder / name).string()); }

    qortest::TempFolder folder;
};

TEST_F(LogFileTest, LinesHaveTheStampTheLevelWordAndCrLf) {
    LogFile log;
    ASSERT_TRUE(log.open(path("qor1.log"), false));
    // An empty text still produces a line: the stamp, its trailing space and the line end.
    log.write(u"");
    log.write(u"plain");
    log.write(std::string_view("narrow \xC3\xA9"));
    log.error(u"x");
    log.warning(u"w");
    log.hint(u"h");
    log.debug(u"d");
    log.debug(std::string_view("nd"));
    // The narrow warning has a form of its own: no date, a two-digit hour and a lower-case word
    // followed by a colon.
    log.warning(std::string_view("x"));
    log.close();
    EXPECT_EQ(contents("qor1.log"),
              "5-3-2024 7:04:09 \r\n"
              "5-3-2024 7:04:09 plain\r\n"
              "5-3-2024 7:04:09 narrow \xC3\xA9\r\n"
              "5-3-2024 7:04:09 ERROR x\r\n"
              "5-3-2024 7:04:09 WARNING w\r\n"
              "5-3-2024 7:04:09 HINT h\r\n"
              "5-3-2024 7:04:09 DEBUG d\r\n"
              "5-3-2024 7:04:09 DEBUG nd\r\n"
              "07:04:09 warning: x\r\n");
}

TEST_F(LogFileTest, WideTextGoesThroughTheNarrowCodePage) {
    LogFile log;
    ASSERT_TRUE(log.open(path("text.log"), false));
    // Everything has a place in UTF-8 except a lone surrogate, which is
    // written as '_'.
    log.write(u"\u00e9\u20ac\U0001F600 \xD800!");
    log.close();
    // The accented letter takes two bytes, the euro sign three and the emoji, a valid surrogate
    // pair, four.
    EXPECT_EQ(contents("text.log"), "5-3-2024 7:04:09 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 _!\r\n");
}

TEST_F(LogFileTest, AppendKeepsTheOldContentAndANewLogEmptiesTheFile) {
    {
        // The inner scope closes this stream before the log opens the same file.
        std::ofstream out(folder / "a.log", std::ios::binary);
        out << "old line\r\n";
    }
    LogFile log;
    ASSERT_TRUE(log.open(path("a.log"), true));
    log.error(u"x");
    log.close();
    EXPECT_EQ(contents("a.log"), "old line\r\n5-3-2024 7:04:09 ERROR x\r\n");

    // A closed log object can be opened again.
    ASSERT_TRUE(log.open(path("a.log"), false));
    log.hint(u"fresh");
    log.close();
    EXPECT_EQ(contents("a.log"), "5-3-2024 7:04:09 HINT fresh\r\n");
}

TEST_F(LogFileTest, ASecondOpenFailsAndTheFirstFileStaysTheTarget) {
    LogFile log;
    ASSERT_TRUE(log.open(path("first.log"), false));
    EXPECT_FALSE(log.open(path("second.log"), false));
    EXPECT_FALSE(log.open(path("second.log"), true));
    log.write(u"one");
    log.close();
    EXPECT_EQ(contents("first.log"), "5-3-2024 7:04:09 one\r\n");
    // The refusal comes before the disk is touched, so not even an empty second file appears.
    EXPECT_FALSE(std::filesystem::exists(folder / "second.log"));
}

TEST_F(LogFileTest, SharingFollowsTheAppendFlag) {
    // An appending log admits no other opener; a new log lets others in.
    LogFile appending, other;
    ASSERT_TRUE(appending.open(path("shared.log"), true));
    EXPECT_FALSE(other.open(path("shared.log"), false));
    EXPECT_FALSE(other.open(path("shared.log"), true));
    appending.close();

    LogFile fresh;
    ASSERT_TRUE(fresh.open(path("shared.log"), false));
    EXPECT_TRUE(other.open(path("shared.log"), false));
    // Appending needs the file to itself, so it fails while the two logs above hold it open.
    EXPECT_FALSE(LogFile().open(path("shared.log"), true));
}

TEST_F(LogFileTest, WritersDoNothingWithoutAnOpenFileAndAFailedOpenLeavesItEmpty) {
    LogFile log;
    EXPECT_FALSE(log.open(path("missing/folder.log"), false));
    EXPECT_FALSE(log.isOpen());
    log.write(u"a");
    log.write(std::string_view("a"));
    log.error(u"a");
    log.warning(std::string_view("a"));
    log.close();
    // A failed open leaves the object usable for the next one.
    EXPECT_TRUE(log.open(path("later.log"), false));
}

// The stamp and the word take 18 bytes and the line end 2, leaving 4076 for the text. A longer
// line is dropped whole, not cut.
TEST_F(LogFileTest, ANarrowWarningAboveTheFormatLimitIsDropped) {
    LogFile log;
    ASSERT_TRUE(log.open(path("long.log"), false));
    log.warning(std::string(4096 - 19, 'a'));  // one byte too many with stamp and line end
    log.warning(std::string(4096 - 20, 'b'));  // exactly 4096 bytes
    log.close();
    EXPECT_EQ(contents("long.log"), "07:04:09 warning: " + std::string(4096 - 20, 'b') + "\r\n");
}

// Minutes and seconds keep two digits, as in 23:59:05. The source set here replaces the one from
// the fixture, and the teardown removes it.
TEST_F(LogFileTest, TheStampHasNoLeadingZerosInDayMonthAndHour) {
    platform::setSystemTimeSource([]() -> int64_t {
        return (DateTime::fromDate(31, 12, 1999).getValue() + (23 * 3600 + 59 * 60 + 5) * 1000000LL) * 10;
    });
    LogFile log;
    ASSERT_TRUE(log.open(path("late.log"), false));
    log.write(u"y");
    log.warning(std::string_view("z"));
    log.close();
    EXPECT_EQ(contents("late.log"), "31-12-1999 23:59:05 y\r\n23:59:05 warning: z\r\n");
}

}  // namespace

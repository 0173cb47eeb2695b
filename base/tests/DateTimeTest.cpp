/*
 * Checks that a DateTime is a count of microseconds from 1 January 1601, and that calendar fields,
 * texts, clock readings and local times follow from that count. Most cases share one fixed
 * instant, a Tuesday afternoon in March 2024, so that the expected texts can be written out. The
 * clock, the TZ variable and the current locale are state of the whole process. Tests that change
 * them put them back before they end, since later tests read the same state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "base/DateTime.h"
#include "base/IntervalTimer.h"
#include "base/locale/Locale.h"
#include "platform/os/Clock.h"

namespace {

// Sets TZ for the length of a test and puts the old value back.
class ScopedTimeZone {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer hold afterwards. tzset makes the C library take up the new zone.
    explicit ScopedTimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) {
            old_ = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // A variable that was not set is removed again instead of being set to an empty text, which
    // the C library would treat as a setting of its own.
    ~ScopedTimeZone() {
        if (had_) {
            ::setenv("TZ", old_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    // Tells a TZ that was not set from one that was set to an empty text; old_ is empty in both
    // cases.
    bool had_ = false;
    std::string old_;
};

// Pins the system clock for the length of a test.
class ScopedClock {
public:
    // The source is a plain function pointer that returns 100-nanosecond ticks, so it cannot carry
    // state. The destructor hands in nullptr and not an earlier source, so two of these objects
    // must not be nested.
    explicit ScopedClock(int64_t (*source)()) { platform::setSystemTimeSource(source); }
    ~ScopedClock() { platform::setSystemTimeSource(nullptr); }
};

// A DateTime counts in microseconds; file times count ten ticks for each of them.
constexpr int64_t kSecond = 1000000;
constexpr int64_t kHour = 3600 * kSecond;

// 2024-03-05 13:07:09 UTC.
DateTime tuesdayAfternoon() { return DateTime::fromDate(5, 3, 2024) + 13 * kHour + (7 * 60 + 9) * kSecond; }

TEST(DateTime, CalendarDates) {
    EXPECT_EQ(DateTime::fromDate(1, 1, 1601), 0);
    // 399 years with 96 leap days are 145731 days, or 12591158400 seconds.
    EXPECT_EQ(DateTime::fromDate(1, 1, 2000), 12591158400000000LL);
    EXPECT_EQ(DateTime::fromDate(1, 1, 1970), platform::kFileTimeUnixEpoch / 10);
    // 2024 is a leap year, so the day after 28 February is the 29th and one more day leads to 1
    // March.
    EXPECT_EQ(DateTime::fromDate(29, 2, 2024) + 24 * kHour, DateTime::fromDate(1, 3, 2024));

    // 30827 is the last year accepted; the list of rejected dates below holds 30828.
    DateTime date = DateTime::fromDate(31, 12, 30827);
    EXPECT_EQ(date.getYear(), 30827u);
    EXPECT_EQ(date.getMonth(), 12u);
    EXPECT_EQ(date.getDay(), 31u);
    DateTime leap = DateTime::fromDate(29, 2, 2000);
    EXPECT_EQ(leap.getDay(), 29u);
    EXPECT_EQ(leap.getMonth(), 2u);

    // Dates the system rejects give 0.
    for (auto [d, m, y] :
         {std::tuple{29u, 2u, 2023u}, {1u, 1u, 1600u}, {1u, 13u, 2000u}, {0u, 1u, 2000u}, {1u, 1u, 30828u}}) {
        // The rows hold a 29 February in a common year, a year before 1601, a thirteenth month, a
        // day 0 and a year past the last one. The answer 0 is also the value of 1 January 1601, so
        // a caller cannot tell the two apart by the result.
        EXPECT_EQ(DateTime::fromDate(d, m, y), 0) << d << "-" << m << "-" << y;
    }
    // A negative count lies before 1601 and has no calendar fields, so the getters answer 0.
    EXPECT_EQ(DateTime(-1).getYear(), 0u);
    EXPECT_EQ(DateTime(-1).getSecond(), 0u);

    DateTime afternoon = tuesdayAfternoon();
    EXPECT_EQ(afternoon.getHour(), 13u);
    EXPECT_EQ(afternoon.getMinute(), 7u);
    EXPECT_EQ(afternoon.getSecond(), 9u);
    // One microsecond before midnight is 23:59:59.999999. The fields are cut and not rounded, so
    // the day does not roll over.
    DateTime lastMicrosecond(DateTime::fromDate(6, 3, 2024) - 1);
    EXPECT_EQ(lastMicrosecond.getHour(), 23u);
    EXPECT_EQ(lastMicrosecond.getMinute(), 59u);
    EXPECT_EQ(lastMicrosecond.getSecond(), 59u);

    // -15 / 10 is cut towards zero and gives -1, where rounding down would give -2.
    EXPECT_EQ(DateTime::fromFileTime(-15), -1);  // a signed division
    EXPECT_EQ(DateTime(7).toFileTime(), 70);
}

TEST(DateTime, HostSecondsSince1970) {
    // 11644473600 seconds lie between 1601 and 1970; times a million they give the expected value.
    EXPECT_EQ(DateTime::fromSecondsSince1970(0), 11644473600000000LL);
    EXPECT_EQ(DateTime::fromSecondsSince1970(946684800), DateTime::fromDate(1, 1, 2000));
    EXPECT_EQ(DateTime::fromSecondsSince1970(-11644473600LL), 0);
    // INT64_MAX seconds times a million does not fit in 64 bits, so the result stays at the end of
    // the range instead of wrapping round.
    EXPECT_EQ(DateTime::fromSecondsSince1970(INT64_MAX), INT64_MAX);  // saturates
    EXPECT_EQ(DateTime::fromSecondsSince1970(INT64_MIN), INT64_MIN);
    // Nanoseconds are cut towards zero, also before 1970.
    EXPECT_EQ(DateTime::fromNanosecondsSince1970(1999), DateTime::kUnixEpoch + 1);
    EXPECT_EQ(DateTime::fromNanosecondsSince1970(-1999), DateTime::kUnixEpoch - 1);
}

TEST(DateTime, FixedTexts) {
    EXPECT_EQ(toDateText(DateTime::fromDate(5, 3, 2024)), u"5-3-2024");
    EXPECT_EQ(toDateText(DateTime::fromDate(1, 1, 1601)), u"1-1-1601");

    struct Case {
        int64_t microseconds;
        const char16_t* text;
    };
    // Hours are not carried into days: 90061 seconds are 25 hours, 1 minute and 1 second.
    // Fractions of a second are dropped, so 3599999999 microseconds still read 0:59:59 and not
    // 1:00:00.
    for (const Case& c :
         {Case{0, u"0:00:00"}, Case{90061000000LL, u"25:01:01"}, Case{3599999999LL, u"0:59:59"},
          Case{59999999, u"0:00:59"}, Case{360000 * kHour, u"360000:00:00"}}) {
        EXPECT_EQ(toDurationText(c.microseconds), c.text) << c.microseconds;
    }
}

// kHour is in microseconds, hence the factor 10 to subtract six hours from a count of ticks.
int64_t pinnedFileTime() { return tuesdayAfternoon().toFileTime() - 6 * kHour * 10; }  // 07:07:09 UTC

TEST(DateTime, ClockReadingsAndLocalTexts) {
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(pinnedFileTime);
    EXPECT_EQ(DateTime::now(), pinnedFileTime() / 10);
    EXPECT_EQ(localDateText(), u"5-3-2024");
    // Berlin is one hour ahead of UTC on 5 March, before summer time starts, so 07:07:09 reads
    // 8:07:09. The hour has no leading zero.
    EXPECT_EQ(localTimeText(), u"8:07:09");

    // 0x100000009 is 4294967305, and a tenth of it is 429496730. By halves, the upper one gives
    // 4294967296 / 10 = 429496729 and the lower one 9 / 10 = 0, so the sum is 429496729. The
    // destructor of the clock object above also clears this source.
    platform::setSystemTimeSource([]() -> int64_t { return 0x100000009LL; });
    // Each half divided on its own: one below the whole division.
    EXPECT_EQ(currentTimeMicroseconds(), 0x100000009LL / 10 - 1);
}

TEST(DateTime, LocalTimeFollowsDaylightSavingPerInstant) {
    DateTime winter = DateTime::fromDate(15, 1, 2024) + 12 * kHour;
    DateTime summer = DateTime::fromDate(15, 7, 2024) + 12 * kHour;
    // The bias leads from local time to UTC, so its sign is opposite to the offsets: New York has
    // a bias of +5 hours and a winter offset of -5. It is the standard-time value, whatever the
    // season in which the test runs, while the offsets depend on the instant converted.
    struct Case {
        const char* zone;
        int64_t bias;
        int64_t winterOffset;
        int64_t summerOffset;
    };
    const Case cases[] = {
        {"Europe/Berlin", -kHour, kHour, 2 * kHour},
        {"America/New_York", 5 * kHour, -5 * kHour, -4 * kHour},
        {"Asia/Tokyo", -9 * kHour, 9 * kHour, 9 * kHour},
        {"UTC", 0, 0, 0},
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(getTimeZoneBias(), c.bias) << c.zone;
        EXPECT_EQ(winter.toLocal() - winter, c.winterOffset) << c.zone;
        EXPECT_EQ(summer.toLocal() - summer, c.summerOffset) << c.zone;
        EXPECT_EQ(toLocalMicroseconds(summer), summer.toLocal()) << c.zone;
    }
}

TEST(DateTime, LocaleTextsOfTheDefaultLanguage) {
    DateTime value = tuesdayAfternoon();
    EXPECT_EQ(value.toLongDateText(), u"Tuesday, March 5, 2024");
    EXPECT_EQ(value.toShortTimeText(), u"1:07 PM");
    EXPECT_EQ(value.toTimeText(), u"1:07:09 PM");
    EXPECT_EQ(value.toShortText(), u"3/5/2024 1:07 PM");
    EXPECT_EQ(value.toLongText(), u"Tuesday, March 5, 2024 1:07:09 PM");
    // No time-zone conversion: the fields are shown as they stand.
    ScopedTimeZone zone("Asia/Tokyo");
    EXPECT_EQ(value.toTimeText(), u"1:07:09 PM");
    // A value before 1601 has no date to show and gives an empty text.
    EXPECT_EQ(DateTime(-5).toLongDateText(), u"");
}

TEST(DateTime, LocaleTextsFollowTheCurrentLocale) {
    Locale* previous = getCurrentLocale();
    Locale german(u"Deutsch");
    german.setCountry(u"de");
    // The locale object lives on this test's stack, so the previous one must be current again
    // before the test returns. The texts are collected first and compared after that.
    setCurrentLocale(&german);
    DateTime value = tuesdayAfternoon();
    std::u16string longDate = value.toLongDateText();
    std::u16string shortText = value.toShortText();
    std::u16string time = value.toTimeText();
    setCurrentLocale(previous);
    EXPECT_EQ(longDate, u"Dienstag, 5. M\u00e4rz 2024");
    EXPECT_EQ(shortText, u"05.03.2024 13:07");
    EXPECT_EQ(time, u"13:07:09");
}

TEST(DateTime, PerformanceCounterArithmetic) {
    // 25000000 counts at 10000000 per second are 2.5 seconds.
    EXPECT_EQ(qpcToMicroseconds(25000000, 10000000), 2500000);
    // The largest count whose product with 1000000 still fits in a signed 64-bit integer; one more
    // takes the other branch.
    EXPECT_EQ(qpcToMicroseconds(9223372036854LL, 1000000), 9223372036854LL);
    // Above the exact range the double branch runs and does not overflow.
    EXPECT_EQ(qpcToMicroseconds(9223372036855LL, 10000000), 922337203685LL);
    EXPECT_EQ(qpcToMicroseconds(92233720368550LL, 1000), 92233720368550000LL);
    // Doubles of this size lie 128 apart, so the comparison needs a tolerance.
    EXPECT_NEAR(static_cast<double>(qpcToMicroseconds(INT64_MAX, 10000000)), 9.223372036854776e17, 1e3);
    // A frequency of 0 counts as 1 instead of leading to a division by zero.
    EXPECT_EQ(qpcToMicroseconds(5, 0), 5000000);
    EXPECT_EQ(performanceFrequency, 10000000);
    int64_t first = getQPCMicroseconds();
    EXPECT_GE(getQPCMicroseconds(), first);
}

TEST(IntervalTimer, DueOncePerInterval) {
    IntervalTimer timer;
    // The interval is long enough that the second call cannot become due through slow execution.
    timer.interval = 1000 * kSecond;
    int64_t before = currentTimeMicroseconds();
    EXPECT_TRUE(timer.isDue());
    // A call that finds the timer due also moves dueTime on by the interval from the current time.
    // The clock was read before the call, so this is a lower bound.
    EXPECT_GE(timer.dueTime, before + timer.interval);
    EXPECT_FALSE(timer.isDue());
    timer.dueTime = before - 1;
    EXPECT_TRUE(timer.isDue());
}

}  // namespace

#pragma once
// Points in time as signed 64-bit microseconds since 1601-01-01 00:00. A value
// read from the clock is universal time; toLocal gives the same count for the
// local wall clock, and the text forms show whichever clock the value is in.
// Durations are signed 64-bit microseconds too.

#include <cstdint>
#include <string>

#include "platform/os/Clock.h"

class DateTime {
public:
    // Microseconds from 1601-01-01 to 1970-01-01.
    static constexpr int64_t kUnixEpoch = platform::kFileTimeUnixEpoch / 10;

    constexpr DateTime(int64_t microseconds = 0) : value_(microseconds) {}
    constexpr operator int64_t() const { return value_; }
    constexpr int64_t getValue() const { return value_; }

    // The system clock (universal time).
    static DateTime now();
    // 00:00:00 of a calendar date (fields taken as 16-bit numbers); 0 for a date
    // outside 1601-01-01 to 30827-12-31 or one that does not exist.
    static DateTime fromDate(uint32_t day, uint32_t month, uint32_t year);
    // File times count 100-nanosecond units.
    static DateTime fromFileTime(int64_t fileTime) { return DateTime(fileTime / 10); }
    int64_t toFileTime() const { return value_ * 10; }
    // A host time stamp in seconds since 1970-01-01 00:00 UTC: seconds x 1,000,000
    // + 11,644,473,600,000,000. Counts beyond the 64-bit range saturate.
    static DateTime fromSecondsSince1970(int64_t seconds);
    // A system time stamp in nanoseconds since 1970-01-01 00:00 UTC, cut
    // towards zero to whole microseconds.
    static DateTime fromNanosecondsSince1970(int64_t nanoseconds) {
        return DateTime(nanoseconds / 1000 + kUnixEpoch);
    }

    // Calendar fields; 0 for a value before 1601 or beyond the file-time range.
    uint32_t getYear() const;
    uint32_t getMonth() const;
    uint32_t getDay() const;
    uint32_t getHour() const;
    uint32_t getMinute() const;
    uint32_t getSecond() const;

    // Universal to local time, by the time-zone rules in force at that instant.
    DateTime toLocal() const;

    // Texts in the formats of the current locale's language (1033 before a
    // locale exists); empty when the language is unknown.
    std::u16string toLongDateText() const;
    std::u16string toShortTimeText() const;
    std::u16string toTimeText() const;
    // Short date, a blank, short time.
    std::u16string toShortText() const;
    // Long date, a blank, time with seconds.
    std::u16string toLongText() const;

private:
    int64_t value_;
};

// The clock as a plain number, from the two 32-bit halves of the file time,
// each divided by 10 (it may read 1 microsecond below DateTime::now).
int64_t currentTimeMicroseconds();
int64_t toLocalMicroseconds(int64_t microseconds);

// The local zone's standard bias (universal minus local time) in microseconds,
// whether or not the zone keeps daylight-saving time; 0 when it cannot be read.
int64_t getTimeZoneBias();

// Counts per second of the performance counter.
extern int64_t performanceFrequency;
// A fresh performance-counter reading in microseconds; only differences mean anything.
int64_t getQPCMicroseconds();
// reading * 1,000,000 / frequency, in 64-bit integers while that cannot
// overflow, else in double precision truncated toward zero.
int64_t qpcToMicroseconds(int64_t reading, int64_t frequency);

// "day-month-year", e.g. "5-3-2024", of the value's fields as they stand.
std::u16string toDateText(DateTime value);
// Today's local date as toDateText writes it, and the local time "7:04:09".
std::u16string localDateText();
std::u16string localTimeText();
// "hours:minutes:seconds" with hours not limited to 24, e.g. "25:01:01".
std::u16string toDurationText(int64_t microseconds);

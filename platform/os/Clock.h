#pragma once
// The system clock, the performance counter and the local time zone.

#include <cstdint>

namespace platform {

// 100-nanosecond units from 1601-01-01 to 1970-01-01.
inline constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;

// Universal time as a file time: 100-nanosecond units since 1601-01-01.
int64_t systemTimeAsFileTime();

// The monotonic performance counter and its frequency (counts per second).
inline constexpr int64_t kPerformanceFrequency = 10000000;
int64_t performanceCounter();

// Tests pin the clocks with these; null gives the real clocks back.
void setSystemTimeSource(int64_t (*fileTimeNow)());
void setPerformanceCounterSource(int64_t (*counterNow)());

// The offset of local wall-clock time from universal time, in seconds (east
// positive), at the given instant (seconds since 1970), by the time-zone rules
// in force then. False when the instant is out of range.
bool localOffsetAt(int64_t unixSeconds, int64_t& offsetSeconds);

// The standard (not daylight-saving) offset of the local zone from universal
// time in seconds, east positive. False when the zone cannot be read.
bool standardOffset(int64_t& offsetSeconds);

}  // namespace platform

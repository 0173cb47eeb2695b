/*
 * Reads the wall clock and the monotonic clock in 100-nanosecond units, each through a source
 * function that can be replaced at run time, and finds local zone offsets with localtime_r.
 * standardOffset searches around the real clock's time, whatever source is set.
 */
#include "platform/os/Clock.h"

#include <time.h>

#include <atomic>
#include <limits>

namespace platform {

namespace {

std::atomic<int64_t (*)()> systemTimeSource{nullptr};
std::atomic<int64_t (*)()> counterSource{nullptr};

bool localTime(int64_t unixSeconds, struct tm& fields) {
    // Guards the cast below where time_t is narrower than 64 bits.
    if (unixSeconds < std::numeric_limits<time_t>::min() ||
        unixSeconds > std::numeric_limits<time_t>::max()) {
        return false;
    }
    time_t instant = static_cast<time_t>(unixSeconds);
    return ::localtime_r(&instant, &fields) != nullptr;
}

}  // namespace

int64_t systemTimeAsFileTime() {
    // Loaded once into a local, so a source reset to null by another thread cannot turn into a
    // null call after the test.
    if (auto source = systemTimeSource.load(std::memory_order_acquire)) {
        return source();
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // One second and 500 ns after 1970 gives 10000000 + 5 + kFileTimeUnixEpoch; remainders under
    // 100 ns are dropped.
    return static_cast<int64_t>(now.tv_sec) * 10000000 + now.tv_nsec / 100 + kFileTimeUnixEpoch;
}

int64_t performanceCounter() {
    if (auto source = counterSource.load(std::memory_order_acquire)) {
        return source();
    }
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The scale must match kPerformanceFrequency: 1.5 s gives 15000000 counts.
    return static_cast<int64_t>(now.tv_sec) * 10000000 + now.tv_nsec / 100;
}

void setSystemTimeSource(int64_t (*fileTimeNow)()) {
    systemTimeSource.store(fileTimeNow, std::memory_order_release);
}

void setPerformanceCounterSource(int64_t (*counterNow)()) {
    counterSource.store(counterNow, std::memory_order_release);
}

bool localOffsetAt(int64_t unixSeconds, int64_t& offsetSeconds) {
    // Reads TZ again when it changed since the last call.
    ::tzset();
    struct tm fields {};
    if (!localTime(unixSeconds, fields)) {
        return false;
    }
    offsetSeconds = fields.tm_gmtoff;
    return true;
}

bool standardOffset(int64_t& offsetSeconds) {
    ::tzset();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The offset of an instant outside daylight saving time: now, or one of the
    // months around it.
    constexpr int64_t kMonth = 30LL * 24 * 3600;
    for (int step = 0; step <= 12; ++step) {
        // Steps 0, 1, 2, 3, 4 try 0, -1, +1, -2, +2 months, so the nearest instants come first, up
        // to six months either way.
        int64_t instant =
            static_cast<int64_t>(now.tv_sec) + (step % 2 == 0 ? 1 : -1) * ((step + 1) / 2) * kMonth;
        struct tm fields {};
        // A negative tm_isdst (not known) is passed over as well.
        if (localTime(instant, fields) && fields.tm_isdst == 0) {
            offsetSeconds = fields.tm_gmtoff;
            return true;
        }
    }
    return false;
}

}  // namespace platform

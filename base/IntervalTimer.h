#pragma once
// Throttles periodic work: isDue answers true at most once per interval.

#include <cstdint>

class IntervalTimer {
public:
    // Universal time in microseconds since 1601; 0 makes the first isDue true.
    int64_t dueTime = 0;
    // Microseconds; the owner may change it between calls.
    int64_t interval = 0;

    // False while the clock has not passed the due time; else moves the due
    // time to now + interval and answers true.
    bool isDue();
};

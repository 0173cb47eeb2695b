/*
 * Compares the clock with dueTime and restarts the interval from now, so missed periods are not
 * made up.
 */
#include "base/IntervalTimer.h"

#include "base/DateTime.h"

bool IntervalTimer::isDue() {
    int64_t now = currentTimeMicroseconds();
    if (now <= dueTime) {
        return false;
    }
    dueTime = now + interval;
    return true;
}

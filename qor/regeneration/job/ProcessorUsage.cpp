/*
 * Turns running totals of processor time into a usage figure: start() sets the baseline, and each
 * sample() that comes late enough divides the growth since the last accepted reading by the time
 * the processors offered.
 */
#include "qor/regeneration/job/ProcessorUsage.h"

#include <algorithm>
#include <chrono>

void ProcessorUsage::start(int64_t clock, int64_t processing) {
    lastClock_ = clock;
    previousProcessing_ = processing;
    lastProcessing_ = processing;
    usage_ = 0;
}

double ProcessorUsage::sample(int64_t clock, int64_t processing) {
    const int64_t elapsed = clock - lastClock_;
    if (elapsed < kSampleInterval) {
        return usage_;
    }
    lastClock_ = clock;
    previousProcessing_ = lastProcessing_;
    lastProcessing_ = processing;
    const double used = static_cast<double>(lastProcessing_ - previousProcessing_);
    // A processor count of 0 is taken as 1 to keep the divisor above zero. With 4 processors,
    // 2000000 elapsed and 4000000 used, the usage is 0.5.
    const double available =
        static_cast<double>(std::max<uint32_t>(processors_, 1)) * static_cast<double>(elapsed);
    usage_ = std::clamp(used / available, 0.0, 1.0);
    return usage_;
}

double ProcessorUsage::sample(int64_t processing) { return sample(now(), processing); }

int64_t ProcessorUsage::now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#pragma once
// How busy the process keeps the processors while a regeneration runs: the
// processor time it used between two samples over the time that passed on the
// monotonic clock times the processor count, from 0 to 1. Samples closer than
// two seconds keep the last usage, so a display refreshed every second shows
// a steady figure.

#include <cstdint>

class ProcessorUsage {
public:
    static constexpr int64_t kSampleInterval = 2000000;  // microseconds

    explicit ProcessorUsage(uint32_t processors) : processors_(processors) {}

    // Starts the sampling: `clock` the monotonic time and `processing` the
    // processor time used so far, both microseconds.
    void start(int64_t clock, int64_t processing);
    // A sample at `clock` with the processor time used by then; answers the usage.
    double sample(int64_t clock, int64_t processing);
    // The same from the monotonic clock and the process's processor time.
    double sample(int64_t processing);

    double getUsage() const { return usage_; }
    uint32_t getProcessorCount() const { return processors_; }
    // The monotonic clock in microseconds.
    static int64_t now();

private:
    uint32_t processors_;
    int64_t lastClock_ = 0;
    int64_t previousProcessing_ = 0;
    int64_t lastProcessing_ = 0;
    double usage_ = 0;
};

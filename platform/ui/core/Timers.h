#pragma once
// The window system's clock and timers.
//
// The clock is virtual unless real time is chosen: it moves only by advance()
// or when a thread that waits for input has nothing to do, and then straight to
// its next timer or the wait's time-out, so nothing sleeps in tests. In real
// time the clock follows the monotonic clock and waits sleep.

#include <cstdint>

#include "platform/ui/core/Types.h"

namespace platform::ui {

// Milliseconds on the window system's clock.
uint32_t getTickCount();
uint64_t getTickCount64();
void setRealTime(bool real);
bool isRealTime();

// A timer of a window of the calling thread (id as given; the same window and
// id replace the timer), or of the thread (window null: a new id unless `id`
// names one of its timers). WM_TIMER comes when the thread takes messages and
// the timer is due, at most one per due time; intervals below 10 ms count as
// 10. 0 for a window of another thread or an invalid one.
uintptr_t setTimer(WindowHandle window, uintptr_t id, uint32_t elapse, TimerProcedure procedure = nullptr);
bool killTimer(WindowHandle window, uintptr_t id);

// Runs the calling thread for `milliseconds` on the clock: its queued messages
// and, in due order, each timer that falls due, all through the
// pre-translation chain; the clock ends `milliseconds` later.
void advance(uint32_t milliseconds);

inline constexpr uint32_t kUserTimerMinimum = 10;
inline constexpr uint32_t kUserTimerMaximum = 0x7FFFFFFF;

}  // namespace platform::ui

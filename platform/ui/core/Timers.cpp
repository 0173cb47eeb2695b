/*
 * Keeps a millisecond clock shared by all threads and the timers that run on it, which live in the
 * thread queues. The clock is either a stored number that is moved forward or the performance
 * counter measured from the moment of switching. setTimer gives a timer its due time, nextTimerDue
 * finds the earliest one, and takeDueTimer turns a due timer into a WM_TIMER message and sets its
 * next due time. advance drives this for the calling thread by pumping and waiting in turn.
 */
#include "platform/ui/core/Timers.h"

#include <algorithm>
#include <atomic>

#include "platform/os/Clock.h"
#include "platform/os/SystemError.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowTable.h"

namespace platform::ui {

using namespace detail;

namespace {

std::atomic<uint64_t> virtualNow{0};
std::atomic<bool> realMode{false};
// The real clock in milliseconds, and where the window clock stood when real time began.
std::atomic<int64_t> realStart{0};
std::atomic<uint64_t> realBase{0};

int64_t monotonicMilliseconds() { return performanceCounter() / (kPerformanceFrequency / 1000); }

// A null filter takes all timers, kThreadMessages only those without a window, and a window only
// its own, not its children's.
bool timerMatches(const Timer& t, WindowHandle filter) {
    return filter == nullptr || (filter == kThreadMessages ? t.window == nullptr : t.window == filter);
}

}  // namespace

namespace detail {

uint64_t now() {
    if (realMode.load(std::memory_order_relaxed)) {
        return realBase.load() + static_cast<uint64_t>(monotonicMilliseconds() - realStart.load());
    }
    return virtualNow.load(std::memory_order_relaxed);
}

bool realTime() { return realMode.load(std::memory_order_relaxed); }

void moveVirtualTimeTo(uint64_t time) {
    uint64_t current = virtualNow.load();
    // A failed exchange reloads current, so if another thread has already moved the clock past
    // time, the loop ends and the clock never goes back.
    while (time > current && !virtualNow.compare_exchange_weak(current, time)) {
    }
}

std::optional<uint64_t> nextTimerDue(ThreadQueue& queue) {
    std::optional<uint64_t> due;
    for (const Timer& t : queue.timers) {
        if (!due || t.due < *due) {
            due = t.due;
        }
    }
    return due;
}

bool takeDueTimer(ThreadQueue& queue, WindowHandle filter, uint32_t first, uint32_t last, bool remove,
                  Message& out) {
    if (!((first == 0 && last == 0) || (WM_TIMER >= first && WM_TIMER <= last))) {
        return false;
    }
    const uint64_t time = now();
    Timer* best = nullptr;
    for (Timer& t : queue.timers) {
        // The earliest due time goes first; among equals the lower serial, the timer created
        // earlier, wins.
        if (t.due <= time && timerMatches(t, filter) &&
            (best == nullptr || t.due < best->due || (t.due == best->due && t.serial < best->serial))) {
            best = &t;
        }
    }
    if (best == nullptr) {
        return false;
    }
    out = Message{best->window,
                  WM_TIMER,
                  best->id,
                  reinterpret_cast<LParam>(best->procedure),
                  static_cast<uint32_t>(time),
                  {}};
    if (remove) {
        // Counted from now and not from the old due time, so missed periods merge: a 100 ms timer
        // due at 1000 but taken at 1350 sends one message and is next due at 1450.
        best->due = time + best->interval;
    }
    return true;
}

void removeTimersOf(ThreadQueue& queue, WindowHandle window) {
    auto& timers = queue.timers;
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [window](const Timer& t) { return t.window == window; }),
        timers.end());
}

}  // namespace detail

uint32_t getTickCount() { return static_cast<uint32_t>(now()); }
uint64_t getTickCount64() { return now(); }

void setRealTime(bool real) {
    // Real time does not move virtualNow, so taking the base again while already in real mode
    // could set the clock back.
    if (real == realMode.load()) {
        return;
    }
    if (real) {
        realBase.store(virtualNow.load());
        realStart.store(monotonicMilliseconds());
        realMode.store(true);
    } else {
        // now() must be read before the mode changes, while it still follows the real clock; the
        // virtual clock then goes on from there.
        virtualNow.store(now());
        realMode.store(false);
    }
}

bool isRealTime() { return realTime(); }

uintptr_t setTimer(WindowHandle window, uintptr_t id, uint32_t elapse, TimerProcedure procedure) {
    if (window != nullptr) {
        auto guard = lockTable();
        Window* record = lookupOrFail(window);
        if (record == nullptr) {
            return 0;
        }
        // The timer goes into the calling thread's queue, so the window must belong to that
        // thread.
        if (record->threadId != currentThread()) {
            setLastError(kErrorAccessDenied);
            return 0;
        }
    }
    ThreadQueue& queue = currentQueue();
    const uint32_t interval = std::clamp(elapse, kUserTimerMinimum, kUserTimerMaximum);
    auto existing = std::find_if(queue.timers.begin(), queue.timers.end(), [&](const Timer& t) {
        // A thread timer with id 0 matches nothing and so is always new.
        return t.window == window && t.id == id && (window != nullptr || id != 0);
    });
    if (existing == queue.timers.end()) {
        if (window == nullptr) {
            id = ++queue.nextThreadTimerId;
        }
        queue.timers.push_back(Timer{window, id, 0, 0, nullptr, ++queue.timerSerial});
        existing = queue.timers.end() - 1;
    }
    // A replaced timer keeps its serial but starts its wait afresh.
    existing->interval = interval;
    existing->due = now() + interval;
    existing->procedure = procedure;
    // 0 would mean failure, so a window's timer 0 answers 1; it is still stored, and killed, as 0.
    return window != nullptr && id == 0 ? 1 : id;
}

bool killTimer(WindowHandle window, uintptr_t id) {
    auto& timers = currentQueue().timers;
    auto found = std::find_if(timers.begin(), timers.end(),
                              [&](const Timer& t) { return t.window == window && t.id == id; });
    if (found == timers.end()) {
        setLastError(kErrorInvalidParameter);
        return false;
    }
    timers.erase(found);
    return true;
}

void advance(uint32_t milliseconds) {
    ThreadQueue& queue = currentQueue();
    const uint64_t deadline = now() + milliseconds;
    for (;;) {
        // A false answer ends the run at once, possibly before the deadline.
        if (!pumpPending()) {
            return;
        }
        if (waitForInput(queue, deadline, nullptr, 0).outcome == WaitOutcome::Timeout) {
            break;
        }
    }
    // Handles what became ready just as the wait reached the deadline.
    pumpPending();
}

}  // namespace platform::ui

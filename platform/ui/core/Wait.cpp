/*
 * Blocks a thread until a handle is signalled, its message queue has input or a timer due, or a
 * deadline passes. The public call turns the timeout into a deadline and the answer into a wait
 * code; the loop beneath checks handles and queue, then waits on both through the queue's wake
 * handle. In virtual time a known timer or deadline moves the clock instead of blocking.
 */
#include "platform/ui/core/Wait.h"

#include <algorithm>

#include "platform/os/SystemError.h"
#include "platform/os/Wait.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/WindowTable.h"

namespace platform::ui {

using namespace detail;

namespace detail {

// The lock covers only the queue's fields and is released before the timers are asked.
bool hasInput(ThreadQueue& queue) {
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        if (!queue.posted.empty() || !queue.input.empty() || !queue.sent.empty() || queue.quit) {
            return true;
        }
    }
    const std::optional<uint64_t> due = nextTimerDue(queue);
    return due && *due <= now();
}

// Needs `count` below kMaximumWaitObjects, as the wake handle takes the slot after the caller's
// handles.
WaitAnswer waitForInput(ThreadQueue& queue, std::optional<uint64_t> deadline, const NativeHandle* handles,
                        uint32_t count) {
    NativeHandle all[kMaximumWaitObjects];
    std::copy_n(handles, count, all);
    all[count] = queue.wake;
    for (;;) {
        // A poll without waiting, so a signalled handle wins over input that is also there.
        if (count > 0) {
            uint32_t error = 0;
            const uint32_t result = waitForObjects(handles, count, false, 0, &error);
            if (result == kWaitFailed) {
                return {WaitOutcome::Failed, 0, error};
            }
            if (result != kWaitTimeout) {
                return {WaitOutcome::Object, result, 0};
            }
        }
        if (hasInput(queue)) {
            return {WaitOutcome::Input, count, 0};
        }
        const uint64_t time = now();
        const std::optional<uint64_t> timer = nextTimerDue(queue);
        std::optional<uint64_t> wake = timer;
        // Timer 150 and deadline 100 wake at 100 as a timeout; with both at 100 the timer wins and
        // the answer is Input.
        if (deadline && (!wake || *deadline < *wake)) {
            wake = deadline;
        }
        uint32_t milliseconds = kInfinite;
        if (wake) {
            if (!realTime()) {
                // Idle in virtual time: the clock jumps to what comes next.
                moveVirtualTimeTo(*wake);
                if (timer && *timer <= *wake) {
                    return {WaitOutcome::Input, count, 0};
                }
                return {WaitOutcome::Timeout, 0, 0};
            }
            if (*wake <= time) {
                if (timer && *timer <= time) {
                    return {WaitOutcome::Input, count, 0};
                }
                return {WaitOutcome::Timeout, 0, 0};
            }
            // Kept below kInfinite, so a very distant time does not become an endless wait.
            milliseconds = static_cast<uint32_t>(std::min<uint64_t>(*wake - time, kInfinite - 1));
        }
        uint32_t error = 0;
        const uint32_t result = waitForObjects(all, count + 1, false, milliseconds, &error);
        if (result == kWaitFailed) {
            return {WaitOutcome::Failed, 0, error};
        }
        // With two handles, 0 or 1 ends the wait; 2 is the wake handle and goes round again.
        if (result != kWaitTimeout && result != kWaitObject0 + count) {
            return {WaitOutcome::Object, result, 0};
        }
        // Woken for input, or the time came: look again.
    }
}

}  // namespace detail

uint32_t waitForEventsOrInput(std::span<const NativeHandle> objects, uint32_t milliseconds) {
    if (objects.size() >= kMaximumWaitObjects) {
        setLastError(kErrorInvalidParameter);
        return kWaitFailed;
    }
    ThreadQueue& queue = currentQueue();
    std::optional<uint64_t> deadline;
    if (milliseconds != kInfinite) {
        deadline = now() + milliseconds;
    }
    const auto count = static_cast<uint32_t>(objects.size());
    const WaitAnswer answer = waitForInput(queue, deadline, objects.data(), count);
    switch (answer.outcome) {
        case WaitOutcome::Input:
            // Input is reported as the index just past the caller's objects.
            return kWaitObject0 + count;
        case WaitOutcome::Object:
            return answer.index;
        case WaitOutcome::Failed:
            setLastError(answer.error);
            return kWaitFailed;
        case WaitOutcome::Timeout:
        default:
            return kWaitTimeout;
    }
}

}  // namespace platform::ui

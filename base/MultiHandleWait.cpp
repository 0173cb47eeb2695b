/*
 * Turns the platform's wait result into a 1-based index, which leaves 0 free for every other
 * outcome.
 */
#include "base/MultiHandleWait.h"

#include "platform/os/Wait.h"

uint32_t MultiHandleWait::wait(const platform::NativeHandle* handles, uint32_t count) const {
    if (handles == nullptr || count == 0 || count > kMaximumHandles) {
        return 0;
    }
    // 1,500,000 becomes 1,500 ms, and 999 becomes 0. Only -1 means no limit: -2 becomes 4,294,967
    // ms.
    uint32_t milliseconds = timeout == -1 ? platform::kInfinite : static_cast<uint32_t>(timeout) / 1000u;
    uint32_t result = platform::waitForObjects(handles, count, waitForAll, milliseconds);
    if (result < platform::kWaitObject0 + count) {
        return result - platform::kWaitObject0 + 1;
    }
    if (result >= platform::kWaitAbandoned0 && result < platform::kWaitAbandoned0 + count) {
        return result - platform::kWaitAbandoned0 + 1;
    }
    return 0;
}

#pragma once
// One wait on up to 63 native handles, with the time-out in microseconds.
// The answer is 1 + the index of the handle that ended the wait (signalled,
// or an abandoned mutex, which counts as signalled here), or 0 for a time-out,
// a failure or a bad count.

#include <cstdint>

#include "platform/os/HandleTable.h"

class MultiHandleWait {
public:
    static constexpr uint32_t kMaximumHandles = 63;

    // Microseconds; -1 waits without limit. Divided by 1,000 as an unsigned
    // number, rounded down.
    int32_t timeout = -1;
    bool waitForAll = false;

    uint32_t wait(const platform::NativeHandle* handles, uint32_t count) const;
};

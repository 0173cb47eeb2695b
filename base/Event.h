#pragma once
// An unnamed event in a counted Handle. Times are microseconds; waits round
// down to whole milliseconds, so anything below 1,000 only polls.

#include <cstdint>

#include "base/Handle.h"

class Event {
public:
    // False, keeping the event, when one is held already or creation fails.
    bool create(bool manualReset);
    // Closes the event now for every copy and empties this object.
    void close() { handle_.close(); }
    void reset();
    void set();
    // A wait of 0: true only when signalled (which takes an auto-reset event).
    bool isSignaled();
    void wait();
    bool waitFor(uint32_t microseconds);

    const Handle& getHandle() const { return handle_; }

private:
    Handle handle_;
};

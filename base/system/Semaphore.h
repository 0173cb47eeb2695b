#pragma once
// A counting semaphore (count from 0 to 999999) held through a Handle, and two
// spin primitives over a 32-bit word that is 0 while free.

#include <cstdint>

#include "base/Handle.h"

class Semaphore {
public:
    // Makes the semaphore with count 0 when none is held yet; false when one is
    // held already or creation failed.
    bool create();
    // Takes one count when one is there at once.
    bool tryWait();
    // Waits for one count without a time-out; returns at once without a semaphore.
    void wait();
    // Waits up to `microseconds` (counted in whole milliseconds, the rest dropped).
    bool wait(uint32_t microseconds);
    // Adds `count`; the count before, 0 on failure or without a semaphore.
    int32_t release(int32_t count = 1);
    // Closes and drops the handle; the system error code.
    uint32_t close();
    bool isCreated() const { return handle_.isOpen(); }

private:
    Handle handle_;
};

// Exchanges the word with 0xFFFFFFFF up to `tries` times, pausing the processor
// between tries; true when one exchange found it 0 (the caller took it).
bool trySpin(uint32_t& word, uint32_t tries);
// Exchanges the word with 0xFFFFFFFF once; the old value (0: it was free).
uint32_t tryTake(uint32_t& word);
// The kernel's id of the calling thread.
uint32_t getCurrentThreadId();

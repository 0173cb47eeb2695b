#pragma once
// Threads in a counted Handle. A thread is created suspended and runs once its
// creator resumes it; closing the Thread ends only the handle, never the
// thread. Times are microseconds; sleeps round up to whole milliseconds.

#include <cstdint>

#include "base/Handle.h"

class Thread {
public:
    using EntryFunction = uint64_t (*)(void* argument);

    // False, changing nothing, when a thread is held already or creation fails.
    // A stack size of 0 takes the system's default.
    bool create(EntryFunction entry, void* argument, uint64_t stackSize);
    bool create(EntryFunction entry, void* argument) { return create(entry, argument, 0); }
    bool create(EntryFunction entry) { return create(entry, nullptr, 0); }
    // Closes the handle now; the thread runs on. Nothing on an empty Thread.
    void close() { handle_.close(); }

    // The calling thread, through a pseudo handle that closing leaves alone.
    static Thread getCurrent();
    static uint32_t getCurrentId();

    // Priorities are recorded and answered back (see the platform layer); on an
    // empty Thread getPriority answers 0x7FFFFFFF and setPriority false.
    int32_t getPriority() const;
    bool setPriority(int32_t priority);
    // The suspend count before the call; 0xFFFFFFFF on failure or an empty Thread.
    uint32_t resume();
    // Returns when the thread has ended (at once on an empty Thread).
    void wait();
    static void sleep(uint32_t microseconds);

    const Handle& getHandle() const { return handle_; }

private:
    Handle handle_;
};

// What a started thread runs: taken over and freed by threadStartRoutine.
struct ThreadStartRecord {
    Thread::EntryFunction entry;
    void* argument;
};

// Runs the record's function; an exception that escapes it is dropped and the
// thread ends with exit code 0.
uint32_t threadStartRoutine(void* record);

// Sets the calling thread's priority for the length of a scope.
class ScopedThreadPriority {
public:
    explicit ScopedThreadPriority(int32_t priority);
    ~ScopedThreadPriority();
    ScopedThreadPriority(const ScopedThreadPriority&) = delete;
    ScopedThreadPriority& operator=(const ScopedThreadPriority&) = delete;

private:
    Thread thread_;
    int32_t saved_;
};

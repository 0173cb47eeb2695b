#pragma once
// An unnamed, re-entrant mutex in a counted Handle: the owner may lock it again
// and other threads get it after as many unlocks as locks. Without a mutex
// (not created, or creation failed) lock and unlock do nothing.

#include "base/Handle.h"

class Mutex {
public:
    // False when a mutex is held already or creation fails.
    bool create();
    void close() { handle_.close(); }
    void lock();
    void unlock();

    const Handle& getHandle() const { return handle_; }

private:
    Handle handle_;
};

// Locks for the length of a scope, so that an exception passing through
// leaves the mutex released.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() { mutex_.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex_;
};

// The library's one process-wide mutex, created when the library is loaded
// and closed when it is unloaded.
extern Mutex processMutex;

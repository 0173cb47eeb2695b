#pragma once
// Waiting on kernel objects: events, mutexes, semaphores and threads. Every
// state change and every acquisition happens under one process-wide wait lock,
// so a wait on several objects sees them all at one instant and a wait for all
// of them takes them together or not at all.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/os/HandleTable.h"

namespace platform {

// Answers of the waits: kWaitObject0 + i (object i signalled), kWaitAbandoned0 + i
// (object i is a mutex whose owner thread ended without releasing it; the
// caller owns it now), kWaitTimeout, or kWaitFailed.
inline constexpr uint32_t kWaitObject0 = 0;
inline constexpr uint32_t kWaitAbandoned0 = 0x80;
inline constexpr uint32_t kWaitTimeout = 258;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
// A time-out that never ends.
inline constexpr uint32_t kInfinite = 0xFFFFFFFF;
// Most objects one wait accepts.
inline constexpr uint32_t kMaximumWaitObjects = 64;

// A 64-bit number naming the calling thread for ownership; never reused.
uint64_t currentThreadKey();

// The lock under which every waitable object's state is read and changed.
std::mutex& waitLock();

// Something a thread can wait on. The state is read and changed only under
// waitLock(); a change that may satisfy a waiter calls notifyWaiters().
class WaitableObject : public KernelObject {
public:
    enum class Kind { Event, Mutex, Semaphore, Thread };

    explicit WaitableObject(Kind kind) : kind_(kind) {}
    WaitableObject* asWaitable() override { return this; }
    Kind kind() const { return kind_; }

    // Whether a wait by `thread` would be satisfied now.
    virtual bool isSignaledFor(uint64_t thread) const = 0;
    // Takes the object for `thread` (resets an auto-reset event, counts a
    // semaphore down, gives a mutex an owner); true when a mutex was abandoned.
    virtual bool acquire(uint64_t thread) = 0;

    // A blocked thread. Counted, so that a wake-up promised under the lock can
    // be delivered after it, even when the waiter has gone on in between.
    struct Waiter {
        std::condition_variable wake;
        std::atomic<uint32_t> references{1};
        void release() {
            if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                delete this;
            }
        }
    };
    void addWaiter(Waiter* waiter) { waiters_.push_back(waiter); }
    void removeWaiter(Waiter* waiter);

protected:
    void notifyWaiters();

private:
    Kind kind_;
    std::vector<Waiter*> waiters_;
};

// Holds the wait lock for a change of state. The waiters that the change may
// satisfy are woken once the lock is released, so they do not wake only to
// block on it.
class WaitLockGuard {
public:
    WaitLockGuard();
    ~WaitLockGuard();
    WaitLockGuard(const WaitLockGuard&) = delete;
    WaitLockGuard& operator=(const WaitLockGuard&) = delete;

private:
    friend class WaitableObject;
    std::vector<WaitableObject::Waiter*> toWake_;
};

// The object as a waitable object of the given kind, or null.
template <class T>
T* asKind(KernelObject* object, WaitableObject::Kind kind) {
    WaitableObject* waitable = object != nullptr ? object->asWaitable() : nullptr;
    return waitable != nullptr && waitable->kind() == kind ? static_cast<T*>(waitable) : nullptr;
}

// The object behind a handle as a waitable object (the current-thread pseudo
// handle names the calling thread), or null.
std::shared_ptr<KernelObject> lookupWaitable(NativeHandle handle);

// Waits until the object is signalled or `milliseconds` pass (kInfinite: no limit).
uint32_t waitForObject(NativeHandle handle, uint32_t milliseconds);
// The same on an object the caller holds (kWaitFailed when it is not waitable).
uint32_t waitForObject(KernelObject* object, uint32_t milliseconds);

// Waits on 1 to 64 objects: until any one is signalled (the lowest index wins)
// or, with `waitAll`, until all are signalled at once, which then are all
// taken together. kWaitFailed, with the error in `error` when given: 87 for a
// bad count or the same object twice in a wait for all, 6 for a handle that
// names nothing to wait on.
uint32_t waitForObjects(const NativeHandle* handles, uint32_t count, bool waitAll, uint32_t milliseconds,
                        uint32_t* error = nullptr);

}  // namespace platform

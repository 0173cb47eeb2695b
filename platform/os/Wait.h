#pragma once
// Waiting on kernel objects: events, mutexes, semaphores and threads. Each
// object guards its state with a lock of its own; a wait on several objects
// holds the locks of all of them while it looks, so it sees them at one
// instant and a wait for all of them takes them together or not at all. A
// wait on one object may go without the lock where the object allows it (a
// mutex sleeps on a word of its own; a set manual-reset event is seen at once).

#include <atomic>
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

// A number naming the calling thread for ownership; never reused, never 0,
// below 2^48.
uint64_t currentThreadKey();

// A thread blocked in a wait: one per thread, woken through its state word.
struct Waiter;

// Answered by WaitableObject::waitAlone when the wait must go the locked way.
inline constexpr uint32_t kWaitLocked = 0xFFFFFFFE;

// The end of a wait on the monotonic clock; none for kInfinite.
class WaitDeadline {
public:
    explicit WaitDeadline(uint32_t milliseconds) : infinite_(milliseconds == kInfinite) {
        if (!infinite_ && milliseconds != 0) {
            start(milliseconds);  // 0 never sleeps: no clock reading needed
        }
    }
    bool infinite() const { return infinite_; }
    bool passed() const;

private:
    void start(uint32_t milliseconds);
    friend bool sleepOnWord(std::atomic<uint32_t>& word, uint32_t expected, const WaitDeadline& deadline);
    int64_t seconds_ = 0;
    int64_t nanoseconds_ = 0;
    bool infinite_ = true;
};

// Blocks while `word` holds `expected`, until a wakeWord on it or the
// deadline; false when the deadline passed. The caller looks again either way.
bool sleepOnWord(std::atomic<uint32_t>& word, uint32_t expected, const WaitDeadline& deadline);
// Wakes up to `count` threads sleeping on `word`.
void wakeWord(std::atomic<uint32_t>& word, int count);

// Something a thread can wait on. The state is read and changed only while the
// object's lock is held (lockState); a change that may satisfy a waiter calls
// notifyWaiters() before the lock is let go.
class WaitableObject : public KernelObject {
public:
    enum class Kind { Event, Mutex, Semaphore, Thread };

    explicit WaitableObject(Kind kind) : kind_(kind) {}
    WaitableObject* asWaitable() override { return this; }
    Kind kind() const { return kind_; }

    void lockState() {
        lock_.lock();
        stateLocked(true);
    }
    void unlockState() {
        stateLocked(false);
        lock_.unlock();
    }

    // Under the lock: whether a wait by `thread` would be satisfied now.
    virtual bool isSignaledFor(uint64_t thread) const = 0;
    // Under the lock: takes the object for `thread` (resets an auto-reset event,
    // counts a semaphore down, gives a mutex an owner); true when a mutex was
    // abandoned.
    virtual bool acquire(uint64_t thread) = 0;
    // Without the lock: a wait by `thread` on this object alone, answered
    // without the lock where the object can; kWaitLocked sends the caller down
    // the locked path.
    virtual uint32_t waitAlone(uint64_t /*thread*/, const WaitDeadline& /*deadline*/,
                               uint32_t /*milliseconds*/) {
        return kWaitLocked;
    }

    // Under the lock.
    void addWaiter(Waiter* waiter);
    void removeWaiter(Waiter* waiter);

protected:
    // Under the lock: wakes every registered waiter to look again.
    void notifyWaiters();
    // Called right after the lock is taken and right before it is let go.
    virtual void stateLocked(bool /*locked*/) {}
    // Under the lock, when the first waiter registers and when the last one leaves.
    virtual void waitersChanged(bool /*any*/) {}

private:
    std::mutex lock_;
    Kind kind_;
    std::vector<Waiter*> waiters_;
};

// Holds an object's lock for a scope.
class StateLock {
public:
    explicit StateLock(WaitableObject& object) : object_(object) { object_.lockState(); }
    ~StateLock() { object_.unlockState(); }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

private:
    WaitableObject& object_;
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
// The same on objects the caller holds; 6 for an object that is not waitable.
uint32_t waitForObjects(KernelObject* const* objects, uint32_t count, bool waitAll, uint32_t milliseconds,
                        uint32_t* error = nullptr);

}  // namespace platform

#include "platform/os/SyncObjects.h"

#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/os/SystemError.h"
#include "platform/os/Threads.h"
#include "platform/os/Wait.h"

namespace platform {

namespace {

// Lets a sibling hyper-thread run while this one spins.
inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// An object whose state sits in one atomic word beside two marks: the object's
// lock is held (the unlocked paths keep off, so a wait on several objects sees
// and takes them at one instant), and waiters are registered (a change must go
// the locked way to tell them).
class GatedObject : public WaitableObject {
public:
    explicit GatedObject(Kind kind, uint64_t state) : WaitableObject(kind), state_(state) {}

protected:
    static constexpr uint64_t kLocked = uint64_t{1} << 63;
    static constexpr uint64_t kWaiters = uint64_t{1} << 62;

    void stateLocked(bool locked) override {
        if (locked) {
            state_.fetch_or(kLocked, std::memory_order_acquire);
        } else {
            state_.fetch_and(~kLocked, std::memory_order_release);
        }
    }
    void waitersChanged(bool any) override {
        if (any) {
            state_.fetch_or(kWaiters, std::memory_order_relaxed);
        } else {
            state_.fetch_and(~kWaiters, std::memory_order_relaxed);
        }
    }

    std::atomic<uint64_t> state_;
};

// An event: its word holds whether it is signalled.
class EventObject final : public GatedObject {
public:
    EventObject(bool manualReset, bool signaled)
        : GatedObject(Kind::Event, signaled ? kSignaled : 0), manualReset_(manualReset) {}
    bool isSignaledFor(uint64_t) const override {
        return (state_.load(std::memory_order_relaxed) & kSignaled) != 0;
    }
    bool acquire(uint64_t) override {
        if (!manualReset_) {
            state_.fetch_and(~kSignaled, std::memory_order_relaxed);
        }
        return false;
    }
    uint32_t waitAlone(uint64_t, const WaitDeadline&, uint32_t milliseconds) override {
        uint64_t state = state_.load(std::memory_order_acquire);
        while ((state & kLocked) == 0) {
            if ((state & kSignaled) == 0) {
                return milliseconds == 0 ? kWaitTimeout : kWaitLocked;
            }
            if (manualReset_ ||
                state_.compare_exchange_weak(state, state & ~kSignaled, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
                return kWaitObject0;
            }
        }
        return kWaitLocked;
    }
    void set() {
        uint64_t state = state_.load(std::memory_order_relaxed);
        while ((state & (kLocked | kWaiters)) == 0) {
            if ((state & kSignaled) != 0 ||
                state_.compare_exchange_weak(state, state | kSignaled, std::memory_order_release,
                                             std::memory_order_relaxed)) {
                return;
            }
        }
        StateLock lock(*this);
        state_.fetch_or(kSignaled, std::memory_order_release);
        notifyWaiters();
    }
    void reset() {
        // A reset satisfies no waiter: only a lock holder's look is waited for.
        uint64_t state = state_.load(std::memory_order_relaxed);
        while ((state & kLocked) == 0) {
            if ((state & kSignaled) == 0 ||
                state_.compare_exchange_weak(state, state & ~kSignaled, std::memory_order_relaxed)) {
                return;
            }
        }
        StateLock lock(*this);
        state_.fetch_and(~kSignaled, std::memory_order_relaxed);
    }

private:
    static constexpr uint64_t kSignaled = 1;
    bool manualReset_;
};

class MutexObject;

// Every mutex, so that a thread that ends owning some can find them. Only
// creation and deletion of a mutex take its lock.
struct AllMutexes {
    std::mutex lock;
    MutexObject* first = nullptr;
};
AllMutexes& allMutexes() {
    // Never destroyed: mutexes may outlive the static data.
    static AllMutexes* all = new AllMutexes();
    return *all;
}

// How many mutexes the calling thread owns. Trivially destructible, so that it
// stays usable while the thread's other thread-local data is torn down.
struct OwnedCount {
    uint32_t count = 0;
    bool watched = false;
};
thread_local OwnedCount ownedCount;

void countTaken() {
    if (!ownedCount.watched) {
        ownedCount.watched = true;
        watchThreadEnd();
    }
    ++ownedCount.count;
}

// A recursive mutex. Its state word holds the owner's thread key and flags; an
// uncontended take or release is one compare-and-swap on it. A thread waiting
// for it alone spins briefly, then sleeps on a word of the mutex (marked in the
// state, so that the release wakes one sleeper). Anything else (waits on
// several objects looking at it, an abandoned or orphaned mutex) takes the
// object's lock, whose holder marks the word so that the unlocked paths stay
// away meanwhile. Every change of the word is a read-modify-write, so no mark
// set by a sleeper is lost.
class MutexObject final : public GatedObject {
public:
    MutexObject() : GatedObject(Kind::Mutex, 0) {
        AllMutexes& all = allMutexes();
        std::lock_guard<std::mutex> guard(all.lock);
        next_ = all.first;
        if (next_ != nullptr) {
            next_->previous_ = this;
        }
        all.first = this;
    }

    // Deleter of the shared object: a mutex that a thread still owns is deleted
    // by that thread when it releases or abandons it.
    static void dispose(MutexObject* mutex) {
        mutex->lockState();
        bool ownedNow = mutex->owner() != 0;
        if (ownedNow) {
            mutex->state_.fetch_or(kOrphaned, std::memory_order_relaxed);
        }
        mutex->unlockState();
        if (!ownedNow) {
            delete mutex;
        }
    }

    bool isSignaledFor(uint64_t thread) const override {
        uint64_t owner = this->owner();
        return owner == 0 || owner == thread;
    }
    bool acquire(uint64_t thread) override {
        uint64_t state = state_.load(std::memory_order_relaxed);
        if ((state & kOwnerMask) == thread) {
            ++count_;
            return false;
        }
        while (!state_.compare_exchange_weak(state, (state & ~(kOwnerMask | kAbandoned)) | thread,
                                             std::memory_order_relaxed)) {
        }
        count_ = 1;
        countTaken();
        return (state & kAbandoned) != 0;
    }

    uint32_t waitAlone(uint64_t thread, const WaitDeadline& deadline, uint32_t milliseconds) override {
        uint64_t state = state_.load(std::memory_order_relaxed);
        if ((state & kOwnerMask) == thread) {
            ++count_;
            return kWaitObject0;
        }
        // Once this thread has slept, others may sleep too: it takes the mutex
        // with the mark kept, so that its release wakes the next one.
        uint64_t keep = 0;
        int spins = 0;
        for (;;) {
            if ((state & (kOwnerMask | kLocked | kAbandoned)) == 0) {
                if (state_.compare_exchange_weak(state, state | thread | keep, std::memory_order_acquire,
                                                 std::memory_order_relaxed)) {
                    count_ = 1;
                    countTaken();
                    return kWaitObject0;
                }
                continue;
            }
            bool owned = (state & kOwnerMask) != 0;
            if ((state & kAbandoned) != 0 || (milliseconds == 0 && !owned)) {
                return kWaitLocked;  // the locked path takes it and reports it
            }
            if (milliseconds == 0) {
                return kWaitTimeout;
            }
            if (spins < kSpins) {
                ++spins;
                spinPause();
                state = state_.load(std::memory_order_relaxed);
                continue;
            }
            if (deadline.passed()) {
                // A wake that came to this thread goes on to the next sleeper.
                if (keep != 0) {
                    wakeSleepers(1);
                }
                return kWaitTimeout;
            }
            // The state is looked at after the round is read: a change from
            // it that may let this thread in bumps the round, and the sleep
            // then returns at once.
            uint32_t round = wakeups_.load(std::memory_order_seq_cst);
            uint64_t now = state_.load(std::memory_order_seq_cst);
            if (now != state) {
                state = now;
                continue;
            }
            if ((state & kSleepers) == 0 &&
                !state_.compare_exchange_weak(state, state | kSleepers, std::memory_order_seq_cst,
                                              std::memory_order_relaxed)) {
                continue;
            }
            sleepOnWord(wakeups_, round, deadline);
            keep = kSleepers;
            state = state_.load(std::memory_order_relaxed);
        }
    }

    uint32_t release(uint64_t thread) {
        uint64_t state = state_.load(std::memory_order_relaxed);
        if ((state & kOwnerMask) != thread || count_ == 0) {
            return kErrorNotOwner;
        }
        if (--count_ > 0) {
            return kErrorSuccess;
        }
        --ownedCount.count;
        while ((state & ~(kOwnerMask | kSleepers)) == 0) {
            if (state_.compare_exchange_weak(state, 0, std::memory_order_release,
                                             std::memory_order_relaxed)) {
                if ((state & kSleepers) != 0) {
                    wakeSleepers(1);
                }
                return kErrorSuccess;
            }
        }
        // Waiters on several objects to tell, or an orphan to delete; sleepers
        // are woken when the lock is let go.
        lockState();
        state_.fetch_and(~kOwnerMask, std::memory_order_release);
        notifyWaiters();
        bool orphaned = (state_.load(std::memory_order_relaxed) & kOrphaned) != 0;
        unlockState();
        if (orphaned) {
            delete this;
        }
        return kErrorSuccess;
    }

    // The owner thread ends while holding the mutex.
    void abandon() {
        lockState();
        count_ = 0;
        uint64_t state = state_.load(std::memory_order_relaxed);
        while (!state_.compare_exchange_weak(state, (state & ~kOwnerMask) | kAbandoned,
                                             std::memory_order_release, std::memory_order_relaxed)) {
        }
        notifyWaiters();
        bool orphaned = (state & kOrphaned) != 0;
        unlockState();
        if (orphaned) {
            delete this;
        }
    }

    // Under allMutexes().lock: the mutex after this one.
    MutexObject* next() const { return next_; }
    uint64_t ownerKey() const { return owner(); }

protected:
    void stateLocked(bool locked) override {
        if (locked) {
            state_.fetch_or(kLocked, std::memory_order_acquire);
            return;
        }
        // Sleepers of a mutex left without an owner all look again (one that
        // finds it taken sleeps again, marking it).
        uint64_t state = state_.load(std::memory_order_relaxed);
        uint64_t next = 0;
        do {
            next = state & ~kLocked;
            if ((state & kOwnerMask) == 0) {
                next &= ~kSleepers;
            }
        } while (
            !state_.compare_exchange_weak(state, next, std::memory_order_release, std::memory_order_relaxed));
        if ((state & kSleepers) != 0 && (state & kOwnerMask) == 0) {
            wakeSleepers(std::numeric_limits<int>::max());
        }
    }

private:
    static constexpr uint64_t kOwnerMask = (uint64_t{1} << 48) - 1;
    // The last owner ended holding it: the next wait reports it.
    static constexpr uint64_t kAbandoned = uint64_t{1} << 61;
    // No handle names it any more: its owner deletes it.
    static constexpr uint64_t kOrphaned = uint64_t{1} << 60;
    // Threads may sleep on wakeups_: a release wakes one.
    static constexpr uint64_t kSleepers = uint64_t{1} << 59;
    static constexpr int kSpins = 40;

    ~MutexObject() override {
        AllMutexes& all = allMutexes();
        std::lock_guard<std::mutex> guard(all.lock);
        (previous_ != nullptr ? previous_->next_ : all.first) = next_;
        if (next_ != nullptr) {
            next_->previous_ = previous_;
        }
    }

    uint64_t owner() const { return state_.load(std::memory_order_relaxed) & kOwnerMask; }

    void wakeSleepers(int count) {
        wakeups_.fetch_add(1, std::memory_order_seq_cst);
        wakeWord(wakeups_, count);
    }

    // Bumped by each wake, so that a sleeper that looked before it sleeps on.
    std::atomic<uint32_t> wakeups_{0};
    // Changed only by the owner thread.
    uint32_t count_ = 0;
    // Neighbours in allMutexes(), under its lock.
    MutexObject* previous_ = nullptr;
    MutexObject* next_ = nullptr;
};

// A semaphore: its word holds the count.
class SemaphoreObject final : public GatedObject {
public:
    SemaphoreObject(int32_t count, int32_t maximum)
        : GatedObject(Kind::Semaphore, static_cast<uint64_t>(count)), maximum_(maximum) {}
    bool isSignaledFor(uint64_t) const override {
        return countOf(state_.load(std::memory_order_relaxed)) > 0;
    }
    bool acquire(uint64_t) override {
        state_.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    uint32_t waitAlone(uint64_t, const WaitDeadline&, uint32_t milliseconds) override {
        uint64_t state = state_.load(std::memory_order_acquire);
        while ((state & kLocked) == 0) {
            if (countOf(state) == 0) {
                return milliseconds == 0 ? kWaitTimeout : kWaitLocked;
            }
            if (state_.compare_exchange_weak(state, state - 1, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
                return kWaitObject0;
            }
        }
        return kWaitLocked;
    }
    uint32_t release(int32_t count, int32_t* previous) {
        if (count < 1) {
            return kErrorInvalidParameter;
        }
        uint64_t state = state_.load(std::memory_order_relaxed);
        while ((state & (kLocked | kWaiters)) == 0) {
            uint32_t result = check(countOf(state), count, previous);
            if (result != kErrorSuccess ||
                state_.compare_exchange_weak(state, state + static_cast<uint64_t>(count),
                                             std::memory_order_release, std::memory_order_relaxed)) {
                return result;
            }
        }
        StateLock lock(*this);
        state = state_.load(std::memory_order_relaxed);
        uint32_t result = check(countOf(state), count, previous);
        if (result == kErrorSuccess) {
            state_.fetch_add(static_cast<uint64_t>(count), std::memory_order_release);
            notifyWaiters();
        }
        return result;
    }

private:
    static int32_t countOf(uint64_t state) { return static_cast<int32_t>(state & 0x7FFFFFFF); }
    // Whether `count` more fit, with the count before in `previous`.
    uint32_t check(int32_t current, int32_t count, int32_t* previous) const {
        if (count > maximum_ - current) {
            return kErrorTooManyPosts;
        }
        if (previous != nullptr) {
            *previous = current;
        }
        return kErrorSuccess;
    }

    int32_t maximum_;
};

}  // namespace

void abandonOwnedMutexes() {
    if (ownedCount.count == 0) {
        return;
    }
    // Mutexes this thread owns stay alive until it lets them go, so they can be
    // abandoned after the registry's lock is let go (abandoning may delete one).
    uint64_t thread = currentThreadKey();
    std::vector<MutexObject*> mine;
    {
        AllMutexes& all = allMutexes();
        std::lock_guard<std::mutex> guard(all.lock);
        for (MutexObject* mutex = all.first; mutex != nullptr; mutex = mutex->next()) {
            if (mutex->ownerKey() == thread) {
                mine.push_back(mutex);
            }
        }
    }
    for (MutexObject* mutex : mine) {
        mutex->abandon();
    }
    ownedCount.count = 0;
}

NativeHandle createEvent(bool manualReset, bool initialState) {
    return registerObject(std::make_shared<EventObject>(manualReset, initialState));
}

uint32_t setEvent(KernelObject* object) {
    auto* event = asKind<EventObject>(object, WaitableObject::Kind::Event);
    if (event == nullptr) {
        return kErrorInvalidHandle;
    }
    event->set();
    return kErrorSuccess;
}

uint32_t resetEvent(KernelObject* object) {
    auto* event = asKind<EventObject>(object, WaitableObject::Kind::Event);
    if (event == nullptr) {
        return kErrorInvalidHandle;
    }
    event->reset();
    return kErrorSuccess;
}

uint32_t setEvent(NativeHandle handle) { return setEvent(lookupObject(handle).get()); }

uint32_t resetEvent(NativeHandle handle) { return resetEvent(lookupObject(handle).get()); }

NativeHandle createMutex(bool initiallyOwned) {
    std::shared_ptr<MutexObject> mutex(new MutexObject(), MutexObject::dispose);
    if (initiallyOwned) {
        StateLock lock(*mutex);
        mutex->acquire(currentThreadKey());
    }
    return registerObject(std::move(mutex));
}

uint32_t releaseMutex(KernelObject* object) {
    auto* mutex = asKind<MutexObject>(object, WaitableObject::Kind::Mutex);
    if (mutex == nullptr) {
        return kErrorInvalidHandle;
    }
    return mutex->release(currentThreadKey());
}

uint32_t releaseMutex(NativeHandle handle) { return releaseMutex(lookupObject(handle).get()); }

NativeHandle createSemaphore(int32_t initialCount, int32_t maximumCount) {
    if (maximumCount < 1 || initialCount < 0 || initialCount > maximumCount) {
        return nullptr;
    }
    return registerObject(std::make_shared<SemaphoreObject>(initialCount, maximumCount));
}

uint32_t releaseSemaphore(KernelObject* object, int32_t count, int32_t* previous) {
    auto* semaphore = asKind<SemaphoreObject>(object, WaitableObject::Kind::Semaphore);
    if (semaphore == nullptr) {
        return kErrorInvalidHandle;
    }
    return semaphore->release(count, previous);
}

uint32_t releaseSemaphore(NativeHandle handle, int32_t count, int32_t* previous) {
    return releaseSemaphore(lookupObject(handle).get(), count, previous);
}

}  // namespace platform

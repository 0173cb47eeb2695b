#include "platform/os/SyncObjects.h"

#include <memory>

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

class EventObject : public WaitableObject {
public:
    EventObject(bool manualReset, bool signaled)
        : WaitableObject(Kind::Event), manualReset_(manualReset), signaled_(signaled) {}
    bool isSignaledFor(uint64_t) const override { return signaled_; }
    bool acquire(uint64_t) override {
        if (!manualReset_) {
            signaled_ = false;
        }
        return false;
    }
    void set() {
        signaled_ = true;
        notifyWaiters();
    }
    void reset() { signaled_ = false; }

private:
    bool manualReset_;
    bool signaled_;
};

class MutexObject;

// The mutexes a thread owns, linked through the mutexes themselves, so that its
// end can abandon them. Only the owner thread changes the list: a mutex whose
// last handle goes while it is owned stays alive until its owner lets it go.
// The thread keeps a plain pointer, which stays usable while its thread-local
// data is torn down.
struct OwnedMutexes {
    MutexObject* first = nullptr;
};
thread_local OwnedMutexes* ownedMutexes = nullptr;

OwnedMutexes* owned() {
    if (ownedMutexes == nullptr) {
        ownedMutexes = new OwnedMutexes();
        watchThreadEnd();
    }
    return ownedMutexes;
}

// A recursive mutex. Its state word holds the owner's thread key and flags; an
// uncontended take or release is one compare-and-swap on it. Anything else
// (waiters to wake, a wait on several objects looking at it, an abandoned or
// orphaned mutex) takes the object's lock, whose holder marks the word so that
// the unlocked paths stay away meanwhile.
class MutexObject : public WaitableObject {
public:
    MutexObject() : WaitableObject(Kind::Mutex) {}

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
        state_.store((state & ~(kOwnerMask | kAbandoned)) | thread, std::memory_order_relaxed);
        count_ = 1;
        link(owned());
        return (state & kAbandoned) != 0;
    }
    bool tryAcquireUnlocked(uint64_t thread) override {
        for (int attempt = 0;; ++attempt) {
            uint64_t state = state_.load(std::memory_order_relaxed);
            if ((state & kOwnerMask) == thread) {
                ++count_;
                return true;
            }
            if ((state & (kOwnerMask | kLocked | kAbandoned)) == 0) {
                if (state_.compare_exchange_weak(state, state | thread, std::memory_order_acquire,
                                                 std::memory_order_relaxed)) {
                    count_ = 1;
                    link(owned());
                    return true;
                }
                continue;
            }
            // Held briefly by another thread: spin a little before sleeping.
            if (attempt == kSpins || (state & kAbandoned) != 0) {
                return false;
            }
            spinPause();
        }
    }

    uint32_t release(uint64_t thread) {
        if (owner() != thread || count_ == 0) {
            return kErrorNotOwner;
        }
        if (--count_ > 0) {
            return kErrorSuccess;
        }
        unlink();
        uint64_t expected = thread;
        if (state_.compare_exchange_strong(expected, 0, std::memory_order_release,
                                           std::memory_order_relaxed)) {
            return kErrorSuccess;
        }
        // Waiters to wake, or an orphan to delete.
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
        unlink();
        uint64_t state = state_.load(std::memory_order_relaxed);
        state_.store((state & ~kOwnerMask) | kAbandoned, std::memory_order_release);
        notifyWaiters();
        bool orphaned = (state & kOrphaned) != 0;
        unlockState();
        if (orphaned) {
            delete this;
        }
    }

    MutexObject* next() const { return next_; }

protected:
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

private:
    static constexpr uint64_t kOwnerMask = (uint64_t{1} << 48) - 1;
    // The object's lock is held: the unlocked paths keep off.
    static constexpr uint64_t kLocked = uint64_t{1} << 63;
    // Threads wait for it: a release wakes them.
    static constexpr uint64_t kWaiters = uint64_t{1} << 62;
    // The last owner ended holding it: the next wait reports it.
    static constexpr uint64_t kAbandoned = uint64_t{1} << 61;
    // No handle names it any more: its owner deletes it.
    static constexpr uint64_t kOrphaned = uint64_t{1} << 60;
    static constexpr int kSpins = 40;

    ~MutexObject() override = default;

    uint64_t owner() const { return state_.load(std::memory_order_relaxed) & kOwnerMask; }

    void link(OwnedMutexes* list) {
        list_ = list;
        previous_ = nullptr;
        next_ = list->first;
        if (next_ != nullptr) {
            next_->previous_ = this;
        }
        list->first = this;
    }
    void unlink() {
        if (list_ == nullptr) {
            return;
        }
        (previous_ != nullptr ? previous_->next_ : list_->first) = next_;
        if (next_ != nullptr) {
            next_->previous_ = previous_;
        }
        list_ = nullptr;
        previous_ = next_ = nullptr;
    }

    std::atomic<uint64_t> state_{0};
    // Changed only by the owner thread.
    uint32_t count_ = 0;
    OwnedMutexes* list_ = nullptr;
    MutexObject* previous_ = nullptr;
    MutexObject* next_ = nullptr;
};

class SemaphoreObject : public WaitableObject {
public:
    SemaphoreObject(int32_t count, int32_t maximum)
        : WaitableObject(Kind::Semaphore), count_(count), maximum_(maximum) {}
    bool isSignaledFor(uint64_t) const override { return count_ > 0; }
    bool acquire(uint64_t) override {
        --count_;
        return false;
    }
    uint32_t release(int32_t count, int32_t* previous) {
        if (count < 1) {
            return kErrorInvalidParameter;
        }
        if (count > maximum_ - count_) {
            return kErrorTooManyPosts;
        }
        if (previous != nullptr) {
            *previous = count_;
        }
        count_ += count;
        notifyWaiters();
        return kErrorSuccess;
    }

private:
    int32_t count_;
    int32_t maximum_;
};

}  // namespace

void abandonOwnedMutexes() {
    std::unique_ptr<OwnedMutexes> list(ownedMutexes);
    ownedMutexes = nullptr;
    if (list) {
        while (list->first != nullptr) {
            list->first->abandon();
        }
    }
}

NativeHandle createEvent(bool manualReset, bool initialState) {
    return registerObject(std::make_shared<EventObject>(manualReset, initialState));
}

uint32_t setEvent(KernelObject* object) {
    auto* event = asKind<EventObject>(object, WaitableObject::Kind::Event);
    if (event == nullptr) {
        return kErrorInvalidHandle;
    }
    StateLock lock(*event);
    event->set();
    return kErrorSuccess;
}

uint32_t resetEvent(KernelObject* object) {
    auto* event = asKind<EventObject>(object, WaitableObject::Kind::Event);
    if (event == nullptr) {
        return kErrorInvalidHandle;
    }
    StateLock lock(*event);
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
    StateLock lock(*semaphore);
    return semaphore->release(count, previous);
}

uint32_t releaseSemaphore(NativeHandle handle, int32_t count, int32_t* previous) {
    return releaseSemaphore(lookupObject(handle).get(), count, previous);
}

}  // namespace platform

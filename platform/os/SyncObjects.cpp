#include "platform/os/SyncObjects.h"

#include <memory>
#include <vector>

#include "platform/os/SystemError.h"
#include "platform/os/Threads.h"
#include "platform/os/Wait.h"

namespace platform {

namespace {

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
// end can abandon them. Changed only under the wait lock. The thread keeps a
// plain pointer, which stays usable while its thread-local data is torn down.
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

class MutexObject : public WaitableObject {
public:
    MutexObject() : WaitableObject(Kind::Mutex) {}
    ~MutexObject() override {
        // All handles are gone while a thread still owns it.
        WaitLockGuard guard;
        unlink();
    }
    bool isSignaledFor(uint64_t thread) const override { return owner_ == 0 || owner_ == thread; }
    bool acquire(uint64_t thread) override {
        if (owner_ == thread) {
            ++count_;
            return false;
        }
        owner_ = thread;
        count_ = 1;
        link(owned());
        bool abandoned = abandoned_;
        abandoned_ = false;
        return abandoned;
    }
    uint32_t release(uint64_t thread) {
        if (owner_ != thread || count_ == 0) {
            return kErrorNotOwner;
        }
        if (--count_ == 0) {
            owner_ = 0;
            unlink();
            notifyWaiters();
        }
        return kErrorSuccess;
    }
    // The owner thread ends while holding the mutex.
    void abandon() {
        owner_ = 0;
        count_ = 0;
        abandoned_ = true;
        unlink();
        notifyWaiters();
    }

private:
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

    uint64_t owner_ = 0;
    uint32_t count_ = 0;
    bool abandoned_ = false;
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
        WaitLockGuard guard;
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
    WaitLockGuard guard;
    event->set();
    return kErrorSuccess;
}

uint32_t resetEvent(KernelObject* object) {
    auto* event = asKind<EventObject>(object, WaitableObject::Kind::Event);
    if (event == nullptr) {
        return kErrorInvalidHandle;
    }
    WaitLockGuard guard;
    event->reset();
    return kErrorSuccess;
}

uint32_t setEvent(NativeHandle handle) { return setEvent(lookupObject(handle).get()); }

uint32_t resetEvent(NativeHandle handle) { return resetEvent(lookupObject(handle).get()); }

NativeHandle createMutex(bool initiallyOwned) {
    auto mutex = std::make_shared<MutexObject>();
    if (initiallyOwned) {
        WaitLockGuard guard;
        mutex->acquire(currentThreadKey());
    }
    return registerObject(std::move(mutex));
}

uint32_t releaseMutex(KernelObject* object) {
    auto* mutex = asKind<MutexObject>(object, WaitableObject::Kind::Mutex);
    if (mutex == nullptr) {
        return kErrorInvalidHandle;
    }
    WaitLockGuard guard;
    return mutex->release(currentThreadKey());
}

uint32_t releaseMutex(NativeHandle handle) { return releaseMutex(lookupObject(handle).get()); }

NativeHandle createSemaphore(int32_t initialCount, int32_t maximumCount) {
    if (maximumCount < 1 || initialCount < 0 || initialCount > maximumCount) {
        return nullptr;
    }
    return registerObject(std::make_shared<SemaphoreObject>(initialCount, maximumCount));
}

uint32_t releaseSemaphore(NativeHandle handle, int32_t count, int32_t* previous) {
    std::shared_ptr<KernelObject> object = lookupObject(handle);
    auto* semaphore = asKind<SemaphoreObject>(object.get(), WaitableObject::Kind::Semaphore);
    if (semaphore == nullptr) {
        return kErrorInvalidHandle;
    }
    WaitLockGuard guard;
    return semaphore->release(count, previous);
}

}  // namespace platform

#include "platform/os/SyncObjects.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/os/SystemError.h"
#include "platform/os/Threads.h"
#include "platform/os/Wait.h"

namespace platform {

namespace {

class EventObject : public WaitableObject {
public:
    EventObject(bool manualReset, bool signaled) : manualReset_(manualReset), signaled_(signaled) {}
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

// The mutexes the calling thread owns, so that its end can abandon them. A
// plain pointer, so that it stays usable while the thread's data is torn down.
using OwnedMutexes = std::vector<std::shared_ptr<MutexObject>>;
thread_local OwnedMutexes* ownedMutexes = nullptr;

OwnedMutexes& owned() {
    if (ownedMutexes == nullptr) {
        ownedMutexes = new OwnedMutexes();
        watchThreadEnd();
    }
    return *ownedMutexes;
}

class MutexObject : public WaitableObject, public std::enable_shared_from_this<MutexObject> {
public:
    bool isSignaledFor(uint64_t thread) const override { return owner_ == 0 || owner_ == thread; }
    bool acquire(uint64_t thread) override {
        if (owner_ == thread) {
            ++count_;
            return false;
        }
        owner_ = thread;
        count_ = 1;
        owned().push_back(shared_from_this());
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
            forget();
            notifyWaiters();
        }
        return kErrorSuccess;
    }
    // The owner thread ends while holding the mutex.
    void abandon(uint64_t thread) {
        if (owner_ == thread) {
            owner_ = 0;
            count_ = 0;
            abandoned_ = true;
            notifyWaiters();
        }
    }

private:
    void forget() {
        auto& list = owned();
        auto found =
            std::find_if(list.begin(), list.end(), [this](const auto& m) { return m.get() == this; });
        if (found != list.end()) {
            list.erase(found);
        }
    }

    uint64_t owner_ = 0;
    uint32_t count_ = 0;
    bool abandoned_ = false;
};

class SemaphoreObject : public WaitableObject {
public:
    SemaphoreObject(int32_t count, int32_t maximum) : count_(count), maximum_(maximum) {}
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

template <class T>
std::shared_ptr<T> find(NativeHandle handle) {
    return std::dynamic_pointer_cast<T>(lookupObject(handle));
}

}  // namespace

void abandonOwnedMutexes() {
    std::unique_ptr<OwnedMutexes> list(ownedMutexes);
    ownedMutexes = nullptr;
    if (list) {
        uint64_t thread = currentThreadKey();
        std::lock_guard<std::mutex> guard(waitLock());
        for (auto& mutex : *list) {
            mutex->abandon(thread);
        }
    }
    // The list goes outside the lock: the last reference may destroy a mutex.
}

NativeHandle createEvent(bool manualReset, bool initialState) {
    return registerObject(std::make_shared<EventObject>(manualReset, initialState));
}

uint32_t setEvent(NativeHandle handle) {
    auto event = find<EventObject>(handle);
    if (!event) {
        return kErrorInvalidHandle;
    }
    std::lock_guard<std::mutex> guard(waitLock());
    event->set();
    return kErrorSuccess;
}

uint32_t resetEvent(NativeHandle handle) {
    auto event = find<EventObject>(handle);
    if (!event) {
        return kErrorInvalidHandle;
    }
    std::lock_guard<std::mutex> guard(waitLock());
    event->reset();
    return kErrorSuccess;
}

NativeHandle createMutex(bool initiallyOwned) {
    auto mutex = std::make_shared<MutexObject>();
    if (initiallyOwned) {
        std::lock_guard<std::mutex> guard(waitLock());
        mutex->acquire(currentThreadKey());
    }
    return registerObject(std::move(mutex));
}

uint32_t releaseMutex(NativeHandle handle) {
    auto mutex = find<MutexObject>(handle);
    if (!mutex) {
        return kErrorInvalidHandle;
    }
    std::lock_guard<std::mutex> guard(waitLock());
    return mutex->release(currentThreadKey());
}

NativeHandle createSemaphore(int32_t initialCount, int32_t maximumCount) {
    if (maximumCount < 1 || initialCount < 0 || initialCount > maximumCount) {
        return nullptr;
    }
    return registerObject(std::make_shared<SemaphoreObject>(initialCount, maximumCount));
}

uint32_t releaseSemaphore(NativeHandle handle, int32_t count, int32_t* previous) {
    auto semaphore = find<SemaphoreObject>(handle);
    if (!semaphore) {
        return kErrorInvalidHandle;
    }
    std::lock_guard<std::mutex> guard(waitLock());
    return semaphore->release(count, previous);
}

}  // namespace platform

#include "platform/os/Wait.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "platform/os/SystemError.h"
#include "platform/os/Threads.h"

namespace platform {

uint64_t currentThreadKey() {
    static std::atomic<uint64_t> next{1};
    thread_local uint64_t key = next.fetch_add(1, std::memory_order_relaxed);
    return key;
}

std::mutex& waitLock() {
    // Never destroyed: threads may still signal objects while the process ends.
    static std::mutex* lock = new std::mutex();
    return *lock;
}

void WaitableObject::removeWaiter(Waiter* waiter) {
    // A wait for any may name one object twice; it registered once per name.
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
}

namespace {

// The guard the calling thread holds, if any. A plain pointer, so that it can
// be used while the thread's other thread-local data is torn down.
thread_local WaitLockGuard* activeGuard = nullptr;

}  // namespace

void WaitableObject::notifyWaiters() {
    for (Waiter* waiter : waiters_) {
        if (activeGuard == nullptr) {
            waiter->wake.notify_one();
            continue;
        }
        waiter->references.fetch_add(1, std::memory_order_relaxed);
        activeGuard->toWake_.push_back(waiter);
    }
}

WaitLockGuard::WaitLockGuard() {
    waitLock().lock();
    activeGuard = this;
}

WaitLockGuard::~WaitLockGuard() {
    activeGuard = nullptr;
    waitLock().unlock();
    for (WaitableObject::Waiter* waiter : toWake_) {
        waiter->wake.notify_one();
        waiter->release();
    }
}

std::shared_ptr<KernelObject> lookupWaitable(NativeHandle handle) {
    std::shared_ptr<KernelObject> object =
        handle == kCurrentThread ? currentThreadObject() : lookupObject(handle);
    if (object && object->asWaitable() == nullptr) {
        object.reset();
    }
    return object;
}

namespace {

uint32_t fail(uint32_t* error, uint32_t code) {
    if (error != nullptr) {
        *error = code;
    }
    return kWaitFailed;
}

// Under the wait lock: takes what the wait asks for when it can, and answers
// the wait result, or kWaitTimeout when it must wait on.
uint32_t tryAcquire(WaitableObject* const* objects, uint32_t count, bool waitAll, uint64_t thread) {
    if (!waitAll) {
        for (uint32_t i = 0; i < count; ++i) {
            if (objects[i]->isSignaledFor(thread)) {
                return objects[i]->acquire(thread) ? kWaitAbandoned0 + i : kWaitObject0 + i;
            }
        }
        return kWaitTimeout;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!objects[i]->isSignaledFor(thread)) {
            return kWaitTimeout;
        }
    }
    uint32_t result = kWaitObject0;
    bool abandoned = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (objects[i]->acquire(thread) && !abandoned) {
            abandoned = true;
            result = kWaitAbandoned0 + i;
        }
    }
    return result;
}

// Waits on objects the caller keeps alive.
uint32_t waitOn(WaitableObject* const* objects, uint32_t count, bool waitAll, uint32_t milliseconds) {
    uint64_t thread = currentThreadKey();
    std::unique_lock<std::mutex> guard(waitLock());
    uint32_t result = tryAcquire(objects, count, waitAll, thread);
    if (result != kWaitTimeout || milliseconds == 0) {
        return result;
    }

    auto* waiter = new WaitableObject::Waiter();
    for (uint32_t i = 0; i < count; ++i) {
        objects[i]->addWaiter(waiter);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (milliseconds == kInfinite) {
            waiter->wake.wait(guard);
        } else if (waiter->wake.wait_until(guard, deadline) == std::cv_status::timeout) {
            result = tryAcquire(objects, count, waitAll, thread);
            break;
        }
        result = tryAcquire(objects, count, waitAll, thread);
        if (result != kWaitTimeout) {
            break;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        objects[i]->removeWaiter(waiter);
    }
    guard.unlock();
    waiter->release();
    return result;
}

// Keeps the objects of one wait alive; only as many slots as handles are built.
class Holders {
public:
    ~Holders() {
        for (uint32_t i = 0; i < count_; ++i) {
            slot(i)->~shared_ptr();
        }
    }
    void add(std::shared_ptr<KernelObject> object) {
        new (slot(count_++)) std::shared_ptr<KernelObject>(std::move(object));
    }

private:
    std::shared_ptr<KernelObject>* slot(uint32_t i) {
        return std::launder(reinterpret_cast<std::shared_ptr<KernelObject>*>(
            storage_ + i * sizeof(std::shared_ptr<KernelObject>)));
    }
    alignas(std::shared_ptr<KernelObject>) unsigned char storage_[kMaximumWaitObjects *
                                                                  sizeof(std::shared_ptr<KernelObject>)];
    uint32_t count_ = 0;
};

}  // namespace

uint32_t waitForObjects(const NativeHandle* handles, uint32_t count, bool waitAll, uint32_t milliseconds,
                        uint32_t* error) {
    if (handles == nullptr || count == 0 || count > kMaximumWaitObjects) {
        return fail(error, kErrorInvalidParameter);
    }
    Holders holders;
    WaitableObject* objects[kMaximumWaitObjects];
    for (uint32_t i = 0; i < count; ++i) {
        std::shared_ptr<KernelObject> object = lookupWaitable(handles[i]);
        if (!object) {
            return fail(error, kErrorInvalidHandle);
        }
        objects[i] = object->asWaitable();
        holders.add(std::move(object));
        if (waitAll && std::find(objects, objects + i, objects[i]) != objects + i) {
            return fail(error, kErrorInvalidParameter);
        }
    }
    return waitOn(objects, count, waitAll, milliseconds);
}

uint32_t waitForObject(NativeHandle handle, uint32_t milliseconds) {
    std::shared_ptr<KernelObject> object = lookupWaitable(handle);
    return waitForObject(object.get(), milliseconds);
}

uint32_t waitForObject(KernelObject* object, uint32_t milliseconds) {
    WaitableObject* waitable = object != nullptr ? object->asWaitable() : nullptr;
    return waitable != nullptr ? waitOn(&waitable, 1, false, milliseconds) : kWaitFailed;
}

}  // namespace platform

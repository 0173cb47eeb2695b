/*
 * Blocks threads until kernel objects are signalled, using one futex word per thread however many
 * objects it waits on. The handle functions resolve and pin the objects, then pass through waitOn,
 * which tries to acquire under the objects' locks and otherwise registers the thread's Waiter with
 * them. notifyWaiters marks those words and wakes sleepers, and the woken thread takes the locks
 * and tries again. Registration, arming and notification happen under the objects' locks, which is
 * what keeps a change from being missed.
 */
#include "platform/os/Wait.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <new>

#include "platform/os/SystemError.h"
#include "platform/os/Threads.h"

namespace platform {

uint64_t currentThreadKey() {
    static std::atomic<uint64_t> next{1};
    // Constant-initialised, so reading it needs no guard.
    thread_local uint64_t key = 0;
    // 0 means no key yet, which is why the counter starts at 1. Relaxed order is enough, since the
    // keys only need to differ.
    if (key == 0) {
        key = next.fetch_add(1, std::memory_order_relaxed);
    }
    return key;
}

// A waiter's word: armed while it looks, notified once something changed,
// sleeping while it is blocked in the kernel on the word.
struct Waiter {
    static constexpr uint32_t kArmed = 0;
    static constexpr uint32_t kNotified = 1;
    static constexpr uint32_t kSleeping = 2;
    std::atomic<uint32_t> state{kArmed};
};

namespace {

// Trivially destructible, so that it stays usable while the thread's other
// thread-local data is torn down.
thread_local Waiter currentWaiter;

long futex(std::atomic<uint32_t>* word, int operation, uint32_t value, const timespec* timeout) {
    return ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), operation | FUTEX_PRIVATE_FLAG, value,
                     timeout, nullptr, FUTEX_BITSET_MATCH_ANY);
}

void wake(Waiter* waiter) {
    // A waiter still armed needs no system call: its own attempt to go from armed to sleeping will
    // fail on the notified value.
    if (waiter->state.exchange(Waiter::kNotified, std::memory_order_acq_rel) == Waiter::kSleeping) {
        wakeWord(waiter->state, 1);
    }
}

// Blocks until the waiter is notified, the deadline passes, or the kernel lets
// it go for nothing; the caller looks again.
void sleepUntilNotified(Waiter& waiter, const WaitDeadline& deadline) {
    uint32_t expected = Waiter::kArmed;
    if (!waiter.state.compare_exchange_strong(expected, Waiter::kSleeping, std::memory_order_acq_rel)) {
        return;  // notified already
    }
    // If a notification lands between the exchange above and the kernel's check, the word no
    // longer holds kSleeping and the kernel returns at once.
    sleepOnWord(waiter.state, Waiter::kSleeping, deadline);
}

timespec now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

}  // namespace

void WaitDeadline::start(uint32_t milliseconds) {
    timespec t = now();
    seconds_ = t.tv_sec + milliseconds / 1000;
    nanoseconds_ = t.tv_nsec + static_cast<int64_t>(milliseconds % 1000) * 1000000;
    // Both parts are below one second, so one carry is enough. From 10 s 700000000 ns, 2500 ms
    // gives 12 s 1200000000 ns, carried to 13 s 200000000 ns.
    if (nanoseconds_ >= 1000000000) {
        seconds_ += 1;
        nanoseconds_ -= 1000000000;
    }
}

bool WaitDeadline::passed() const {
    if (infinite_) {
        return false;
    }
    timespec t = now();
    return t.tv_sec > seconds_ || (t.tv_sec == seconds_ && t.tv_nsec >= nanoseconds_);
}

bool sleepOnWord(std::atomic<uint32_t>& word, uint32_t expected, const WaitDeadline& deadline) {
    timespec at{};
    at.tv_sec = static_cast<time_t>(deadline.seconds_);
    at.tv_nsec = static_cast<long>(deadline.nanoseconds_);
    // FUTEX_WAIT_BITSET takes an absolute time on the monotonic clock, the clock WaitDeadline
    // uses, so repeated sleeps share one deadline without recomputing it.
    long result = futex(&word, FUTEX_WAIT_BITSET, expected, deadline.infinite_ ? nullptr : &at);
    // False means the deadline passed. True also covers signals and a word that had already
    // changed, so callers must look at their condition again.
    return result == 0 || errno != ETIMEDOUT;
}

void wakeWord(std::atomic<uint32_t>& word, int count) {
    futex(&word, FUTEX_WAKE, static_cast<uint32_t>(count), nullptr);
}

void WaitableObject::addWaiter(Waiter* waiter) {
    waiters_.push_back(waiter);
    // waitersChanged hears of the step from no waiters to one, and in removeWaiter of the step
    // back to none, not of those in between.
    if (waiters_.size() == 1) {
        waitersChanged(true);
    }
}

void WaitableObject::removeWaiter(Waiter* waiter) {
    auto found = std::find(waiters_.begin(), waiters_.end(), waiter);
    if (found == waiters_.end()) {
        return;
    }
    waiters_.erase(found);
    if (waiters_.empty()) {
        waitersChanged(false);
    }
}

void WaitableObject::notifyWaiters() {
    // Woken under the lock: a waiter only leaves after taking it, so it is
    // still there to be woken.
    for (Waiter* waiter : waiters_) {
        wake(waiter);
    }
}

std::shared_ptr<KernelObject> lookupWaitable(NativeHandle handle) {
    // The reference returned keeps the object alive through a wait even if its handle is closed
    // meanwhile.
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

// Under the objects' locks: takes what the wait asks for when it can, and
// answers the wait result, or kWaitTimeout when it must wait on.
uint32_t tryAcquire(WaitableObject* const* objects, uint32_t count, bool waitAll, uint64_t thread) {
    // For a wait on any object the lowest signalled index wins and nothing else is acquired. With
    // objects 1 and 3 signalled the answer is kWaitObject0 + 1, or kWaitAbandoned0 + 1 if acquire
    // reports abandonment.
    if (!waitAll) {
        for (uint32_t i = 0; i < count; ++i) {
            if (objects[i]->isSignaledFor(thread)) {
                return objects[i]->acquire(thread) ? kWaitAbandoned0 + i : kWaitObject0 + i;
            }
        }
        return kWaitTimeout;
    }
    // All are tested before one is acquired, so a wait that cannot be met yet leaves the objects
    // unchanged.
    for (uint32_t i = 0; i < count; ++i) {
        if (!objects[i]->isSignaledFor(thread)) {
            return kWaitTimeout;
        }
    }
    uint32_t result = kWaitObject0;
    bool abandoned = false;
    for (uint32_t i = 0; i < count; ++i) {
        // acquire must stand first in the condition: with the operands swapped, objects after the
        // first abandoned one would not be acquired.
        if (objects[i]->acquire(thread) && !abandoned) {
            abandoned = true;
            result = kWaitAbandoned0 + i;
        }
    }
    return result;
}

// The distinct objects of a wait in address order: their locks are always
// taken in that order, so two waits never hold one each of two locks they
// both need.
class LockSet {
public:
    LockSet(WaitableObject* const* objects, uint32_t count) : count_(count) {
        std::copy(objects, objects + count, objects_);
        if (count_ > 1) {
            std::sort(objects_, objects_ + count_);
            // A wait for any object may name one twice. {B, A, B} becomes {A, B}, so each lock is
            // taken once and the waiter is registered once. The caller's array keeps its order,
            // which the result index refers to.
            count_ = static_cast<uint32_t>(std::unique(objects_, objects_ + count_) - objects_);
        }
    }
    void lock() {
        for (uint32_t i = 0; i < count_; ++i) {
            objects_[i]->lockState();
        }
    }
    void unlock() {
        // Counts an unsigned index down from count_ - 1 to 0; the test comes before the decrement
        // takes effect in the body.
        for (uint32_t i = count_; i-- > 0;) {
            objects_[i]->unlockState();
        }
    }
    void addWaiter(Waiter* waiter) {
        for (uint32_t i = 0; i < count_; ++i) {
            objects_[i]->addWaiter(waiter);
        }
    }
    void removeWaiter(Waiter* waiter) {
        for (uint32_t i = 0; i < count_; ++i) {
            objects_[i]->removeWaiter(waiter);
        }
    }

private:
    WaitableObject* objects_[kMaximumWaitObjects];
    uint32_t count_;
};

// Waits on objects the caller keeps alive.
uint32_t waitOn(WaitableObject* const* objects, uint32_t count, bool waitAll, uint32_t milliseconds) {
    uint64_t thread = currentThreadKey();
    WaitDeadline deadline(milliseconds);
    if (count == 1) {
        uint32_t result = objects[0]->waitAlone(thread, deadline, milliseconds);
        // kWaitLocked sends a single-object wait on to the general path below; other answers are
        // final.
        if (result != kWaitLocked) {
            return result;
        }
    }
    LockSet locks(objects, count);
    locks.lock();
    uint32_t result = tryAcquire(objects, count, waitAll, thread);
    // Success and a zero timeout both leave here, before a waiter is registered.
    if (result != kWaitTimeout || milliseconds == 0) {
        locks.unlock();
        return result;
    }
    // One waiter per thread is enough, because a thread is blocked in one wait at a time.
    Waiter& waiter = currentWaiter;
    // The locks have been held since the failed attempt, so no change can slip in between looking
    // and registering.
    locks.addWaiter(&waiter);
    for (;;) {
        // Armed under the locks: a change after this look notifies the waiter.
        waiter.state.store(Waiter::kArmed, std::memory_order_relaxed);
        locks.unlock();
        sleepUntilNotified(waiter, deadline);
        locks.lock();
        result = tryAcquire(objects, count, waitAll, thread);
        // The deadline is tested after the attempt, so an object signalled just as time runs out
        // still counts. A wakeup that brought nothing goes round again.
        if (result != kWaitTimeout || deadline.passed()) {
            break;
        }
    }
    // Removed while the locks are held, so a notifier walking the list under an object's lock does
    // not meet a waiter that has left.
    locks.removeWaiter(&waiter);
    locks.unlock();
    return result;
}

// Keeps the objects of one wait alive; only as many slots as handles are built.
class Holders {
public:
    ~Holders() {
        // Destroys just the slots that were built, which matters when waitForObjects returns early
        // on a bad handle.
        for (uint32_t i = 0; i < count_; ++i) {
            slot(i)->~shared_ptr();
        }
    }
    void add(std::shared_ptr<KernelObject> object) {
        // Has no bounds check; waitForObjects limits the count to kMaximumWaitObjects before
        // adding.
        new (slot(count_++)) std::shared_ptr<KernelObject>(std::move(object));
    }

private:
    std::shared_ptr<KernelObject>* slot(uint32_t i) {
        return std::launder(reinterpret_cast<std::shared_ptr<KernelObject>*>(
            storage_ + i * sizeof(std::shared_ptr<KernelObject>)));
    }
    // Raw storage avoids constructing the full set of pointers for a wait that names a few
    // objects.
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
    KernelObject* objects[kMaximumWaitObjects];
    for (uint32_t i = 0; i < count; ++i) {
        std::shared_ptr<KernelObject> object = lookupWaitable(handles[i]);
        if (!object) {
            return fail(error, kErrorInvalidHandle);
        }
        // The raw pointer is taken before the move, which leaves `object` empty.
        objects[i] = object.get();
        holders.add(std::move(object));
        // A wait for all objects must name distinct ones, so a repeat of an earlier entry is
        // refused. A wait for any accepts repeats, and LockSet merges them.
        if (waitAll && std::find(objects, objects + i, objects[i]) != objects + i) {
            return fail(error, kErrorInvalidParameter);
        }
    }
    // `holders` lives until this call returns, which keeps the raw pointers valid during the wait.
    return waitForObjects(objects, count, waitAll, milliseconds, error);
}

uint32_t waitForObjects(KernelObject* const* objects, uint32_t count, bool waitAll, uint32_t milliseconds,
                        uint32_t* error) {
    if (objects == nullptr || count == 0 || count > kMaximumWaitObjects) {
        return fail(error, kErrorInvalidParameter);
    }
    WaitableObject* waitables[kMaximumWaitObjects];
    for (uint32_t i = 0; i < count; ++i) {
        // Callers can come here directly with pointers, so null entries, kinds that cannot be
        // waited on and duplicates are checked again. The caller must keep the objects alive.
        waitables[i] = objects[i] != nullptr ? objects[i]->asWaitable() : nullptr;
        if (waitables[i] == nullptr) {
            return fail(error, kErrorInvalidHandle);
        }
        if (waitAll && std::find(waitables, waitables + i, waitables[i]) != waitables + i) {
            return fail(error, kErrorInvalidParameter);
        }
    }
    return waitOn(waitables, count, waitAll, milliseconds);
}

uint32_t waitForObject(NativeHandle handle, uint32_t milliseconds) {
    std::shared_ptr<KernelObject> object = lookupWaitable(handle);
    // An unknown handle gives a null pointer here, which the overload below answers with
    // kWaitFailed.
    return waitForObject(object.get(), milliseconds);
}

uint32_t waitForObject(KernelObject* object, uint32_t milliseconds) {
    WaitableObject* waitable = object != nullptr ? object->asWaitable() : nullptr;
    return waitable != nullptr ? waitOn(&waitable, 1, false, milliseconds) : kWaitFailed;
}

}  // namespace platform

/*
 * Keeps one platform semaphore in a Handle; the waiting and releasing methods test that handle
 * first, so before create() succeeds they return at once without a count. The two spin functions
 * work apart from it, on a plain word claimed by atomic exchange.
 */
#include "base/system/Semaphore.h"

#include <atomic>
#include <thread>

#include "platform/os/SyncObjects.h"
#include "platform/os/Threads.h"
#include "platform/os/Wait.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

bool Semaphore::create() {
    if (handle_.isOpen()) {
        return false;
    }
    platform::NativeHandle native = platform::createSemaphore(0, 999999);
    if (native == nullptr) {
        return false;
    }
    handle_ = Handle::make(native);
    return true;
}

bool Semaphore::tryWait() {
    return handle_.isOpen() && platform::waitForObject(handle_.get(), 0) == platform::kWaitObject0;
}

void Semaphore::wait() {
    if (handle_.isOpen()) {
        platform::waitForObject(handle_.get(), platform::kInfinite);
    }
}

// Division drops the remainder: 1,999 becomes 1 ms, and a value under 1,000 becomes 0, which polls
// like tryWait().
bool Semaphore::wait(uint32_t microseconds) {
    return handle_.isOpen() &&
           platform::waitForObject(handle_.get(), microseconds / 1000) == platform::kWaitObject0;
}

int32_t Semaphore::release(int32_t count) {
    int32_t previous = 0;
    if (!handle_.isOpen() || platform::releaseSemaphore(handle_.get(), count, &previous) != 0) {
        return 0;
    }
    return previous;
}

uint32_t Semaphore::close() { return handle_.close(); }

// A losing exchange also stores 0xFFFFFFFF, so the word stays taken; only the caller that reads 0
// owns it.
uint32_t tryTake(uint32_t& word) { return std::atomic_ref<uint32_t>(word).exchange(0xFFFFFFFFu); }

bool trySpin(uint32_t& word, uint32_t tries) {
    for (uint32_t i = 0; i < tries; ++i) {
        if (tryTake(word) == 0) {
            return true;
        }
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#else
        std::this_thread::yield();
#endif
    }
    return false;
}

uint32_t getCurrentThreadId() { return platform::currentThreadId(); }

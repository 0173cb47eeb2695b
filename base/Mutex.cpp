#include "base/Mutex.h"

#include "base/KernelHandle.h"
#include "platform/os/SyncObjects.h"
#include "platform/os/Wait.h"

bool Mutex::create() {
    if (handle_.get() != nullptr) {
        return false;
    }
    handle_ = KernelHandleImpl::make(platform::createMutex(false));
    return handle_.get() != nullptr;
}

void Mutex::lock() {
    if (auto* mutex = KernelHandleImpl::objectOf(handle_)) {
        platform::waitForObject(mutex, platform::kInfinite);
    }
}

void Mutex::unlock() {
    if (auto* mutex = KernelHandleImpl::objectOf(handle_)) {
        platform::releaseMutex(mutex);
    }
}

namespace {

Mutex createProcessMutex() {
    Mutex mutex;
    mutex.create();
    return mutex;
}

}  // namespace

// Built before, and torn down after, the process-wide state that it guards
// (the named properties), whatever the order of the translation units.
__attribute__((init_priority(1000))) Mutex processMutex = createProcessMutex();

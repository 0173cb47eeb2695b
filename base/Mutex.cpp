#include "base/Mutex.h"

#include "platform/os/SyncObjects.h"
#include "platform/os/Wait.h"

bool Mutex::create() {
    if (handle_.get() != nullptr) {
        return false;
    }
    handle_ = Handle::make(platform::createMutex(false));
    return handle_.get() != nullptr;
}

void Mutex::lock() {
    if (handle_.get() != nullptr) {
        platform::waitForObject(handle_.get(), platform::kInfinite);
    }
}

void Mutex::unlock() {
    if (handle_.get() != nullptr) {
        platform::releaseMutex(handle_.get());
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

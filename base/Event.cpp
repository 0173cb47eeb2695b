#include "base/Event.h"

#include "platform/os/SyncObjects.h"
#include "platform/os/Wait.h"

bool Event::create(bool manualReset) {
    if (handle_.get() != nullptr) {
        return false;
    }
    handle_ = Handle::make(platform::createEvent(manualReset, false));
    return handle_.get() != nullptr;
}

void Event::reset() {
    if (handle_.get() != nullptr) {
        platform::resetEvent(handle_.get());
    }
}

void Event::set() {
    if (handle_.get() != nullptr) {
        platform::setEvent(handle_.get());
    }
}

bool Event::isSignaled() {
    return handle_.get() != nullptr && platform::waitForObject(handle_.get(), 0) == platform::kWaitObject0;
}

void Event::wait() {
    if (handle_.get() != nullptr) {
        platform::waitForObject(handle_.get(), platform::kInfinite);
    }
}

bool Event::waitFor(uint32_t microseconds) {
    return handle_.get() != nullptr &&
           platform::waitForObject(handle_.get(), microseconds / 1000) == platform::kWaitObject0;
}

/*
 * Keeps an event object in a counted Handle and looks it up again on each call. With an empty
 * handle, set, reset and wait return at once, and the two checks answer false.
 */
#include "base/Event.h"

#include "base/KernelHandle.h"
#include "platform/os/SyncObjects.h"
#include "platform/os/Wait.h"

bool Event::create(bool manualReset) {
    if (handle_.get() != nullptr) {
        return false;
    }
    handle_ = KernelHandleImpl::make(platform::createEvent(manualReset, false));
    return handle_.get() != nullptr;
}

void Event::reset() {
    if (auto* event = KernelHandleImpl::objectOf(handle_)) {
        platform::resetEvent(event);
    }
}

void Event::set() {
    if (auto* event = KernelHandleImpl::objectOf(handle_)) {
        platform::setEvent(event);
    }
}

bool Event::isSignaled() {
    auto* event = KernelHandleImpl::objectOf(handle_);
    return event != nullptr && platform::waitForObject(event, 0) == platform::kWaitObject0;
}

void Event::wait() {
    if (auto* event = KernelHandleImpl::objectOf(handle_)) {
        platform::waitForObject(event, platform::kInfinite);
    }
}

bool Event::waitFor(uint32_t microseconds) {
    auto* event = KernelHandleImpl::objectOf(handle_);
    // A timeout and a failed wait both answer false, so callers cannot tell them apart. 2,500
    // microseconds wait 2 milliseconds.
    return event != nullptr && platform::waitForObject(event, microseconds / 1000) == platform::kWaitObject0;
}

/*
 * Ties a platform thread slot to a counted HandleImpl, through which getValue and setValue reach
 * the calling thread's pointer.
 */
#include "base/ThreadLocalStorage.h"

#include "platform/os/ThreadSlots.h"

ThreadLocalStorage::HandleImpl::~HandleImpl() {
    // Needs no check for a missing slot: create builds a HandleImpl only after the allocation has
    // succeeded.
    platform::freeThreadSlot(static_cast<uint32_t>(index));
    index = platform::kNoThreadSlot;
}

bool ThreadLocalStorage::create() {
    if (impl_) {
        return false;
    }
    uint32_t slot = platform::allocateThreadSlot();
    if (slot == platform::kNoThreadSlot) {
        return false;
    }
    impl_ = Reference<HandleImpl>(new HandleImpl(slot));
    return true;
}

void* ThreadLocalStorage::getValue() const {
    return impl_ ? platform::getThreadSlotValue(static_cast<uint32_t>(impl_.get()->index)) : nullptr;
}

void ThreadLocalStorage::setValue(void* value) {
    if (impl_) {
        platform::setThreadSlotValue(static_cast<uint32_t>(impl_.get()->index), value);
    }
}

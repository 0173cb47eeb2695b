/*
 * Maps slots straight onto pthread keys, the slot number being the key itself, and turns
 * kNoThreadSlot away before it reaches pthread.
 */
#include "platform/os/ThreadSlots.h"

#include <pthread.h>

namespace platform {

uint32_t allocateThreadSlot() {
    pthread_key_t key;
    // No destructor is registered, so whoever set a value must release it before the thread ends.
    if (pthread_key_create(&key, nullptr) != 0) {
        return kNoThreadSlot;
    }
    return static_cast<uint32_t>(key);
}

void* getThreadSlotValue(uint32_t slot) {
    return slot == kNoThreadSlot ? nullptr : pthread_getspecific(static_cast<pthread_key_t>(slot));
}

bool setThreadSlotValue(uint32_t slot, void* value) {
    return slot != kNoThreadSlot && pthread_setspecific(static_cast<pthread_key_t>(slot), value) == 0;
}

bool freeThreadSlot(uint32_t slot) {
    return slot != kNoThreadSlot && pthread_key_delete(static_cast<pthread_key_t>(slot)) == 0;
}

}  // namespace platform

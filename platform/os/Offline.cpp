/*
 * Holds one state for the whole process in an atomic, so threads read and change it without a
 * lock; an unknown state is refused and the old one stays.
 */
#include "platform/os/Offline.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<uint32_t> connectedState{kInternetStateConnected};
}

uint32_t getInternetConnectedState() { return connectedState.load(std::memory_order_acquire); }

bool setInternetConnectedState(uint32_t state, uint32_t /*flags*/) {
    if (state != kInternetStateConnected && state != kInternetStateDisconnectedByUser) {
        return false;
    }
    connectedState.store(state, std::memory_order_release);
    return true;
}

}  // namespace platform

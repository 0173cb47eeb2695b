/*
 * Starts and ends COM on the calling thread, with a process-wide flag that uninitializeCom checks
 * before it calls the platform.
 */
#include "base/ComThreadStartup.h"

#include <atomic>

#include "platform/os/ComApartment.h"

namespace {

std::atomic<bool> comLoaded{false};

}  // namespace

bool loadComLibrary() {
    comLoaded.store(true);
    return true;
}

uint32_t freeComLibrary() {
    comLoaded.store(false);
    return 0;
}

bool startComOnThread(bool multithreaded, bool& owesUninitialize) {
    owesUninitialize = false;
    if (!loadComLibrary()) {
        return false;
    }
    const platform::HRESULT result = platform::comInitialize(
        (multithreaded ? platform::COINIT_MULTITHREADED : platform::COINIT_APARTMENTTHREADED) |
        platform::COINIT_SPEED_OVER_MEMORY);
    // S_FALSE, for a thread already initialized, must also be balanced by an uninitialize.
    // RPC_E_CHANGED_MODE counts as started, since COM runs there in the other mode, but owes
    // nothing.
    owesUninitialize = result == platform::S_OK || result == platform::S_FALSE;
    return owesUninitialize || result == platform::RPC_E_CHANGED_MODE;
}

bool initializeCom(bool multithreaded) {
    bool owesUninitialize = false;
    return startComOnThread(multithreaded, owesUninitialize);
}

void uninitializeCom() {
    if (comLoaded.load()) {
        platform::comUninitialize();
    }
}

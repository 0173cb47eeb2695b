/*
 * Counts start-ups per thread and fixes the mode at the first one; the record is thread-local, so
 * it needs no lock.
 */
#include "platform/os/ComApartment.h"

namespace platform {
namespace {

struct Apartment {
    uint32_t count = 0;
    bool apartmentThreaded = false;
};

thread_local Apartment apartment;

}  // namespace

HRESULT comInitialize(uint32_t flags) {
    const bool wantApartment = (flags & COINIT_APARTMENTTHREADED) != 0;
    if (apartment.count == 0) {
        // The mode left from an earlier round is overwritten here, which is why comUninitialize
        // need not reset it.
        apartment.apartmentThreaded = wantApartment;
        apartment.count = 1;
        return S_OK;
    }
    if (apartment.apartmentThreaded != wantApartment) {
        return RPC_E_CHANGED_MODE;
    }
    ++apartment.count;
    return S_FALSE;
}

void comUninitialize() {
    if (apartment.count > 0) {
        --apartment.count;
    }
}

uint32_t comInitializeCount() { return apartment.count; }

}  // namespace platform

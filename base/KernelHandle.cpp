/*
 * Looks up the kernel object once, when the native handle is wrapped.
 */
#include "base/KernelHandle.h"

Handle KernelHandleImpl::make(Handle::Native native) {
    if (native == nullptr) {
        return Handle();
    }
    return Handle::adopt(new KernelHandleImpl(native, platform::lookupObject(native)));
}

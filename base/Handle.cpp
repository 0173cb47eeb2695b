/*
 * Runs the shared implementation behind Handle copies. They all point to one HandleImpl, so
 * closing through any copy clears the native handle the others read.
 */
#include "base/Handle.h"

// A virtual call in a destructor runs this class's close, so a subclass override is not reached
// from here.
Handle::HandleImpl::~HandleImpl() { close(); }

uint32_t Handle::HandleImpl::close() {
    if (native_ == nullptr) {
        return 0;
    }
    // Cleared before closing, so a second close, or the destructor after an explicit one, finds
    // null and answers 0.
    Native old = native_;
    native_ = nullptr;
    // These two constants stand for the caller itself and are not closed.
    if (old == platform::kCurrentProcess || old == platform::kCurrentThread) {
        return 0;
    }
    return platform::closeHandle(old);
}

Handle Handle::HandleImpl::duplicate(bool inheritable, uint32_t& error) {
    error = 0;
    if (native_ == nullptr) {
        return Handle();
    }
    Native copy = nullptr;
    error = platform::duplicateHandle(native_, inheritable, copy);
    // The copy gets a plain HandleImpl with its own byte counters at 0.
    return error == 0 ? Handle::make(copy) : Handle();
}

Handle Handle::make(Native native) {
    Handle handle;
    if (native != nullptr) {
        handle.impl_ = Reference<HandleImpl>(new HandleImpl(native));
    }
    return handle;
}

Handle Handle::adopt(HandleImpl* impl) {
    Handle handle;
    handle.impl_ = Reference<HandleImpl>(impl);
    return handle;
}

uint32_t Handle::close() {
    if (!impl_) {
        return 0;
    }
    // Keeps the implementation alive after impl_ is emptied, even when this was the last owner.
    Reference<HandleImpl> keep = impl_;
    impl_.reset();
    return keep->close();
}

Handle Handle::duplicate(bool inheritable, uint32_t& error) const {
    error = 0;
    if (!impl_) {
        return Handle();
    }
    return impl_->duplicate(inheritable, error);
}

uint32_t Handle::getType() const { return platform::getFileType(get()); }

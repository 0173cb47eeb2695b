#pragma once
// A Handle implementation that also keeps the kernel object its native handle
// names, so that events, mutexes and threads reach their object without a
// table look-up on every call. Once the handle is closed the object counts as
// gone, as it would for a look-up.

#include <memory>

#include "base/Handle.h"

class KernelHandleImpl : public Handle::HandleImpl {
public:
    KernelHandleImpl(Handle::Native native, std::shared_ptr<platform::KernelObject> object)
        : HandleImpl(native), object_(std::move(object)) {}

    platform::KernelObject* object() const { return native_ != nullptr ? object_.get() : nullptr; }

    // A Handle over a new native handle (empty for null).
    static Handle make(Handle::Native native);
    // The object of a Handle made by make(); null when it is empty or closed.
    static platform::KernelObject* objectOf(const Handle& handle) {
        auto* impl = static_cast<KernelHandleImpl*>(handle.getImpl());
        return impl != nullptr ? impl->object() : nullptr;
    }

private:
    std::shared_ptr<platform::KernelObject> object_;
};

#pragma once
// Counted owner of one native handle, shared by its copies. The handle is
// closed when the last copy goes, or at once for all copies by close().

#include <cstdint>

#include "base/Reference.h"
#include "platform/os/HandleTable.h"

class Handle {
public:
    using Native = platform::NativeHandle;

    class HandleImpl : public ReferenceCountable {
    public:
        explicit HandleImpl(Native native) : native_(native) {}
        ~HandleImpl() override;
        virtual uint32_t close();
        // A new handle to the same object; the error code is 0 on success.
        virtual Handle duplicate(bool inheritable, uint32_t& error);

        Native native() const { return native_; }
        uint64_t bytesRead = 0;
        uint64_t bytesWritten = 0;

    protected:
        Native native_;
    };

    Handle() = default;
    static Handle make(Native native);
    // Wraps an implementation made by a subclass (sockets and the like).
    static Handle adopt(HandleImpl* impl);

    Native get() const { return impl_ ? impl_->native() : nullptr; }
    bool isOpen() const { return get() != nullptr; }
    HandleImpl* getImpl() const { return impl_.get(); }
    // Drops this owner's reference; the last one closes the native handle.
    void release() { impl_.reset(); }
    // Closes the native handle for every owner and empties this Handle.
    uint32_t close();
    Handle duplicate(bool inheritable, uint32_t& error) const;
    // 0 character device, 1 disk file, 2 pipe or socket, 3 anything else.
    uint32_t getType() const;

private:
    Reference<HandleImpl> impl_;
};

#pragma once
// Native handles on Linux: pointer-sized values that name kernel objects in a
// process-wide table. Values are never reused, so a closed or stale handle is
// simply absent and every call on it answers ERROR_INVALID_HANDLE (6) instead
// of touching another object.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

using NativeHandle = void*;

// Pseudo handles of the current process and thread; never closed.
inline NativeHandle const kCurrentProcess = reinterpret_cast<NativeHandle>(static_cast<intptr_t>(-1));
inline NativeHandle const kCurrentThread = reinterpret_cast<NativeHandle>(static_cast<intptr_t>(-2));

// File kinds as the file-type query answers them.
enum FileType : uint32_t { kFileTypeChar = 0, kFileTypeDisk = 1, kFileTypePipe = 2, kFileTypeUnknown = 3 };

class WaitableObject;

// Base of everything a handle can name. Objects stay alive while a handle or a
// running call holds them; closing a handle only removes its table entry.
class KernelObject {
public:
    virtual ~KernelObject();
    virtual FileType fileType() const { return kFileTypeUnknown; }
    // The object as something a thread can wait on, or null.
    virtual WaitableObject* asWaitable() { return nullptr; }
    // The descriptor behind the object, or -1 when it has none.
    virtual int descriptor() const { return -1; }
};

// An open file descriptor; closed when the last holder lets go.
class DescriptorObject : public KernelObject {
public:
    explicit DescriptorObject(int fd) : fd_(fd) {}
    ~DescriptorObject() override;
    FileType fileType() const override;
    int descriptor() const override { return fd_; }

private:
    int fd_;
};

// Adds an object to the table and answers its new handle. An inheritable handle
// is one that child processes are meant to receive.
NativeHandle registerObject(std::shared_ptr<KernelObject> object, bool inheritable = false);
// Adds a descriptor (the table takes ownership of it).
NativeHandle registerDescriptor(int fd);
// The object a handle names, or null for a null, closed, stale or pseudo handle.
std::shared_ptr<KernelObject> lookupObject(NativeHandle handle);
// Removes a handle: 0, or 6 when the handle names nothing.
uint32_t closeHandle(NativeHandle handle);
// A new handle naming the same object, with its own inheritable flag: 0, or 6
// when the handle names nothing.
uint32_t duplicateHandle(NativeHandle handle, bool inheritable, NativeHandle& copy);
inline uint32_t duplicateHandle(NativeHandle handle, NativeHandle& copy) {
    return duplicateHandle(handle, false, copy);
}
// Whether the handle names an object and was made inheritable.
bool isInheritableHandle(NativeHandle handle);
// The objects that inheritable handles name, each once.
std::vector<std::shared_ptr<KernelObject>> listInheritableObjects();
// The file kind of the object a handle names; unknown for anything else.
FileType getFileType(NativeHandle handle);

}  // namespace platform

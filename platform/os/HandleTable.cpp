#include "platform/os/HandleTable.h"

#include "platform/os/SystemError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

struct Entry {
    std::shared_ptr<KernelObject> object;
    bool inheritable = false;
};

struct Table {
    std::mutex lock;
    std::unordered_map<uintptr_t, Entry> objects;
    uintptr_t next = 0x100;
};

Table& table() {
    // Built on first use and never destroyed, so handles closed from static
    // destructors of other libraries still find it.
    static Table* instance = new Table();
    return *instance;
}

}  // namespace

KernelObject::~KernelObject() = default;

DescriptorObject::~DescriptorObject() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

FileType DescriptorObject::fileType() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        return kFileTypeUnknown;
    }
    if (S_ISCHR(info.st_mode)) {
        return kFileTypeChar;
    }
    if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) {
        return kFileTypeDisk;
    }
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
        return kFileTypePipe;
    }
    return kFileTypeUnknown;
}

NativeHandle registerObject(std::shared_ptr<KernelObject> object, bool inheritable) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, Entry{std::move(object), inheritable});
    return reinterpret_cast<NativeHandle>(value);
}

NativeHandle registerDescriptor(int fd) { return registerObject(std::make_shared<DescriptorObject>(fd)); }

std::shared_ptr<KernelObject> lookupObject(NativeHandle handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto found = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return found == t.objects.end() ? nullptr : found->second.object;
}

uint32_t closeHandle(NativeHandle handle) {
    std::shared_ptr<KernelObject> removed;
    {
        Table& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        auto found = t.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (found == t.objects.end()) {
            return kErrorInvalidHandle;
        }
        removed = std::move(found->second.object);
        t.objects.erase(found);
    }
    // The object is released outside the lock: its destructor may close a descriptor.
    return 0;
}

uint32_t duplicateHandle(NativeHandle handle, bool inheritable, NativeHandle& copy) {
    copy = nullptr;
    auto object = lookupObject(handle);
    if (!object) {
        return kErrorInvalidHandle;
    }
    copy = registerObject(std::move(object), inheritable);
    return 0;
}

bool isInheritableHandle(NativeHandle handle) {
    if (handle == nullptr) {
        return false;
    }
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto found = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return found != t.objects.end() && found->second.inheritable;
}

FileType getFileType(NativeHandle handle) {
    auto object = lookupObject(handle);
    return object ? object->fileType() : kFileTypeUnknown;
}

}  // namespace platform

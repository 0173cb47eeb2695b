/*
 * Maps handle values to shared objects for the whole process. registerObject draws a fresh value
 * from an atomic counter and files the object in the shard that value selects; look-ups go to the
 * same shard and copy the shared pointer under its lock. A caller therefore keeps its object even
 * if another thread closes the handle meanwhile. Duplicating is a look-up followed by a
 * registration, so both handles share one object.
 */
#include "platform/os/HandleTable.h"

#include "platform/os/SystemError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

// The flag belongs to the handle, not the object: two handles of one object may differ in it.
struct Entry {
    std::shared_ptr<KernelObject> object;
    bool inheritable = false;
};

// Handles are spread over shards by value, each with its own lock, so that
// look-ups of different handles on different threads do not meet.
constexpr size_t kShards = 64;

// The alignment keeps the locks of neighbouring shards off a shared 64-byte cache line, where
// threads would slow each other down.
struct alignas(64) Shard {
    std::mutex lock;
    std::unordered_map<uintptr_t, Entry> objects;
};

struct Table {
    std::atomic<uintptr_t> next{0x100};
    Shard shards[kShards];

    // Values are multiples of 4, so the two low bits are dropped first: 0x100 goes to shard 0 and
    // 0x104 to shard 1. Without the shift only 16 of the 64 shards would be used.
    Shard& shardOf(uintptr_t value) { return shards[(value >> 2) % kShards]; }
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

// Block devices count as disks and sockets as pipes; a directory, or a descriptor fstat refuses,
// is unknown.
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
    // Relaxed order is enough: the counter only has to give distinct values, and the shard's lock
    // publishes the entry.
    uintptr_t value = t.next.fetch_add(4, std::memory_order_relaxed);
    Shard& shard = t.shardOf(value);
    std::lock_guard<std::mutex> guard(shard.lock);
    shard.objects.emplace(value, Entry{std::move(object), inheritable});
    return reinterpret_cast<NativeHandle>(value);
}

NativeHandle registerDescriptor(int fd) { return registerObject(std::make_shared<DescriptorObject>(fd)); }

std::shared_ptr<KernelObject> lookupObject(NativeHandle handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    Shard& shard = table().shardOf(reinterpret_cast<uintptr_t>(handle));
    std::lock_guard<std::mutex> guard(shard.lock);
    auto found = shard.objects.find(reinterpret_cast<uintptr_t>(handle));
    return found == shard.objects.end() ? nullptr : found->second.object;
}

// Finding and erasing happen under one hold of the lock, so of two threads closing the same handle
// one succeeds and the other gets the error. The object lives on while a duplicate or a running
// call holds it.
uint32_t closeHandle(NativeHandle handle) {
    std::shared_ptr<KernelObject> removed;
    {
        Shard& shard = table().shardOf(reinterpret_cast<uintptr_t>(handle));
        std::lock_guard<std::mutex> guard(shard.lock);
        auto found = shard.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (found == shard.objects.end()) {
            return kErrorInvalidHandle;
        }
        removed = std::move(found->second.object);
        shard.objects.erase(found);
    }
    // The object is released outside the lock: its destructor may close a descriptor.
    return 0;
}

// On failure the copy is null. Pseudo handles are not in the table, so they fail too.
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
    Shard& shard = table().shardOf(reinterpret_cast<uintptr_t>(handle));
    std::lock_guard<std::mutex> guard(shard.lock);
    auto found = shard.objects.find(reinterpret_cast<uintptr_t>(handle));
    return found != shard.objects.end() && found->second.inheritable;
}

// Locks one shard at a time, so the result is no snapshot of a single moment: handles opened or
// closed during the walk may or may not show. The order of the objects is unspecified.
std::vector<std::shared_ptr<KernelObject>> listInheritableObjects() {
    std::vector<std::shared_ptr<KernelObject>> objects;
    for (Shard& shard : table().shards) {
        std::lock_guard<std::mutex> guard(shard.lock);
        for (const auto& [value, entry] : shard.objects) {
            // Objects are compared by pointer, so two inheritable handles of one object add it
            // once. The search is linear in the objects found so far.
            if (entry.inheritable &&
                std::find(objects.begin(), objects.end(), entry.object) == objects.end()) {
                objects.push_back(entry.object);
            }
        }
    }
    return objects;
}

// The object is asked after the shard's lock is released, so its system call delays no other
// look-up.
FileType getFileType(NativeHandle handle) {
    auto object = lookupObject(handle);
    return object ? object->fileType() : kFileTypeUnknown;
}

}  // namespace platform

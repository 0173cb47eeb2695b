/*
 * Counts the holders of each native handle and traces handles that are misused. Registering and
 * unregistering change the entries under one lock, and a finding goes from there through report to
 * the debug trace and then to applyHandleErrorMode. The free functions answer from the platform
 * layer and use no registry state, so report can call them while the lock is held.
 */
#include "base/system/HandleRegistry.h"

#include "base/CodePage.h"
#include "base/DebugTrace.h"
#include "base/Diagnostics.h"
#include "base/Exception.h"
#include "base/NamedProperties.h"
#include "base/SystemLibraries.h"
#include "platform/os/ObjectTypes.h"

namespace {

bool isPseudoHandle(platform::NativeHandle handle) {
    return handle == platform::kCurrentProcess || handle == platform::kCurrentThread;
}

// A value some holders pass for "no handle"; never entered.
platform::NativeHandle const kIgnoredHandle = reinterpret_cast<platform::NativeHandle>(uintptr_t{0x2198BA69});

}  // namespace

std::u16string getHandleObjectTypeName(platform::NativeHandle handle) {
    auto query =
        reinterpret_cast<platform::QueryObjectTypeNameFunction>(getProcAddress(ntdllModule, "NtQueryObject"));
    if (query == nullptr) {
        throwException(NotSupportedException());
    }
    std::u16string name;
    // A query that fails still gives a usable text; only a missing query function throws.
    return query(handle, name) ? name : u"unspecified";
}

bool isValidHandle(platform::NativeHandle handle) { return platform::lookupObject(handle) != nullptr; }

bool isInheritableHandle(platform::NativeHandle handle) { return platform::isInheritableHandle(handle); }

bool isClosableHandle(platform::NativeHandle handle) { return isValidHandle(handle); }

uint32_t getHandleFileType(platform::NativeHandle handle) { return platform::getFileType(handle); }

bool applyHandleErrorMode() {
    if (getPropertyText(kHandleErrorModeProperty) != u"debug") {
        return false;
    }
    debugBreak();
    return true;
}

HandleRegistry& HandleRegistry::instance() {
    // Lives for the whole process, so handles let go during exit still find it.
    static HandleRegistry* registry = new HandleRegistry();
    return *registry;
}

// Must be called with lock_ held: it changes findings_, and std::mutex is not recursive, so
// locking here would deadlock.
void HandleRegistry::report(platform::NativeHandle handle, int32_t count, const char* finding) {
    ++findings_;
    std::u16string type = u"unspecified";
    // Naming the type can throw. The finding is still traced then, with the type left as
    // "unspecified".
    try {
        type = getHandleObjectTypeName(handle);
    } catch (const Exception&) {
    }
    debugTrace(
        "handle %p: %s (type %s, file type %u, closable %d, inheritable %d, valid %d, registrations %d)\n",
        static_cast<const void*>(handle), finding, toUTF8(type), getHandleFileType(handle),
        int(isClosableHandle(handle)), int(isInheritableHandle(handle)), int(isValidHandle(handle)), count);
    applyHandleErrorMode();
}

bool HandleRegistry::registerHandle(platform::NativeHandle handle) {
    if (isPseudoHandle(handle)) {
        return true;
    }
    std::lock_guard<std::mutex> guard(lock_);
    // The first registration creates the entry with a count of 0. A handle that is not valid is
    // entered too, so its later unregistration finds an entry.
    Entry& entry = entries_[handle];
    ++entry.count;
    if (!isValidHandle(handle)) {
        report(handle, entry.count, "registered handle is not valid");
    }
    return true;
}

// With closed set, the handle is expected to be still valid, so a holder calls this before the
// actual close. Example with two holders: the one that closes leaves count 1 and the closed mark;
// the other then lets go with closed false, and the entry goes without a finding.
bool HandleRegistry::unregisterHandle(platform::NativeHandle handle, bool closed) {
    if (isPseudoHandle(handle) || handle == kIgnoredHandle) {
        return true;
    }
    std::lock_guard<std::mutex> guard(lock_);
    auto found = entries_.find(handle);
    if (found == entries_.end()) {
        report(handle, 0, "handle was never registered");
        return false;
    }
    Entry& entry = found->second;
    --entry.count;
    if (closed) {
        // Tested before validity, so a second close is reported once, as closed twice, and not
        // also as an invalid handle.
        if (entry.closed) {
            report(handle, entry.count, "handle closed twice");
        } else if (!isValidHandle(handle)) {
            report(handle, entry.count, "handle was not valid when closed");
        }
        if (entry.count > 0) {
            // The mark has to outlast this call, as it tells the remaining holders that the handle
            // was closed.
            entry.closed = true;
        } else {
            // Erasing drops the closed mark too, so if the system gives the same value to a new
            // object, it starts afresh.
            entries_.erase(found);
        }
    } else if (entry.count <= 0) {
        if (!entry.closed) {
            report(handle, entry.count, "last holder let go of a handle nobody closed");
        }
        entries_.erase(found);
    }
    return true;
}

void HandleRegistry::dump() {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& [handle, entry] : entries_) {
        debugTrace("handle %p: file type %u, inheritable %d, registrations %d\n",
                   static_cast<const void*>(handle), getHandleFileType(handle),
                   int(isInheritableHandle(handle)), entry.count);
    }
}

int32_t HandleRegistry::getCount(platform::NativeHandle handle) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = entries_.find(handle);
    return found == entries_.end() ? 0 : found->second.count;
}

uint32_t HandleRegistry::getFindingCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return findings_;
}

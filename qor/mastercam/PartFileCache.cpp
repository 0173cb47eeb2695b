/*
 * Finds or creates the cache object of the open part and guards what it holds. getInstance reads
 * two properties of the host's window, looks the object up under a kind that contains the build
 * number, and registers a new object when either step fails. Part name, aborted flag and entries
 * are guarded by OperationCache's mutex, not by one of their own. That mutex is not recursive, so
 * code that already holds it must not call the methods here that lock it.
 */
#include "qor/mastercam/PartFileCache.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qor/ApplicationContext.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/OperationCacheEntry.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/HostObjects.h"

const char16_t* const PartFileCache::CACHE_PROPERTY =
    u"http://www.varno.example/namespace/qor/win32/ui/property/cache";
const char16_t* const PartFileCache::BUILD_PROPERTY =
    u"http://www.varno.example/namespace/qor/win32/ui/property/build";

namespace {

using Guard = std::lock_guard<std::mutex>;

// The host keeps the object under a kind that names this build: a key stored
// by another build, or a forged one, finds nothing.
std::string objectKind() { return "qor PartFileCache " + std::to_string(Product::getVersionBuild()); }

// Every object made in this process, freed only when the process ends.
std::vector<std::unique_ptr<PartFileCache>>& createdObjects() {
    static std::vector<std::unique_ptr<PartFileCache>> objects;
    return objects;
}

}  // namespace

PartFileCache* PartFileCache::getInstance() {
    if (ApplicationContext::getInstance() == nullptr) {
        return nullptr;
    }
    const std::u16string partFileName = MasterCam::getGeometryFileName();
    mastercam::CWnd* window = MasterCam::getMainWindow();
    if (window == nullptr) {
        return nullptr;
    }
    const uint32_t build = Product::getVersionBuild();
    const std::string kind = objectKind();
    // The build is compared before the key is read, and the lookup then checks the kind as well; a
    // mismatch in either falls through to a new object.
    if (window->GetProp(BUILD_PROPERTY) == build) {
        const uint64_t key = window->GetProp(CACHE_PROPERTY);
        if (auto* cache = static_cast<PartFileCache*>(mastercam::FindHostObject(key, kind.c_str()))) {
            Guard guard(OperationCache::getMutex());
            // Name and entries change together under one lock, so no reader sees the new name with
            // the old part's entries.
            if (cache->partFileName_ != partFileName) {
                cache->partFileName_ = partFileName;
                cache->entries_.clear();
            }
            return cache;
        }
    }
    auto& created = createdObjects();
    // The vector holds pointers, so when it grows only the pointers move, and the address given to
    // the host and to callers stays valid.
    created.push_back(std::make_unique<PartFileCache>(partFileName));
    PartFileCache* cache = created.back().get();
    // The key is stored before the build, so a matching build property implies that its key is
    // already in place.
    window->SetProp(CACHE_PROPERTY, mastercam::RegisterHostObject(kind.c_str(), cache));
    window->SetProp(BUILD_PROPERTY, build);
    return cache;
}

PartFileCache::PartFileCache(std::u16string partFileName) : partFileName_(std::move(partFileName)) {}

PartFileCache::~PartFileCache() = default;

std::u16string PartFileCache::getPartFileName() const {
    Guard guard(OperationCache::getMutex());
    return partFileName_;
}

bool PartFileCache::isLastRunAborted() const {
    Guard guard(OperationCache::getMutex());
    return lastRunAborted_;
}

void PartFileCache::setLastRunAborted(bool aborted) {
    Guard guard(OperationCache::getMutex());
    lastRunAborted_ = aborted;
}

void PartFileCache::storeEntry(const OperationCacheEntry& entry) {
    Guard guard(OperationCache::getMutex());
    auto same = [&](const OperationCacheEntry& e) { return e.operationId == entry.operationId; };
    // Replacing in place keeps at most one entry per operation, which is why getEntry can stop at
    // its first match.
    if (auto found = std::find_if(entries_.begin(), entries_.end(), same); found != entries_.end()) {
        *found = entry;
    } else {
        entries_.push_back(entry);
    }
}

OperationCacheEntry PartFileCache::getEntry(uint32_t operationId) const {
    Guard guard(OperationCache::getMutex());
    for (const OperationCacheEntry& entry : entries_) {
        if (entry.operationId == operationId) {
            // The copy is made while the lock is still held, so a later storeEntry or forget
            // cannot change what the caller received.
            return entry;
        }
    }
    return OperationCacheEntry();
}

size_t PartFileCache::getEntryCount() const {
    Guard guard(OperationCache::getMutex());
    return entries_.size();
}

void PartFileCache::forget(uint32_t operationId) {
    Guard guard(OperationCache::getMutex());
    std::erase_if(entries_, [&](const OperationCacheEntry& e) { return e.operationId == operationId; });
}

void PartFileCache::forgetPartFile() {
    Guard guard(OperationCache::getMutex());
    // An empty name differs from that of any named part, which makes the next getInstance store
    // the current name again.
    partFileName_.clear();
    entries_.clear();
}

#pragma once
// What the add-in keeps per process for the part file open in the host: the
// intermediate-folder lock that regenerations hold between runs, whether the
// last regeneration was aborted, and the operations' toolpath-cache entries.
//
// The object is found through two properties of the host's main window, so
// every entry point of the add-in reaches the same one: one holds the key under
// which the host keeps the object, the other the build of the add-in that
// stored it. Another build's object is never used (its layout may differ).
// Objects live until the process ends.

#include <cstdint>
#include <list>
#include <string>

#include "base/Handle.h"

struct OperationCacheEntry;

class PartFileCache {
public:
    // The window properties' names.
    static const char16_t* const CACHE_PROPERTY;
    static const char16_t* const BUILD_PROPERTY;

    // The object of the current part file: the same one for the same file, the
    // same one emptied of its entries (its lock kept) after the part file
    // changed, a new one when none of this build is stored. Null before the
    // add-in's context exists, and when the host has no main window.
    static PartFileCache* getInstance();

    explicit PartFileCache(std::u16string partFileName);
    ~PartFileCache();
    PartFileCache(const PartFileCache&) = delete;
    PartFileCache& operator=(const PartFileCache&) = delete;

    std::u16string getPartFileName() const;

    // The open ".lock" file and the folder it locks (used on the host's thread).
    Handle lockFile;
    std::u16string lockedFolder;

    bool isLastRunAborted() const;
    void setLastRunAborted(bool aborted);

    // Inserts the entry, or replaces the one of the same operation.
    void storeEntry(const OperationCacheEntry& entry);
    // A copy of the operation's entry; a default one (identifier 0) when none.
    OperationCacheEntry getEntry(uint32_t operationId) const;
    size_t getEntryCount() const;

private:
    // Under the operation cache's lock, as every access to the entries.
    std::u16string partFileName_;
    bool lastRunAborted_ = false;
    std::list<OperationCacheEntry> entries_;
};

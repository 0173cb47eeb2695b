#pragma once
// The operation cache of the part file open in the host, the one object that
// the entry points, dialogs and regenerations share for that part: each
// operation's regeneration record (an OperationCacheEntry: when it was last
// regenerated, the parameter set of its cached toolpath, its recorded STL and
// cache files), whether the last regeneration was aborted, and the
// intermediate-folder lock that regenerations hold between runs. What is known
// of the operations themselves (identifiers, parameter sets, messages) is the
// process's OperationCache.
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
    // Drops the operation's entry; nothing when it has none.
    void forget(uint32_t operationId);
    // Drops every entry and forgets which part file they belonged to, for a
    // new or reopened part: the next getInstance takes the current part file
    // as a new one, also when its name is the same. The lock and the aborted
    // flag stay, as they do when the host opens another part.
    void forgetPartFile();

private:
    // Under the operation cache's lock, as every access to the entries.
    std::u16string partFileName_;
    bool lastRunAborted_ = false;
    std::list<OperationCacheEntry> entries_;
};

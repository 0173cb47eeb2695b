#pragma once
// What a regeneration asks of the bookkeeping of the add-in's dialogs when its
// session ends: the operation's open parameters dialog closed, and the
// operation no longer counted among those being regenerated. The dialogs
// install their registry here; while none is installed the calls do nothing.
// The calls come from the thread that ends the session, which for the host's
// toolpath object is the host's worker: a registry takes them over to the
// interface thread itself.

#include <cstdint>

class RegenerationSheets {
public:
    virtual void closeParametersSheet(uint32_t operationId) = 0;
    virtual void clearRegenerating(uint32_t operationId) = 0;

    // The registry the calls go to; null takes it away again.
    static void install(RegenerationSheets* sheets);
    static RegenerationSheets* getInstalled();

protected:
    RegenerationSheets() = default;
    RegenerationSheets(const RegenerationSheets&) = default;
    RegenerationSheets& operator=(const RegenerationSheets&) = default;
    ~RegenerationSheets() = default;
};

// Forward to the installed registry, if any.
void closeParametersSheet(uint32_t operationId);
void clearRegenerating(uint32_t operationId);

#pragma once
// The host's dialogs and managers work on its current-operation record, so the
// add-in lends them a record there and puts the host's own back afterwards,
// also when the dialog throws.

#include <memory>

namespace mastercam {

struct operation;

// Saves the host's current-operation record and restores it at the end of the
// scope. Does nothing when the host has none.
class SavedCurrentOperation {
public:
    SavedCurrentOperation();
    ~SavedCurrentOperation();
    SavedCurrentOperation(const SavedCurrentOperation&) = delete;
    SavedCurrentOperation& operator=(const SavedCurrentOperation&) = delete;

private:
    std::unique_ptr<operation> saved_;
};

// Lends `record` to the host as its current operation for the scope: copied
// over the host's record at the start, the host's changes copied back into
// `record` at the end, then the host's record restored.
class CurrentOperationScope {
public:
    explicit CurrentOperationScope(operation* record);
    ~CurrentOperationScope();
    CurrentOperationScope(const CurrentOperationScope&) = delete;
    CurrentOperationScope& operator=(const CurrentOperationScope&) = delete;

private:
    operation* record_;
    SavedCurrentOperation saved_;
};

}  // namespace mastercam

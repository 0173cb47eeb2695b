#pragma once
// What a regeneration asks of the bookkeeping of the add-in's dialogs: the
// display it runs in (the operation's parameters sheet in generation mode, or
// the small generation dialog), the operation counted among those being
// regenerated, and when its session ends the sheet closed and the count
// taken back. The dialogs
// install their registry here; while none is installed the calls do nothing.
// The calls come from the thread that ends the session, which for the host's
// toolpath object is the host's worker: a registry takes them over to the
// interface thread itself.

#include <cstdint>
#include <memory>

class GenerationDialog;
class GenerationSheet;
class Parameters;
class Session;

class RegenerationSheets {
public:
    virtual void closeParametersSheet(uint32_t operationId) = 0;
    virtual void clearRegenerating(uint32_t operationId) = 0;
    // Opens the operation's parameters sheet in generation mode showing the
    // session; null when it cannot be opened. The sheet stays the registry's.
    virtual GenerationSheet* openGenerationSheet(uint32_t /*operationId*/, const Parameters& /*parameters*/,
                                                 Session& /*session*/) {
        return nullptr;
    }
    virtual void markRegenerating(uint32_t /*operationId*/) {}
    // A new small generation dialog (the add-in's own unless a registry makes
    // another); null when there is none to make.
    virtual std::unique_ptr<GenerationDialog> createGenerationDialog();
    // How the add-in's own small generation dialog is made: its dialogs install
    // the maker; without one there is none to make.
    using GenerationDialogMaker = std::unique_ptr<GenerationDialog> (*)();
    static void setGenerationDialogMaker(GenerationDialogMaker maker);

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
void markRegenerating(uint32_t operationId);

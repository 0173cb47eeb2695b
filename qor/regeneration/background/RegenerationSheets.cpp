/*
 * Holds the installed registry and the dialog maker in two process-wide atomic pointers, and
 * passes the free functions on to the registry. Each call loads its pointer once into a local, so
 * the value tested for null is the value used even when another thread installs a different one
 * meanwhile. Neither is owned: a registry has to outlive the calls that can still reach it.
 */
#include "qor/regeneration/background/RegenerationSheets.h"

#include <atomic>

#include "qor/regeneration/background/GenerationProgress.h"

namespace {

std::atomic<RegenerationSheets*> installed{nullptr};
std::atomic<RegenerationSheets::GenerationDialogMaker> dialogMaker{nullptr};

}  // namespace

void RegenerationSheets::install(RegenerationSheets* sheets) { installed.store(sheets); }

RegenerationSheets* RegenerationSheets::getInstalled() { return installed.load(); }

void closeParametersSheet(uint32_t operationId) {
    if (RegenerationSheets* sheets = installed.load()) {
        sheets->closeParametersSheet(operationId);
    }
}

void clearRegenerating(uint32_t operationId) {
    if (RegenerationSheets* sheets = installed.load()) {
        sheets->clearRegenerating(operationId);
    }
}

void markRegenerating(uint32_t operationId) {
    if (RegenerationSheets* sheets = installed.load()) {
        sheets->markRegenerating(operationId);
    }
}

void RegenerationSheets::setGenerationDialogMaker(GenerationDialogMaker maker) { dialogMaker.store(maker); }

std::unique_ptr<GenerationDialog> RegenerationSheets::createGenerationDialog() {
    const GenerationDialogMaker maker = dialogMaker.load();
    return maker != nullptr ? maker() : nullptr;
}

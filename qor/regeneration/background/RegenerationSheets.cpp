#include "qor/regeneration/background/RegenerationSheets.h"

#include <atomic>

#include "qor/regeneration/background/GenerationProgress.h"
#include "qor/ui/manager/GenerationDialog.h"

namespace {

std::atomic<RegenerationSheets*> installed{nullptr};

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

std::unique_ptr<GenerationDialog> RegenerationSheets::createGenerationDialog() {
    return std::make_unique<panels::GenerationDialog>();
}

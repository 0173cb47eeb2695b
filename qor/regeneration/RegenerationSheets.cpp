/*
 * Keeps one shared registry pointer and forwards two session-end calls to it. Each forwarder loads
 * the atomic pointer once, so an install from another thread cannot make it null between test and
 * call.
 */
#include "qor/regeneration/RegenerationSheets.h"

#include <atomic>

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

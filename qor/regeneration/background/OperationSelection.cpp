/*
 * Answers both questions from the host's current selection and the order of the add-in's operation
 * list, read afresh on each call.
 */
#include "qor/regeneration/background/OperationSelection.h"

#include <algorithm>
#include <vector>

#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"

bool isAnotherQorOperationSelected(const mastercam::Operation& operation) {
    if (!operation.isSelected()) {
        return false;
    }
    const std::vector<uint32_t> operations = OperationCache::getQorOperations();
    return std::any_of(operations.begin(), operations.end(), [&](uint32_t id) {
        // The operation itself is skipped, since it is already known to be selected and would
        // always match.
        return id != operation.getId() && mastercam::Operation(id).isSelected();
    });
}

bool isFirstPendingQorOperation(uint32_t operationId) {
    traceLog(TRACE_REGENERATION | TRACE_OPEN, "isFirstPendingQorOperation\n");
    bool first = true;
    if (mastercam::Operation(operationId).isSelected()) {
        const std::vector<uint32_t> operations = OperationCache::getQorOperations();
        const auto at = std::find(operations.begin(), operations.end(), operationId);
        // The end check keeps an unlisted id from passing once the whole list is scanned. With
        // list 4, 7, 9 and 7 selected, asking for 9 scans 4 and 7 and gives false.
        first = at != operations.end() && std::none_of(operations.begin(), at, [](uint32_t id) {
                    return mastercam::Operation(id).isSelected();
                });
    }
    traceLog(TRACE_REGENERATION | TRACE_CLOSE, "isFirstPendingQorOperation - End\n");
    return first;
}

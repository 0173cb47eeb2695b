/*
 * Relates tool numbers to the add-in's operations by walking the operation list and looking up
 * each record, skipping identifiers that have none.
 */
#include "qor/tools/Document.h"

bool Document::isOwnOperation(uint32_t id) const { return getOperationRecord(id) != nullptr; }

void Document::clearToolNumber(uint32_t number) {
    for (uint32_t id : getOperations()) {
        OperationRecord* record = getOperationRecord(id);
        if (record != nullptr && record->getToolNumber() == number) {
            record->setToolNumber(0);
            record->update();
        }
    }
}

bool Document::isToolNumberUsed(uint32_t id, uint32_t number) const {
    for (uint32_t operation : getOperations()) {
        const OperationRecord* record = getOperationRecord(operation);
        // Cleared operations share number 0, so asking about 0 gives true as soon as another
        // operation has it.
        if (record != nullptr && record->getId() != id && record->getToolNumber() == number) {
            return true;
        }
    }
    return false;
}

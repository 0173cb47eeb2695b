/*
 * Copies an operation's attributes through the handle's getters in one pass. There is no early
 * exit for an empty handle, so the defaults rest on what each getter answers without a record,
 * such as 1 for the tool plane number. A new field therefore needs a getter that tolerates an
 * empty handle.
 */
#include "qor/mastercam/OperationSnapshot.h"

#include "qor/mastercam/Operation.h"
#include "qor/tools/ToolSpecification.h"

OperationSnapshot::OperationSnapshot(mastercam::Operation operation) {
    valid = !operation.isEmpty();
    dirty = operation.isDirty();
    stockModel = operation.isStockModel();
    id = operation.getId();
    index = operation.getIndex();
    toolUnit = operation.getTool().unit;
    toolPlaneOrigin = operation.getToolPlaneOrigin();
    toolPlaneViewNumber = operation.getToolPlaneViewNumber();
    toolPlaneNumber = operation.getToolPlaneNumber();
    toolPlaneMatrix = operation.getToolPlaneMatrix();
    nciFileName = operation.getNciFileName();
    toolSlot = operation.getToolSlot();
    toolType = operation.getToolType();
    groupId = operation.getGroupId();
    modificationTime = operation.getModificationTime();
    maximumStock = operation.getMaximumStock();
}

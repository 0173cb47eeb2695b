#include "qor/mastercam/OperationSnapshot.h"

#include "qor/mastercam/Operation.h"
#include "qor/tools/ToolSpecification.h"

namespace {

// The tool plane of an operation as its record carries it.
struct ToolPlane {
    Vector3D origin;
    int32_t viewNumber = 1;
    int32_t planeNumber = 1;
    Matrix3x3 matrix;
};

// The record holds no tool plane block yet: a listed operation reads as one
// without a tool plane, an empty handle as none at all.
ToolPlane readToolPlane(const mastercam::Operation& operation) {
    ToolPlane plane;
    if (!operation.isEmpty()) {
        plane.planeNumber = 0;
    }
    return plane;
}

}  // namespace

OperationSnapshot::OperationSnapshot(mastercam::Operation operation) {
    valid = !operation.isEmpty();
    dirty = operation.isDirty();
    stockModel = operation.isStockModel();
    id = operation.getId();
    index = operation.getIndex();
    toolUnit = operation.getTool().unit;
    const ToolPlane plane = readToolPlane(operation);
    toolPlaneOrigin = plane.origin;
    toolPlaneViewNumber = plane.viewNumber;
    toolPlaneNumber = plane.planeNumber;
    toolPlaneMatrix = plane.matrix;
    nciFileName = operation.getNciFileName();
    toolSlot = operation.getToolSlot();
    toolType = operation.getToolType();
    groupId = operation.getGroupId();
    modificationTime = operation.getModificationTime();
    maximumStock = operation.getMaximumStock();
}

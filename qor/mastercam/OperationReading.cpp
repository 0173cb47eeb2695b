/*
 * Translates an operation's plane numbers and tool settings into the types a parameter set uses,
 * asking the host for named planes, system view matrices and the tool in the slot.
 */
#include "qor/mastercam/OperationReading.h"

#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/Tool.h"

Parameters::View readOperationView(int32_t planeNumber, int32_t viewNumber, const Vector3D& origin) {
    Parameters::View view;
    // The names cross over: the set's `viewNumber` holds the record's named plane number, its
    // `planeNumber` the system view. Plane 0 with view 3 gives `viewNumber` 0 and `planeNumber` 3.
    view.viewNumber = static_cast<uint32_t>(planeNumber);
    view.planeNumber = static_cast<uint32_t>(viewNumber);
    if (planeNumber > 0) {
        view.origin = MasterCam::getViewOrigin(view.viewNumber);
        view.matrix = MasterCam::getViewMatrix(view.viewNumber);
    } else {
        view.origin = origin;
        view.matrix = MasterCam::getSystemViewMatrix(viewNumber);
    }
    return view;
}

ToolSpecification readOperationTool(const mastercam::Operation& operation) {
    ToolSpecification tool = Tool::getToolFromSlot(static_cast<uint32_t>(operation.getToolSlot()));
    tool.spindleSpeed = static_cast<double>(operation.getSpindleSpeed());
    tool.cuttingFeedrate = operation.getFeedRate();
    tool.plungeFeedrate = operation.getPlungeRate();
    tool.retractionFeedrate = operation.getRetractRate();
    return tool;
}

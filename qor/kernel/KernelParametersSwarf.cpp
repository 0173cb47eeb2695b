// The kernel parameters of swarf milling, facing and drilling.

#include "qor/kernel/KernelParameterWriter.h"
#include "qor/kernel/KernelTranslation.h"
#include "qor/parameters/Parameters.h"

using enum ParameterID;

void KernelParameterWriter::writeSwarf() {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeMillingType();
    writeInteger(21, flag(OTHER_SIDE) ? 0 : 1);
    writeStock();
    writeBoolean(106, true);
    const int32_t stepdownMode = integer(MAXIMUM_STEPDOWN_MODE);
    writeInteger(137, GetXQSwarfCuttingMode(stepdownMode));
    writeInteger(138, integer(TOOLPATH_TYPE) == 1 ? 1 : 2);
    // The reference axis; a point write is not traced.
    const int32_t axis = integer(TOOL_AXIS);
    if (calls_.setParameterPoint3D != nullptr) {
        calls_.setParameterPoint3D(operationId_, 3, axis == 1 || axis == 2 ? 0.0 : 1.0, axis == 1 ? 1.0 : 0.0,
                                   axis == 2 ? 1.0 : 0.0);
    }
    writeReal(217, length(AXIAL_SHIFT));
    writeReal(104, length(PASS_OVERLAP));
    writeReal(109, length(MAXIMUM_SEGMENT_LENGTH));
    writeReal(110, real(MAXIMUM_TOOL_AXIS_SWEEP));
    writeReal(132, length(FAN_DISTANCE));
    writeReal(133, length(TOOL_OFFSET));
    writeInteger(138, 2);
    writeInteger(9, 0);
    writeInteger(10, 0);
    note("\n");
    if (flag(RADIAL_PASSES)) {
        writeReal(14, length(STEPOVER));
        writeInteger(15, integer(STEPOVER_NUMBER_OF_STEPOVERS));
        writeInteger(19, integer(FINISHING_NUMBER_OF_STEPS));
        writeReal(18, length(FINISHING_STEPOVER));
        writeBoolean(111, flag(RADIAL_BEFORE_AXIAL));
    }
    if (stepdownMode != 0) {
        writeReal(25, length(MAXIMUM_STEPDOWN));
        writeReal(26, length(FINISHING_STEPDOWN));
        writeInteger(27, integer(FINISHING_NUMBER_OF_LEVELS));
    } else {
        writeReal(25, 0.0);
        writeReal(26, 0.0);
        writeInteger(27, 0);
    }
}

void KernelParameterWriter::writeFacing() {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeReal(101, real(MACHINING_ANGLE));
    writeReal(8, length(STOCK_TO_LEAVE_VERTICAL));
    writeDepth();
    writeMillingType();
    writeInteger(150, GetXQFacingType(integer(FACING_CUTTING_MODE), integer(DIRECTION) == 1));
    writeBoolean(134, flag(EVEN_STEPS));
    writeBoolean(151, flag(TRIM_PASSES));
    note("\n");
    note("Rouching\n");
    writeReal(25, length(MAXIMUM_STEPDOWN));
    note("\n");
    note("CutParameters\n");
    writeReal(18, length(FINISHING_STEPOVER));
    writeReal(26, length(FINISHING_STEPDOWN));
    writeInteger(27, integer(FINISHING_NUMBER_OF_LEVELS));
    writeReal(148, length(OVERLAP_ACROSS));
    writeReal(149, length(OVERLAP_ALONG));
    note("\n");
}

void KernelParameterWriter::writeDrilling(double restOffset, bool drillPositionsGiven, bool variant) {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeReal(7, length(STOCK_TO_LEAVE));
    writeReal(8, length(STOCK_TO_LEAVE_VERTICAL));
    writeDepth();
    note("\n");
    note("CutParameters\n");
    writeReal(94, length(CHAMFER_WIDTH));
    if (variant) {
        writeReal(239, real(MAXIMUM_ANGLE));
    }
    double minimumDiameter = length(MINIMUM_HOLE_DIAMETER);
    double maximumDiameter = length(MAXIMUM_HOLE_DIAMETER);
    if (flag(HOLE_DIAMETER_FROM_TOOL)) {
        minimumDiameter += toolDiameter_;
        maximumDiameter += toolDiameter_;
    }
    if (variant || !drillPositionsGiven) {
        writeBoolean(218, flag(THREE_D_TOP));
        writeReal(200, minimumDiameter * 0.5);
        writeReal(201, maximumDiameter * 0.5);
        writeReal(202, length(MINIMUM_HOLE_DEPTH));
    }
    writeReal(211, length(DRILL_TOP));
    writeReal(203, (real(DRILL_BOTTOM) - real(DRILL_BOTTOM_OFFSET)) * unitFactor_);
    writeBoolean(215, flag(ADD_TIP_TO_DEPTH));
    writeBoolean(213, flag(GOUGE_CHECK_TOOL_DIAMETER));
    writeBoolean(175, flag(GOUGE_CHECK_TOOL_TIP));
    writeInteger(214, flag(TOP_ABSOLUTE) ? 1 : (flag(TOP_FROM_BOTTOM) ? 2 : 0));
    writeInteger(212, flag(BOTTOM_ABSOLUTE) ? 1 : (flag(BOTTOM_FROM_TOP) ? 2 : 0));
    note("\n");
    note("RestParameters\n");
    writeRestTool();
    writeRestOffset(restOffset);
    note("\n");
}

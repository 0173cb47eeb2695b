// The kernel parameters of the clearing and contour strategies.

#include "qor/kernel/KernelParameterWriter.h"
#include "qor/parameters/Parameters.h"

using enum ParameterID;

void KernelParameterWriter::writePocket(double restOffset) {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeMillingType();
    writeStock();
    writeDepth();
    writeReal(12, length(CUTTING_RADIUS_MINIMUM));
    note("\n");
    note("Rouching\n");
    writeReal(13, length(MINIMUM_STEPOVER));
    writeReal(14, length(MAXIMUM_STEPOVER));
    writeReal(16, length(CORNER_DEVIATION));
    note("\n");
    note("Finishing\n");
    if (flag(ENABLE_FINISHING)) {
        writeReal(17, length(FINISHING_STEPOVER));
        writeReal(18, length(FINISHING_STEPOVER));
        writeInteger(19, integer(FINISHING_NUMBER_OF_STEPS));
        writeInteger(16, 0);
    }
    note("\n");
    note("CutParameters\n");
    writeReal(25, length(STEPDOWN));
    writeBoolean(111, flag(LINK_BY_Z_LEVEL));
    writeBoolean(29, flag(MACHINE_FLAT_AREAS));
    writeBoolean(176, flag(ALLOW_UNDERCUT));
    writeBoolean(186, flag(ORDER_FROM_BOTTOM));
    writeBoolean(189, flag(ENABLE_OPENING_CUT));
    writeReal(37, length(MINIMUM_CAVITY_RADIUS));
    note("\n");
    writeBoolean(248, true);
    writeBeta();
    note("Shallow\n");
    if (flag(SHALLOW_ENABLED)) {
        if (flag(SHALLOW_TRIM)) {
            writeBoolean(163, flag(STEP_UP_APPLY_TO_WALLS));
        }
        writeBoolean(147, flag(SHALLOW_TRIM));
        writeReal(145, length(SHALLOW_STEPOVER));
        writeReal(146, length(SHALLOW_MINIMUM_STEPDOWN));
        note("\n");
    }
    note("\n");
    writeRestTool();
    writeRestOffset(restOffset);
    writeBoolean(35, !flag(MACHINE_FROM_OUTSIDE));
}

void KernelParameterWriter::writeContour(double restOffset) {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeMillingType();
    writeStock();
    writeDepth();
    writeReal(12, length(CUTTING_RADIUS_MINIMUM));
    writeReal(37, length(MINIMUM_CAVITY_RADIUS));
    note("\n");
    note("CutParameters\n");
    writeBoolean(29, flag(MACHINE_FLAT_AREAS));
    writeReal(25, length(STEPDOWN));
    writeSlopeRange();
    writeBoolean(111, flag(LINK_BY_Z_LEVEL));
    writeBoolean(176, flag(ALLOW_UNDERCUT));
    writeBoolean(186, flag(ORDER_FROM_BOTTOM));
    writeReal(131, real(EXTENSION));
    const bool trim = flag(TRIM_AGAINST_CHECK);
    writeBoolean(248, !trim);
    if (betaMode_ && !trim) {
        writeBoolean(259, flag(MACHINE_FLAT_AREAS_ON_CHECK));
    }
    note("\n");
    const bool flatAreas = flag(MACHINE_FLAT_AREAS);
    const bool singlePass = flag(SINGLE_PASS_FLAT_AREAS);
    if (flatAreas && !singlePass && flag(USE_NEXT_TOOL)) {
        writeReal(209, length(NEXT_CUTTER_DIAMETER) * 0.5);
        writeReal(210, length(NEXT_CUTTER_CORNER_RADIUS));
    }
    if (flatAreas) {
        writeBoolean(35, !flag(IS_OPEN));
        if (singlePass) {
            writeInteger(13, 0);
            writeInteger(14, 0);
            writeInteger(16, 0);
        } else {
            note("Flat areas\n");
            writeReal(13, length(MINIMUM_STEPOVER));
            writeReal(14, length(MAXIMUM_STEPOVER));
            writeReal(16, length(CORNER_DEVIATION));
            note("\n");
        }
    }
    note("Shallow\n");
    if (flag(SHALLOW_ENABLED)) {
        writeReal(145, length(SHALLOW_STEPOVER));
        writeReal(146, length(SHALLOW_MINIMUM_STEPDOWN));
        if (flag(SHALLOW_TRIM)) {
            writeBoolean(147, true);
            writeReal(161, length(SHALLOW_IGNORE_DISTANCE));
            writeReal(162, length(SHALLOW_MERGE_DISTANCE));
        }
        note("\n");
    }
    writeRestTool();
    writeRestOffset(restOffset);
}

void KernelParameterWriter::writeSpiralContour(double restOffset) {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeMillingType();
    writeStock();
    writeDepth();
    writeBoolean(176, flag(ALLOW_UNDERCUT));
    writeBoolean(186, flag(ORDER_FROM_BOTTOM));
    writeReal(37, length(MINIMUM_CAVITY_RADIUS));
    writeReal(12, betaMode_ ? length(CUTTING_RADIUS_MINIMUM) : 0.0);
    note("\n");
    note("Flat areas\n");
    writeBoolean(29, flag(MACHINE_FLAT_AREAS));
    note("\n");
    note("CutParameters\n");
    writeReal(25, length(STEPDOWN));
    writeSlopeRange();
    note("\n");
    note("Shallow\n");
    if (flag(SHALLOW_ENABLED)) {
        writeReal(145, length(SHALLOW_STEPOVER));
        writeReal(146, length(SHALLOW_MINIMUM_STEPDOWN));
        note("\n");
    }
    writeRestTool();
    writeRestOffset(restOffset);
}

void KernelParameterWriter::writeAdaptive(double restOffset) {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeMillingType();
    writeStock();
    writeDepth();
    writeReal(12, length(CUTTING_RADIUS_MINIMUM));
    note("\n");
    note("CutParameters\n");
    writeReal(25, length(MAXIMUM_STEPDOWN));
    writeBoolean(29, flag(MACHINE_FLAT_AREAS));
    writeBoolean(176, flag(ALLOW_UNDERCUT));
    note("\n");
    note("Constantcut\n");
    writeReal(34, length(OPTIMAL_LOAD));
    const bool cavities = flag(MACHINE_CAVITIES);
    writeBoolean(36, cavities);
    writeReal(37, cavities ? length(MINIMUM_CAVITY_RADIUS) : 0.0);
    writeReal(38, flag(STEP_UP_ENABLED) ? length(STEP_UP) : 0.0);
    writeBoolean(163, flag(STEP_UP_APPLY_TO_WALLS));
    writeBoolean(111, flag(LINK_BY_Z_LEVEL));
    note("\n");
    writeBoolean(248, true);
    writeBeta();
    if (flag(ENABLE_VOLUME_CONTROL)) {
        writeReal(14, length(MAXIMUM_LOAD));
    }
    writeInteger(68, 0);
    writeReal(69, length(OPTIMAL_LOAD));
    note("Shallow\n");
    if (flag(SHALLOW_ENABLED_FINISHING)) {
        writeReal(145, length(SHALLOW_OVERLAP));
        writeReal(146, length(SHALLOW_STEPDOWN));
        note("\n");
    }
    writeRestTool();
    writeRestOffset(restOffset);
    writeInteger(35, flag(MACHINE_FROM_OUTSIDE) ? 0 : 1);
    writeInteger(137, flag(RAMP_ISLANDS) ? 1 : 0);
}

void KernelParameterWriter::writeHorizontal(double restOffset) {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeMillingType();
    writeStock();
    writeDepth();
    writeReal(12, length(CUTTING_RADIUS_MINIMUM));
    writeReal(37, 0.0);
    note("\n");
    note("Rouching\n");
    writeReal(13, length(MINIMUM_STEPOVER));
    writeReal(14, length(MAXIMUM_STEPOVER));
    writeReal(16, length(CORNER_DEVIATION));
    note("\n");
    note("CutParameters\n");
    writeReal(26, length(STEPDOWN));
    writeReal(25, real(STEPDOWN) * 1.01 * unitFactor_);
    writeInteger(27, integer(NUMBER_OF_STEPDOWNS));
    writeBoolean(111, flag(LINK_BY_Z_LEVEL));
    writeBoolean(176, flag(ALLOW_UNDERCUT));
    writeBoolean(186, flag(ORDER_FROM_BOTTOM));
    writeReal(37, length(MINIMUM_CAVITY_RADIUS));
    writeBoolean(35, !flag(IS_OPEN));
    writeBoolean(248, true);
    writeBeta();
    writeRestTool();
    writeRestOffset(restOffset);
    note("\n");
}

// The kernel parameters of the finishing strategies.

#include "qor/kernel/KernelParameterWriter.h"
#include "qor/kernel/KernelTranslation.h"
#include "qor/parameters/Parameters.h"

using enum ParameterID;

void KernelParameterWriter::writeSlopeRange() {
    writeReal(30, real(TOOL_CONTACT_CONDITIONS_SLOPE_FROM));
    writeReal(31, real(TOOL_CONTACT_CONDITIONS_SLOPE_TO));
}

void KernelParameterWriter::writeSteepAreas() {
    if (!flag(STEEP_AREAS_ENABLED)) {
        return;
    }
    writeReal(193, length(STEEP_AREAS_MAXIMUM_STEPDOWN));
    writeReal(194, length(STEEP_AREAS_MINIMUM_STEPOVER));
    if (flag(STEEP_AREAS_TRIM)) {
        writeBoolean(195, true);
        writeReal(196, length(STEEP_AREAS_IGNORE_DISTANCE));
        writeReal(197, length(STEEP_AREAS_MERGE_DISTANCE));
    }
}

void KernelParameterWriter::writeExtensionAndTrim(bool withExtend) {
    if (withExtend) {
        writeBoolean(250, flag(EXTEND_TOOLPATH_3D));
        writeReal(131, real(EXTENSION));
    }
    writeBoolean(248, betaMode_ && !flag(TRIM_AGAINST_CHECK));
}

void KernelParameterWriter::writePencil(double restOffset) {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeReal(12, length(CUTTING_RADIUS_MINIMUM));
    writeReal(157, length(OVERTHICKNESS));
    writeReal(158, real(BITANGENT_ANGLE));
    writeReal(18, length(STEPOVER));
    writeSlopeRange();
    const bool fullPart = flag(STEPOVER_FULL_PART);
    const int32_t cornerMode = integer(STEPOVER_CORNER_CUTTING_MODE);
    if (fullPart) {
        writeInteger(19, -1);
    } else if (cornerMode != 0) {
        writeReal(198, real(STEPOVER_REFERENCE_TOOL) * 0.5 * unitFactor_);
        if (cornerMode == 1) {
            writeReal(19, static_cast<double>(integer(STEPOVER_NUMBER_OF_STEPOVERS)) * unitFactor_);
        } else if (cornerMode == 2) {
            writeBoolean(192, flag(ADD_CENTER_PASS));
        }
    } else {
        writeInteger(19, integer(STEPOVER_NUMBER_OF_STEPOVERS));
    }
    writeBoolean(171, flag(SPIRAL));
    writeDepth();
    writeStock();
    writeCoded(150, integer(SHALLOW_DIRECTION), {1, 0, 2, 4, 3});
    writeCoded(6, integer(STEEP_DIRECTION), {1, 0, 2});
    writeReal(28, real(SHALLOW_ANGLE));
    writeReal(104, length(OVERLAP));
    writeBoolean(176, flag(ALLOW_UNDERCUT));
    writeReal(130, real(GEOMETRY_TOLERANCE_RATIO) * real(TOLERANCE) * unitFactor_);
    writeRestOffset(restOffset);
    writeRestTool();
    if (fullPart) {
        writeInteger(166, 0);
        return;
    }
    const int32_t slopeMode = integer(STEEP_AREAS_SLOPE_CUTTING_MODE);
    writeInteger(166, GetXQSlopeCuttingMode(slopeMode));
    if (slopeMode == 0) {
        return;
    }
    if (slopeMode == 2 || slopeMode == 4) {
        writeReal(34, length(STEEP_AREAS_STEPOVER));
    } else if (slopeMode == 1 || slopeMode == 3) {
        writeReal(14, length(STEEP_AREAS_STEPOVER));
    }
    writeReal(165, real(STEEP_AREAS_SLOPE_ANGLE));
    writeReal(25, length(STEPDOWN));
}

void KernelParameterWriter::writeHybrid(double restOffset) {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeMillingType();
    writeStock();
    writeDepth();
    note("\n");
    note("CutParameters\n");
    writeBoolean(192, flag(ADD_CENTER_PASS));
    writeBoolean(171, flag(SPIRAL));
    writeBoolean(35, flag(INSIDE_OUT));
    writeBoolean(199, flag(MACHINE_STEEP_FIRST));
    writeBoolean(207, flag(IGNORE_FLAT_AREAS));
    writeBoolean(29, flag(MACHINE_FLAT_AREAS));
    if (betaMode_) {
        writeBoolean(176, flag(ALLOW_UNDERCUT));
    }
    writeReal(20, flag(AUTOMATIC_SMOOTHING) ? length(FINISHING_STEPOVER) * 0.5 : length(SMOOTHING_VALUE));
    if (flag(USE_NEXT_TOOL)) {
        writeReal(209, length(NEXT_CUTTER_DIAMETER) * 0.5);
        writeReal(210, length(NEXT_CUTTER_CORNER_RADIUS));
    }
    writeBoolean(111, flag(ORDER_BY_DEPTH));
    writeReal(101, real(MACHINING_ANGLE));
    writeSlopeRange();
    writeReal(165, real(SHALLOW_ANGLE));
    writeBoolean(187, flag(PERPENDICULAR_FILL));
    writeReal(208, real(PERPENDICULAR_FILL_ANGLE));
    writeReal(25, length(FINISHING_STEPDOWN));
    writeReal(18, length(FINISHING_STEPOVER));
    writeReal(104, length(SHALLOW_OVERLAP));

    const int32_t shallowStrategy = integer(SHALLOW_STRATEGY);
    const bool option = integer(SHALLOW_STRATEGY_OPTION) != 0;
    int32_t cuttingMode = 0;
    bool writeCuttingMode = true;
    if (flag(PENCIL_ENABLED)) {
        if (flag(MACHINE_STEEP_WITH_PENCIL)) {
            writeBoolean(252, true);
            const int32_t steepMode = integer(STEEP_MODE);
            if (writeCoded(251, steepMode, {1, 0, 2, 4, 3}) && (steepMode == 3 || steepMode == 4)) {
                writeReal(28, length(PENCIL_UP_DOWN_SHALLOW_ANGLE));
            }
        }
        writeReal(157, length(OVERTHICKNESS));
        writeReal(158, real(BITANGENT_ANGLE));
        writeInteger(19, integer(STEPOVER_NUMBER_OF_STEPOVERS));
        if (shallowStrategy == 5) {
            cuttingMode = option ? 7 : 6;
        } else {
            writeBoolean(179, flag(MACHINE_AREAS_USING_BOUNDARIES));
            if (option) {
                cuttingMode = 5;
            } else {
                writeInteger(137, 4);
                writeReal(165, real(STEEP_AREAS_SLOPE_ANGLE));
                writeCuttingMode = false;
            }
        }
    } else if (shallowStrategy == 5) {
        cuttingMode = option ? 3 : 2;
    } else {
        writeBoolean(179, flag(MACHINE_AREAS_USING_BOUNDARIES));
        cuttingMode = option ? 1 : 0;
    }
    if (writeCuttingMode) {
        writeInteger(137, cuttingMode);
    }
    note("Shallow\n");
    if (flag(SHALLOW_ENABLED_FINISHING)) {
        writeReal(145, length(SHALLOW_MAX_STEPOVER));
        writeReal(146, length(SHALLOW_MIN_STEPDOWN));
    }
    writeCoded(150, integer(SHALLOW_DIRECTION), {1, 0, 2, 5});
    note("\n");
    writeRestTool();
    writeRestOffset(restOffset);
}

void KernelParameterWriter::writeParallel(double restOffset) {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeBoolean(190, flag(OPTIMIZE_CUT_ORDER));
    writeReal(101, real(MACHINING_ANGLE));
    writeStock();
    writeSlopeRange();
    writeReal(26, length(FINISHING_STEPDOWN));
    writeInteger(27, integer(FINISHING_NUMBER_OF_STEPS));
    writeReal(18, length(STEPOVER));
    writeBoolean(176, flag(ALLOW_UNDERCUT));
    writeBoolean(187, flag(PERPENDICULAR_FILL));
    writeInteger(137, flag(AUTOMATIC_ANGLE) ? 1 : 0);
    writeReal(208, real(PERPENDICULAR_FILL_ANGLE));
    writeDepth();
    writeReal(28, real(SHALLOW_ANGLE));
    writeReal(104, length(SHALLOW_OVERLAP));
    writeSteepAreas();
    writeExtensionAndTrim(true);
    writeDirectionTable();
    writeRestTool();
    writeRestOffset(restOffset);
}

void KernelParameterWriter::writeRadial(double restOffset) {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeBoolean(190, flag(OPTIMIZE_CUT_ORDER));
    writeStock();
    writeReal(101, real(ANGLE_RANGE_FROM));
    writeReal(182, real(ANGLE_RANGE_TO));
    writeBoolean(176, flag(ALLOW_UNDERCUT));
    writeReal(184, length(RADIUS_RANGE_INNER));
    writeReal(185, flag(USE_OUTER_RADIUS) ? length(RADIUS_RANGE_OUTER) : -1.0);
    writeSlopeRange();
    writeReal(26, length(FINISHING_STEPDOWN));
    writeInteger(27, integer(FINISHING_NUMBER_OF_STEPS));
    writeReal(18, length(STEPOVER));
    writeBoolean(35, flag(INSIDE_OUT));
    writeReal(223, real(STEP_ALONG_LENGTH));
    writeDepth();
    writeReal(28, real(SHALLOW_ANGLE));
    writeReal(104, length(SHALLOW_OVERLAP));
    writeExtensionAndTrim(true);
    writeDirectionTable();
    writeRestTool();
    writeRestOffset(restOffset);
}

void KernelParameterWriter::writeSpiral(double restOffset) {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeBoolean(190, flag(OPTIMIZE_CUT_ORDER));
    writeStock();
    writeBoolean(35, flag(INSIDE_OUT));
    writeReal(184, length(RADIUS_RANGE_INNER));
    writeReal(185, flag(USE_OUTER_RADIUS) ? length(RADIUS_RANGE_OUTER) : -1.0);
    writeSlopeRange();
    writeReal(18, length(STEPOVER));
    writeDepth();
    writeReal(28, real(SHALLOW_ANGLE));
    writeReal(104, length(SHALLOW_OVERLAP));
    writeExtensionAndTrim(false);
    writeDirectionTable();
    writeRestTool();
    writeRestOffset(restOffset);
}

void KernelParameterWriter::writeProject(double restOffset) {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeBoolean(190, flag(OPTIMIZE_CUT_ORDER));
    writeStock();
    writeSlopeRange();
    writeInteger(27, integer(NUMBER_OF_STEPDOWNS));
    writeReal(26, length(FINISHING_STEPDOWN));
    writeDepth();
    writeReal(28, real(SHALLOW_ANGLE));
    writeReal(104, length(OVERLAP));
    writeDirectionTable();
    writeRestTool();
    writeRestOffset(restOffset);
}

void KernelParameterWriter::writeScallop(double restOffset) {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeStock();
    writeReal(20, flag(AUTOMATIC_SMOOTHING) ? length(STEPOVER) * 0.5 : length(SMOOTHING_VALUE));
    writeReal(191, length(SHALLOW_AREA_OVERLAP));
    writeSlopeRange();
    writeReal(18, length(STEPOVER));
    writeBoolean(35, flag(INSIDE_OUT));
    writeBoolean(171, flag(SPIRAL));
    writeBoolean(192, flag(ADD_CENTER_PASS));
    writeBoolean(206, flag(ORDER_BY_DISTANCE));
    writeBoolean(176, flag(ALLOW_UNDERCUT));
    writeDepth();
    writeReal(28, real(SHALLOW_ANGLE));
    writeReal(104, length(SHALLOW_OVERLAP));
    writeBoolean(179, flag(SHALLOW_ENABLED_FINISHING));
    if (flag(NUMBER_OF_STEPOVERS_ENABLED)) {
        writeInteger(19, integer(FINISHING_NUMBER_OF_STEPS));
    }
    writeDirectionTable();
    writeRestOffset(restOffset);
    writeRestTool();
}

void KernelParameterWriter::writeParallelRoughing(double restOffset) {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeBoolean(190, flag(OPTIMIZE_CUT_ORDER));
    writeReal(101, real(MACHINING_ANGLE));
    writeStock();
    writeReal(25, length(MAXIMUM_STEPDOWN));
    writeReal(14, length(STEPOVER));
    writeBoolean(176, flag(ALLOW_UNDERCUT));
    writeReal(238, real(NEGATIVE_Z_ANGLE));
    writeBoolean(237, flag(ALLOW_POSITIVE_Z));
    writeDepth();
    writeSteepAreas();
    writeBoolean(250, flag(EXTEND_TOOLPATH_3D));
    writeReal(131, real(EXTENSION));
    writeBoolean(248, true);
    writeCoded(137, integer(CUTTING_MODE_ROUGHING), {0, 1, 2});
    writeDirectionTable();
    writeRestTool();
    writeRestOffset(restOffset);
}

void KernelParameterWriter::writeMorph() {
    note("Operation\n");
    writeReal(5, length(TOLERANCE));
    writeReal(16, length(CORNER_DEVIATION));
    writeReal(8, length(STOCK_TO_LEAVE_VERTICAL));
    writeDepth();
    writeBoolean(134, flag(EVEN_STEPS));
    writeBoolean(171, flag(SPIRAL));
    writeMillingType();
    writeInteger(137, GetXQMorphCuttingMode(integer(CUTTING_MODE_ROUGHING)));
    writeReal(11, length(FIRST_STEPOVER));
    note("\n");
    note("Rouching\n");
    writeReal(25, length(MAXIMUM_STEPDOWN));
    writeReal(14, length(MAXIMUM_STEPOVER));
    note("\n");
    note("CutParameters\n");
    writeReal(18, length(FINISHING_STEPOVER));
    writeReal(26, length(FINISHING_STEPDOWN));
    writeInteger(27, integer(FINISHING_NUMBER_OF_LEVELS));
    writeInteger(19, integer(FINISHING_NUMBER_OF_STEPS));
    note("\n");
}

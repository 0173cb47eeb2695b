// The kernel parameters of swarf milling, facing and drilling.

#include "qor/kernel/KernelParameterWriter.h"
#include "qor/kernel/KernelTranslation.h"
#include "qor/parameters/Parameters.h"
#include "standins/xqkernel/XQKernelParameters.h"

using enum ParameterID;
namespace param = xqk::param;

// Writes in a fixed order, under the trace note Operation, with the stock and milling type left to
// helpers of the class. The stepdown mode is used twice: translated it becomes the cutting mode,
// and raw it decides whether stepdown sizes or zeros are written at the end.
void KernelParameterWriter::writeSwarf() {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeMillingType();
    // The code is the reverse of the flag: a set OTHER_SIDE writes 0, a clear one writes 1.
    writeInteger(param::kOffsetDirection, flag(OTHER_SIDE) ? 0 : 1);
    writeStock();
    writeBoolean(param::kLeftSideNormals, true);
    // Kept in a local because the raw mode is needed again below. Mode 2, for example, goes to the
    // kernel as cutting mode 3, while the test further down still looks at the 2.
    const int32_t stepdownMode = integer(MAXIMUM_STEPDOWN_MODE);
    writeInteger(param::kCuttingMode, GetXQSwarfCuttingMode(stepdownMode));
    writeInteger(param::kToolpathType, integer(TOOLPATH_TYPE) == 1 ? 1 : 2);
    // The reference axis; a point write is not traced.
    const int32_t axis = integer(TOOL_AXIS);
    // The function pointer may be null; the axis is then left out and the remaining parameters are
    // still written. Axis 1 gives the unit vector (0, 1, 0), axis 2 gives (0, 0, 1) and any other
    // value falls back to (1, 0, 0).
    if (calls_.setParameterPoint3D != nullptr) {
        calls_.setParameterPoint3D(operationId_, param::kReferenceAxis, axis == 1 || axis == 2 ? 0.0 : 1.0,
                                   axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0);
    }
    writeReal(param::kAxialShift, length(AXIAL_SHIFT));
    writeReal(param::kFinishingOverlap, length(PASS_OVERLAP));
    writeReal(param::kMaxPathSegmentLength, length(MAXIMUM_SEGMENT_LENGTH));
    writeReal(param::kMaxToolAxisChange, real(MAXIMUM_TOOL_AXIS_SWEEP));
    writeReal(param::kFanDistance, length(FAN_DISTANCE));
    writeReal(param::kAxialOffset, length(TOOL_OFFSET));
    writeInteger(param::kToolpathType, 2);
    writeInteger(param::kStartDepth, 0);
    writeInteger(param::kEndDepth, 0);
    note("\n");
    // Without radial passes these five parameters are not written here at all, unlike the stepdown
    // ones below, which get explicit zeros.
    if (flag(RADIAL_PASSES)) {
        writeReal(param::kRoughingMaxStepover, length(STEPOVER));
        writeInteger(param::kRoughingMaxSteps, integer(STEPOVER_NUMBER_OF_STEPOVERS));
        writeInteger(param::kFinishingMaxSteps, integer(FINISHING_NUMBER_OF_STEPS));
        writeReal(param::kFinishingMaxStepover, length(FINISHING_STEPOVER));
        writeBoolean(param::kOrderByDepth, flag(RADIAL_BEFORE_AXIAL));
    }
    // Mode 0 means no stepdown, so the sizes and the finishing levels are written as zeros
    // whatever the job's own parameters hold.
    if (stepdownMode != 0) {
        writeReal(param::kMaxStepdown, length(MAXIMUM_STEPDOWN));
        writeReal(param::kFinishStepdown, length(FINISHING_STEPDOWN));
        writeInteger(param::kNumFinishLevels, integer(FINISHING_NUMBER_OF_LEVELS));
    } else {
        writeReal(param::kMaxStepdown, 0.0);
        writeReal(param::kFinishStepdown, 0.0);
        writeInteger(param::kNumFinishLevels, 0);
    }
}

// Facing sends its passes in three traced groups. The pass pattern joins two job parameters, the
// cutting mode and the direction, since the kernel has separate codes for some climb and
// conventional patterns.
void KernelParameterWriter::writeFacing() {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeReal(param::kMachiningAngle, real(MACHINING_ANGLE));
    writeReal(param::kAxialStock, length(STOCK_TO_LEAVE_VERTICAL));
    writeDepth();
    writeMillingType();
    // Direction 1 is climb. Cutting mode 0 thus gives 0 with climb and 1 without it, and mode 3
    // gives 4 or 5; modes 1 and 2 ignore the direction.
    writeInteger(param::kPassPattern, GetXQFacingType(integer(FACING_CUTTING_MODE), integer(DIRECTION) == 1));
    writeBoolean(param::kEvenSteps, flag(EVEN_STEPS));
    writeBoolean(param::kTrimPasses, flag(TRIM_PASSES));
    note("\n");
    note("Rouching\n");
    writeReal(param::kMaxStepdown, length(MAXIMUM_STEPDOWN));
    note("\n");
    note("CutParameters\n");
    writeReal(param::kFinishingMaxStepover, length(FINISHING_STEPOVER));
    writeReal(param::kFinishStepdown, length(FINISHING_STEPDOWN));
    writeInteger(param::kNumFinishLevels, integer(FINISHING_NUMBER_OF_LEVELS));
    writeReal(param::kOverlapAcross, length(OVERLAP_ACROSS));
    writeReal(param::kOverlapAlong, length(OVERLAP_ALONG));
    note("\n");
}

// The two flags choose what is written: variant adds the maximum angle, and the hole limits are
// left out only when drill positions are given and variant is false. restOffset is passed on
// unchanged to writeRestOffset.
void KernelParameterWriter::writeDrilling(double restOffset, bool drillPositionsGiven, bool variant) {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeReal(param::kRadialStock, length(STOCK_TO_LEAVE));
    writeReal(param::kAxialStock, length(STOCK_TO_LEAVE_VERTICAL));
    writeDepth();
    note("\n");
    note("CutParameters\n");
    writeReal(param::kChamferWidth, length(CHAMFER_WIDTH));
    if (variant) {
        writeReal(param::kMaxAngle, real(MAXIMUM_ANGLE));
    }
    double minimumDiameter = length(MINIMUM_HOLE_DIAMETER);
    double maximumDiameter = length(MAXIMUM_HOLE_DIAMETER);
    // With this flag the two limits are relative to the tool. A minimum of 2 with a tool diameter
    // of 10 becomes 12, written below as a radius of 6. toolDiameter_ has to be in the same unit
    // as the results of length.
    if (flag(HOLE_DIAMETER_FROM_TOOL)) {
        minimumDiameter += toolDiameter_;
        maximumDiameter += toolDiameter_;
    }
    if (variant || !drillPositionsGiven) {
        writeBoolean(param::k3DTop, flag(THREE_D_TOP));
        writeReal(param::kHoleMinRadius, minimumDiameter * 0.5);
        writeReal(param::kHoleMaxRadius, maximumDiameter * 0.5);
        writeReal(param::kMinHoleDepth, length(MINIMUM_HOLE_DEPTH));
    }
    writeReal(param::kDrillTop, length(DRILL_TOP));
    // The offset is subtracted from the raw values first and the difference is scaled once: a
    // bottom of -10 with an offset of 2 and a factor of 10 gives -120.
    writeReal(param::kDrillBottom, (real(DRILL_BOTTOM) - real(DRILL_BOTTOM_OFFSET)) * unitFactor_);
    writeBoolean(param::kAddTipToDepth, flag(ADD_TIP_TO_DEPTH));
    writeBoolean(param::kGougeCheckToolDiameter, flag(GOUGE_CHECK_TOOL_DIAMETER));
    writeBoolean(param::kGougeCheckToolTip, flag(GOUGE_CHECK_TOOL_TIP));
    // The absolute flag wins when both are set: 1 is absolute, 2 is measured from the opposite end
    // and 0 is neither. The bottom type below follows the same order.
    writeInteger(param::kDrillTopType, flag(TOP_ABSOLUTE) ? 1 : (flag(TOP_FROM_BOTTOM) ? 2 : 0));
    writeInteger(param::kDrillBottomType, flag(BOTTOM_ABSOLUTE) ? 1 : (flag(BOTTOM_FROM_TOP) ? 2 : 0));
    note("\n");
    note("RestParameters\n");
    writeRestTool();
    writeRestOffset(restOffset);
    note("\n");
}

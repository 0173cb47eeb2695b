// The kernel parameters of the clearing and contour strategies.

#include "qor/kernel/KernelParameterWriter.h"
#include "qor/parameters/Parameters.h"
#include "standins/xqkernel/XQKernelParameters.h"

using enum ParameterID;
namespace param = xqk::param;

// Turns the settings of five clearing and contour strategies into numbered kernel writes, one
// method per strategy. Every method opens with tolerance, milling type, stock and depth, goes on
// to its own cutting values, and calls writeRestTool and then writeRestOffset towards its end.
// Values are read through flag, integer, real and length, so the parameter set, unit factor and
// beta mode held by the writer must be in place first. Some kernel numbers are written twice in
// one run, so the order of lines decides which value is sent last.
void KernelParameterWriter::writePocket(double restOffset) {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeMillingType();
    writeStock();
    writeDepth();
    writeReal(param::kMinCuttingRadius, length(CUTTING_RADIUS_MINIMUM));
    note("\n");
    note("Rouching\n");
    writeReal(param::kRoughingMinStepover, length(MINIMUM_STEPOVER));
    writeReal(param::kRoughingMaxStepover, length(MAXIMUM_STEPOVER));
    // Sent again as integer 0 further down when finishing is enabled, so this deviation is the
    // last value sent only for a pocket without finishing passes.
    writeReal(param::kRoughingSmoothingDeviation, length(CORNER_DEVIATION));
    note("\n");
    note("Finishing\n");
    if (flag(ENABLE_FINISHING)) {
        // Minimum and maximum come from the same entry, which leaves the kernel no range to choose
        // from: a finishing stepover of 0.5 mm is sent as 0.5 for both.
        writeReal(param::kFinishingMinStepover, length(FINISHING_STEPOVER));
        writeReal(param::kFinishingMaxStepover, length(FINISHING_STEPOVER));
        writeInteger(param::kFinishingMaxSteps, integer(FINISHING_NUMBER_OF_STEPS));
        // Has to stay below the roughing block, which writes the same number from
        // CORNER_DEVIATION; moved above it, the corner deviation would be sent last.
        writeInteger(param::kRoughingSmoothingDeviation, 0);
    }
    note("\n");
    note("CutParameters\n");
    writeReal(param::kMaxStepdown, length(STEPDOWN));
    writeBoolean(param::kOrderByDepth, flag(LINK_BY_Z_LEVEL));
    writeBoolean(param::kDetectFlatAreas, flag(MACHINE_FLAT_AREAS));
    writeBoolean(param::kAllowUndercut, flag(ALLOW_UNDERCUT));
    writeBoolean(param::kOrderFromBottom, flag(ORDER_FROM_BOTTOM));
    writeBoolean(param::kOpeningCut, flag(ENABLE_OPENING_CUT));
    writeReal(param::kMinCavityRadius, length(MINIMUM_CAVITY_RADIUS));
    note("\n");
    // Fixed for pockets: the set's TRIM_AGAINST_CHECK is not consulted here, whereas writeContour
    // derives the same number from it.
    writeBoolean(param::kNoCheckTrim, true);
    writeBeta();
    note("Shallow\n");
    if (flag(SHALLOW_ENABLED)) {
        // The wall step-up is sent only together with shallow trimming, while the trim flag below
        // goes out either way, as true or false.
        if (flag(SHALLOW_TRIM)) {
            writeBoolean(param::kStepUpApplyToWalls, flag(STEP_UP_APPLY_TO_WALLS));
        }
        writeBoolean(param::kTrimShallowPasses, flag(SHALLOW_TRIM));
        writeReal(param::kShallowMaxStepover, length(SHALLOW_STEPOVER));
        writeReal(param::kShallowMinStepdown, length(SHALLOW_MINIMUM_STEPDOWN));
        note("\n");
    }
    note("\n");
    writeRestTool();
    writeRestOffset(restOffset);
    // The set stores the opposite sense, hence the negation: MACHINE_FROM_OUTSIDE true is sent as
    // false.
    writeBoolean(param::kMachineFromInside, !flag(MACHINE_FROM_OUTSIDE));
}

void KernelParameterWriter::writeContour(double restOffset) {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeMillingType();
    writeStock();
    writeDepth();
    writeReal(param::kMinCuttingRadius, length(CUTTING_RADIUS_MINIMUM));
    writeReal(param::kMinCavityRadius, length(MINIMUM_CAVITY_RADIUS));
    note("\n");
    note("CutParameters\n");
    writeBoolean(param::kDetectFlatAreas, flag(MACHINE_FLAT_AREAS));
    writeReal(param::kMaxStepdown, length(STEPDOWN));
    writeSlopeRange();
    writeBoolean(param::kOrderByDepth, flag(LINK_BY_Z_LEVEL));
    writeBoolean(param::kAllowUndercut, flag(ALLOW_UNDERCUT));
    writeBoolean(param::kOrderFromBottom, flag(ORDER_FROM_BOTTOM));
    // Read with real, so EXTENSION reaches the kernel as stored, without the unit factor; the
    // finishing strategies that send it do the same.
    writeReal(param::kExtensionDistance, real(EXTENSION));
    // Kept in a local because it drives two writes: the inverted no-trim flag, and whether the
    // flat areas on the check surfaces are mentioned at all.
    const bool trim = flag(TRIM_AGAINST_CHECK);
    writeBoolean(param::kNoCheckTrim, !trim);
    // Needs both beta mode and trimming switched off; in the other three combinations the kernel
    // gets no value for this number from here.
    if (betaMode_ && !trim) {
        writeBoolean(param::kMachineFlatAreasOnCheck, flag(MACHINE_FLAT_AREAS_ON_CHECK));
    }
    note("\n");
    const bool flatAreas = flag(MACHINE_FLAT_AREAS);
    const bool singlePass = flag(SINGLE_PASS_FLAT_AREAS);
    // The next tool matters only when flat areas are machined with full stepovers, so a single
    // pass suppresses it even if USE_NEXT_TOOL is set.
    if (flatAreas && !singlePass && flag(USE_NEXT_TOOL)) {
        // The set holds a diameter and the kernel takes a radius: 10 mm becomes 5, and 0.5 inch
        // becomes 0.5 * 25.4 * 0.5 = 6.35. The corner radius below is a radius already and is not
        // halved.
        writeReal(param::kNextCutterRadius, length(NEXT_CUTTER_DIAMETER) * 0.5);
        writeReal(param::kNextCutterCornerRadius, length(NEXT_CUTTER_CORNER_RADIUS));
    }
    if (flatAreas) {
        writeBoolean(param::kMachineFromInside, !flag(IS_OPEN));
        // A single pass is expressed by zero stepovers and zero smoothing, sent explicitly. With
        // flat areas off, neither branch runs and these three numbers are not written by this
        // method.
        if (singlePass) {
            writeInteger(param::kRoughingMinStepover, 0);
            writeInteger(param::kRoughingMaxStepover, 0);
            writeInteger(param::kRoughingSmoothingDeviation, 0);
        } else {
            note("Flat areas\n");
            writeReal(param::kRoughingMinStepover, length(MINIMUM_STEPOVER));
            writeReal(param::kRoughingMaxStepover, length(MAXIMUM_STEPOVER));
            writeReal(param::kRoughingSmoothingDeviation, length(CORNER_DEVIATION));
            note("\n");
        }
    }
    note("Shallow\n");
    if (flag(SHALLOW_ENABLED)) {
        writeReal(param::kShallowMaxStepover, length(SHALLOW_STEPOVER));
        writeReal(param::kShallowMinStepdown, length(SHALLOW_MINIMUM_STEPDOWN));
        // Unlike writePocket, trimming is only ever sent as true here; when it is off, the flag
        // and both distances are left out.
        if (flag(SHALLOW_TRIM)) {
            writeBoolean(param::kTrimShallowPasses, true);
            writeReal(param::kShallowIgnoreDistance, length(SHALLOW_IGNORE_DISTANCE));
            writeReal(param::kShallowMergeDistance, length(SHALLOW_MERGE_DISTANCE));
        }
        note("\n");
    }
    writeRestTool();
    writeRestOffset(restOffset);
}

void KernelParameterWriter::writeSpiralContour(double restOffset) {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeMillingType();
    writeStock();
    writeDepth();
    writeBoolean(param::kAllowUndercut, flag(ALLOW_UNDERCUT));
    writeBoolean(param::kOrderFromBottom, flag(ORDER_FROM_BOTTOM));
    writeReal(param::kMinCavityRadius, length(MINIMUM_CAVITY_RADIUS));
    // Outside beta mode the set's minimum cutting radius is ignored and an explicit 0 is sent
    // instead.
    writeReal(param::kMinCuttingRadius, betaMode_ ? length(CUTTING_RADIUS_MINIMUM) : 0.0);
    note("\n");
    note("Flat areas\n");
    writeBoolean(param::kDetectFlatAreas, flag(MACHINE_FLAT_AREAS));
    note("\n");
    note("CutParameters\n");
    writeReal(param::kMaxStepdown, length(STEPDOWN));
    writeSlopeRange();
    note("\n");
    note("Shallow\n");
    if (flag(SHALLOW_ENABLED)) {
        writeReal(param::kShallowMaxStepover, length(SHALLOW_STEPOVER));
        writeReal(param::kShallowMinStepdown, length(SHALLOW_MINIMUM_STEPDOWN));
        note("\n");
    }
    writeRestTool();
    writeRestOffset(restOffset);
}

void KernelParameterWriter::writeAdaptive(double restOffset) {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeMillingType();
    writeStock();
    writeDepth();
    writeReal(param::kMinCuttingRadius, length(CUTTING_RADIUS_MINIMUM));
    note("\n");
    note("CutParameters\n");
    // The depth limit comes from MAXIMUM_STEPDOWN here, not from the STEPDOWN entry that the other
    // methods beside this one read.
    writeReal(param::kMaxStepdown, length(MAXIMUM_STEPDOWN));
    writeBoolean(param::kDetectFlatAreas, flag(MACHINE_FLAT_AREAS));
    writeBoolean(param::kAllowUndercut, flag(ALLOW_UNDERCUT));
    note("\n");
    note("Constantcut\n");
    writeReal(param::kOptimalLoad, length(OPTIMAL_LOAD));
    const bool cavities = flag(MACHINE_CAVITIES);
    writeBoolean(param::kMachineCavities, cavities);
    // Zero is sent when cavities are not machined, so a radius still stored in the set has no
    // effect. The step-up below follows the same pattern.
    writeReal(param::kMinCavityRadius, cavities ? length(MINIMUM_CAVITY_RADIUS) : 0.0);
    writeReal(param::kStepUp, flag(STEP_UP_ENABLED) ? length(STEP_UP) : 0.0);
    writeBoolean(param::kStepUpApplyToWalls, flag(STEP_UP_APPLY_TO_WALLS));
    writeBoolean(param::kOrderByDepth, flag(LINK_BY_Z_LEVEL));
    note("\n");
    writeBoolean(param::kNoCheckTrim, true);
    writeBeta();
    // The load limit travels in the roughing stepover number, and without volume control that
    // number is not sent here.
    if (flag(ENABLE_VOLUME_CONTROL)) {
        writeReal(param::kRoughingMaxStepover, length(MAXIMUM_LOAD));
    }
    // The staydown radius range runs from 0 up to the optimal load, so changing OPTIMAL_LOAD also
    // moves its upper end.
    writeInteger(param::kMinStaydownRadius, 0);
    writeReal(param::kMaxStaydownRadius, length(OPTIMAL_LOAD));
    note("Shallow\n");
    // These are the two kernel numbers writePocket uses for shallow areas, but filled from other
    // entries: changing SHALLOW_STEPOVER or SHALLOW_MINIMUM_STEPDOWN does nothing for this
    // strategy.
    if (flag(SHALLOW_ENABLED_FINISHING)) {
        writeReal(param::kShallowMaxStepover, length(SHALLOW_OVERLAP));
        writeReal(param::kShallowMinStepdown, length(SHALLOW_STEPDOWN));
        note("\n");
    }
    writeRestTool();
    writeRestOffset(restOffset);
    // The same inversion as in writePocket, sent as an explicit integer: outside gives 0,
    // otherwise 1.
    writeInteger(param::kMachineFromInside, flag(MACHINE_FROM_OUTSIDE) ? 0 : 1);
    writeInteger(param::kCuttingMode, flag(RAMP_ISLANDS) ? 1 : 0);
}

void KernelParameterWriter::writeHorizontal(double restOffset) {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeMillingType();
    writeStock();
    writeDepth();
    writeReal(param::kMinCuttingRadius, length(CUTTING_RADIUS_MINIMUM));
    // A first value for a number that is written again below from MINIMUM_CAVITY_RADIUS; the later
    // write must stay later, or 0 would be sent last.
    writeReal(param::kMinCavityRadius, 0.0);
    note("\n");
    note("Rouching\n");
    writeReal(param::kRoughingMinStepover, length(MINIMUM_STEPOVER));
    writeReal(param::kRoughingMaxStepover, length(MAXIMUM_STEPOVER));
    writeReal(param::kRoughingSmoothingDeviation, length(CORNER_DEVIATION));
    note("\n");
    note("CutParameters\n");
    writeReal(param::kFinishStepdown, length(STEPDOWN));
    // The maximum stepdown is kept one percent above the finish stepdown: 2 mm gives 2 and 2.02,
    // and 0.1 inch gives 2.54 and 2.5654. The factor 1.01 is applied before the unit factor, and
    // regrouping the product can change its last bits.
    writeReal(param::kMaxStepdown, real(STEPDOWN) * 1.01 * unitFactor_);
    writeInteger(param::kNumFinishLevels, integer(NUMBER_OF_STEPDOWNS));
    writeBoolean(param::kOrderByDepth, flag(LINK_BY_Z_LEVEL));
    writeBoolean(param::kAllowUndercut, flag(ALLOW_UNDERCUT));
    writeBoolean(param::kOrderFromBottom, flag(ORDER_FROM_BOTTOM));
    writeReal(param::kMinCavityRadius, length(MINIMUM_CAVITY_RADIUS));
    // An open area is machined from outside: IS_OPEN true sends false. writeContour uses the same
    // rule, though only when flat areas are on.
    writeBoolean(param::kMachineFromInside, !flag(IS_OPEN));
    writeBoolean(param::kNoCheckTrim, true);
    writeBeta();
    writeRestTool();
    writeRestOffset(restOffset);
    note("\n");
}

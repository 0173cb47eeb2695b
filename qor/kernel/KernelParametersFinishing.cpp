// The kernel parameters of the finishing strategies.

#include "qor/kernel/KernelParameterWriter.h"
#include "qor/kernel/KernelTranslation.h"
#include "qor/parameters/Parameters.h"
#include "standins/xqkernel/XQKernelParameters.h"

using enum ParameterID;
namespace param = xqk::param;

// Translates the finishing strategies' settings into kernel writes, with small helpers for the
// groups that several strategies share. The slope range is one such group, used by the contour
// strategies too; its angles pass without the unit factor. Each strategy method starts with the
// tolerance and picks its own subset of groups, so a value sent for one strategy may be absent
// from the next. One kernel number can be fed from different entries depending on the strategy,
// and the codes for directions and modes go through small tables or translation functions. Where a
// number is written twice, the later write has to stay later.
void KernelParameterWriter::writeSlopeRange() {
    writeReal(param::kMinMachiningAngle, real(TOOL_CONTACT_CONDITIONS_SLOPE_FROM));
    writeReal(param::kMaxMachiningAngle, real(TOOL_CONTACT_CONDITIONS_SLOPE_TO));
}

void KernelParameterWriter::writeSteepAreas() {
    // With steep areas disabled nothing is sent, not even a false flag, so these numbers get no
    // value from this helper.
    if (!flag(STEEP_AREAS_ENABLED)) {
        return;
    }
    writeReal(param::kSteepMaxStepdown, length(STEEP_AREAS_MAXIMUM_STEPDOWN));
    writeReal(param::kSteepMinStepover, length(STEEP_AREAS_MINIMUM_STEPOVER));
    // Trimming is sent only as true, and its two distances only along with it.
    if (flag(STEEP_AREAS_TRIM)) {
        writeBoolean(param::kSteepTrim, true);
        writeReal(param::kSteepIgnoreDistance, length(STEEP_AREAS_IGNORE_DISTANCE));
        writeReal(param::kSteepMergeDistance, length(STEEP_AREAS_MERGE_DISTANCE));
    }
}

// The extension pair is optional because writeSpiral has no use for it, while the check-trim flag
// is sent for every caller.
void KernelParameterWriter::writeExtensionAndTrim(bool withExtend) {
    if (withExtend) {
        writeBoolean(param::kExtendToolpath3D, flag(EXTEND_TOOLPATH_3D));
        writeReal(param::kExtensionDistance, real(EXTENSION));
    }
    // Outside beta mode this is false whatever the set says. In beta mode it is the inverse of
    // TRIM_AGAINST_CHECK, so true is sent only when trimming is switched off. writeContour, by
    // contrast, inverts the entry in both modes.
    writeBoolean(param::kNoCheckTrim, betaMode_ && !flag(TRIM_AGAINST_CHECK));
}

// Describes the pass count first, then directions and tolerances, and the steep-area handling
// last, because two early returns cut that tail off. A write meant for every pencil operation
// therefore has to go above the fullPart check near the end.
void KernelParameterWriter::writePencil(double restOffset) {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeReal(param::kMinCuttingRadius, length(CUTTING_RADIUS_MINIMUM));
    writeReal(param::kOverthickness, length(OVERTHICKNESS));
    writeReal(param::kBitangentAngle, real(BITANGENT_ANGLE));
    writeReal(param::kFinishingMaxStepover, length(STEPOVER));
    writeSlopeRange();
    const bool fullPart = flag(STEPOVER_FULL_PART);
    const int32_t cornerMode = integer(STEPOVER_CORNER_CUTTING_MODE);
    // Covering the full part takes precedence over the corner mode: -1 is sent in place of a pass
    // count, and neither the reference radius nor the centre pass is written.
    if (fullPart) {
        writeInteger(param::kFinishingMaxSteps, -1);
    } else if (cornerMode != 0) {
        // The reference tool is stored as a diameter, so half of it is sent: a 12 mm tool gives 6.
        // Corner modes other than 0 all send this radius, including values the two branches below
        // do not handle.
        writeReal(param::kStepoverReferenceRadius, real(STEPOVER_REFERENCE_TOOL) * 0.5 * unitFactor_);
        if (cornerMode == 1) {
            writeReal(param::kFinishingMaxSteps,
                      static_cast<double>(integer(STEPOVER_NUMBER_OF_STEPOVERS)) * unitFactor_);
        } else if (cornerMode == 2) {
            writeBoolean(param::kAddCentrePass, flag(ADD_CENTER_PASS));
        }
    } else {
        // Corner mode 0 needs no reference tool, only the plain number of stepovers.
        writeInteger(param::kFinishingMaxSteps, integer(STEPOVER_NUMBER_OF_STEPOVERS));
    }
    writeBoolean(param::kSpiral, flag(SPIRAL));
    writeDepth();
    writeStock();
    // The code from the set is an index into the table: 0 gives 1, 1 gives 0, 3 gives 4 and 4
    // gives 3. A code outside the table sends nothing.
    writeCoded(param::kPassPattern, integer(SHALLOW_DIRECTION), {1, 0, 2, 4, 3});
    // This strategy takes its milling type from STEEP_DIRECTION instead of calling
    // writeMillingType. The table has three entries, so codes 3 and 4, valid for the shallow
    // direction above, send nothing here.
    writeCoded(param::kMillingType, integer(STEEP_DIRECTION), {1, 0, 2});
    writeReal(param::kWallAngle, real(SHALLOW_ANGLE));
    writeReal(param::kFinishingOverlap, length(OVERLAP));
    writeBoolean(param::kAllowUndercut, flag(ALLOW_UNDERCUT));
    // The ratio has no unit, so the unit factor applies once, to the tolerance: ratio 0.5 with a
    // tolerance of 0.01 mm gives 0.005. Taking length for both reads would scale an inch set
    // twice.
    writeReal(param::kStlTolerance, real(GEOMETRY_TOLERANCE_RATIO) * real(TOLERANCE) * unitFactor_);
    writeRestOffset(restOffset);
    writeRestTool();
    // A full-part operation sends slope mode 0 directly and stops, so the steep settings in the
    // set are not even read.
    if (fullPart) {
        writeInteger(param::kSlopeCuttingMode, 0);
        return;
    }
    const int32_t slopeMode = integer(STEEP_AREAS_SLOPE_CUTTING_MODE);
    writeInteger(param::kSlopeCuttingMode, GetXQSlopeCuttingMode(slopeMode));
    // Tests the set's own code, not the translated one. Mode 0 needs no stepover, angle or
    // stepdown.
    if (slopeMode == 0) {
        return;
    }
    // The same steep stepover goes to a different kernel number by mode: 2 and 4 use it as optimal
    // load, 1 and 3 as roughing stepover. Any other non-zero mode sends neither, but still gets
    // the angle and stepdown below.
    if (slopeMode == 2 || slopeMode == 4) {
        writeReal(param::kOptimalLoad, length(STEEP_AREAS_STEPOVER));
    } else if (slopeMode == 1 || slopeMode == 3) {
        writeReal(param::kRoughingMaxStepover, length(STEEP_AREAS_STEPOVER));
    }
    writeReal(param::kSlopeAngle, real(STEEP_AREAS_SLOPE_ANGLE));
    writeReal(param::kMaxStepdown, length(STEPDOWN));
}

void KernelParameterWriter::writeHybrid(double restOffset) {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeMillingType();
    writeStock();
    writeDepth();
    note("\n");
    note("CutParameters\n");
    writeBoolean(param::kAddCentrePass, flag(ADD_CENTER_PASS));
    writeBoolean(param::kSpiral, flag(SPIRAL));
    writeBoolean(param::kMachineFromInside, flag(INSIDE_OUT));
    writeBoolean(param::kMachineSteepFirst, flag(MACHINE_STEEP_FIRST));
    writeBoolean(param::kIgnoreFlatAreas, flag(IGNORE_FLAT_AREAS));
    writeBoolean(param::kDetectFlatAreas, flag(MACHINE_FLAT_AREAS));
    // Outside beta mode ALLOW_UNDERCUT is not passed on by this strategy, not even as false.
    if (betaMode_) {
        writeBoolean(param::kAllowUndercut, flag(ALLOW_UNDERCUT));
    }
    // Automatic smoothing takes half the finishing stepover, so 0.4 mm gives 0.2, and the stored
    // SMOOTHING_VALUE is then ignored.
    writeReal(param::kFinishingSmoothingDeviation,
              flag(AUTOMATIC_SMOOTHING) ? length(FINISHING_STEPOVER) * 0.5 : length(SMOOTHING_VALUE));
    if (flag(USE_NEXT_TOOL)) {
        writeReal(param::kNextCutterRadius, length(NEXT_CUTTER_DIAMETER) * 0.5);
        writeReal(param::kNextCutterCornerRadius, length(NEXT_CUTTER_CORNER_RADIUS));
    }
    writeBoolean(param::kOrderByDepth, flag(ORDER_BY_DEPTH));
    writeReal(param::kMachiningAngle, real(MACHINING_ANGLE));
    writeSlopeRange();
    // One pencil combination below writes this number again from STEEP_AREAS_SLOPE_ANGLE, so this
    // write must stay ahead of that block.
    writeReal(param::kSlopeAngle, real(SHALLOW_ANGLE));
    writeBoolean(param::kPerpendicularFill, flag(PERPENDICULAR_FILL));
    writeReal(param::kPerpendicularFillAngle, real(PERPENDICULAR_FILL_ANGLE));
    writeReal(param::kMaxStepdown, length(FINISHING_STEPDOWN));
    writeReal(param::kFinishingMaxStepover, length(FINISHING_STEPOVER));
    writeReal(param::kFinishingOverlap, length(SHALLOW_OVERLAP));

    const int32_t shallowStrategy = integer(SHALLOW_STRATEGY);
    // Any non-zero option counts as set; it picks the higher cutting mode of each pair below.
    const bool option = integer(SHALLOW_STRATEGY_OPTION) != 0;
    int32_t cuttingMode = 0;
    bool writeCuttingMode = true;
    // The cutting mode combines three choices. Without pencil, shallow strategy 5 gives 2 or 3 and
    // any other strategy 0 or 1; with pencil, strategy 5 gives 6 or 7 and the others 4 or 5. For
    // example, pencil on, strategy 5 and option 0 send 6. Following boundaries is sent only for
    // strategies other than 5.
    if (flag(PENCIL_ENABLED)) {
        if (flag(MACHINE_STEEP_WITH_PENCIL)) {
            writeBoolean(param::kSteepWithPencil, true);
            const int32_t steepMode = integer(STEEP_MODE);
            // The write stands first in the condition so that it runs for every steep mode. Put
            // behind the test for 3 or 4, it would be skipped for modes 0, 1 and 2.
            if (writeCoded(param::kSteepMillingType, steepMode, {1, 0, 2, 4, 3}) &&
                (steepMode == 3 || steepMode == 4)) {
                writeReal(param::kWallAngle, length(PENCIL_UP_DOWN_SHALLOW_ANGLE));
            }
        }
        writeReal(param::kOverthickness, length(OVERTHICKNESS));
        writeReal(param::kBitangentAngle, real(BITANGENT_ANGLE));
        writeInteger(param::kFinishingMaxSteps, integer(STEPOVER_NUMBER_OF_STEPOVERS));
        if (shallowStrategy == 5) {
            cuttingMode = option ? 7 : 6;
        } else {
            writeBoolean(param::kFollowBoundaries, flag(MACHINE_AREAS_USING_BOUNDARIES));
            if (option) {
                cuttingMode = 5;
            } else {
                // Mode 4 is sent on the spot, together with the slope angle that replaces the
                // earlier one. Clearing writeCuttingMode keeps the shared write below from
                // following it with the initial 0.
                writeInteger(param::kCuttingMode, 4);
                writeReal(param::kSlopeAngle, real(STEEP_AREAS_SLOPE_ANGLE));
                writeCuttingMode = false;
            }
        }
    } else if (shallowStrategy == 5) {
        cuttingMode = option ? 3 : 2;
    } else {
        writeBoolean(param::kFollowBoundaries, flag(MACHINE_AREAS_USING_BOUNDARIES));
        cuttingMode = option ? 1 : 0;
    }
    if (writeCuttingMode) {
        writeInteger(param::kCuttingMode, cuttingMode);
    }
    note("Shallow\n");
    if (flag(SHALLOW_ENABLED_FINISHING)) {
        writeReal(param::kShallowMaxStepover, length(SHALLOW_MAX_STEPOVER));
        writeReal(param::kShallowMinStepdown, length(SHALLOW_MIN_STEPDOWN));
    }
    // A table of its own, not writeDirectionTable: code 3 gives 5 here, and code 4 lies outside
    // and sends nothing.
    writeCoded(param::kPassPattern, integer(SHALLOW_DIRECTION), {1, 0, 2, 5});
    note("\n");
    writeRestTool();
    writeRestOffset(restOffset);
}

// Passes run at one fixed machining angle, so a single angle is sent, unlike the from and to pair
// of writeRadial. It is also the only finishing pass here besides parallel roughing that adds the
// steep-area group.
void KernelParameterWriter::writeParallel(double restOffset) {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeBoolean(param::kOptimizeCutOrder, flag(OPTIMIZE_CUT_ORDER));
    writeReal(param::kMachiningAngle, real(MACHINING_ANGLE));
    writeStock();
    writeSlopeRange();
    writeReal(param::kFinishStepdown, length(FINISHING_STEPDOWN));
    writeInteger(param::kNumFinishLevels, integer(FINISHING_NUMBER_OF_STEPS));
    writeReal(param::kFinishingMaxStepover, length(STEPOVER));
    writeBoolean(param::kAllowUndercut, flag(ALLOW_UNDERCUT));
    writeBoolean(param::kPerpendicularFill, flag(PERPENDICULAR_FILL));
    // The cutting mode only signals an automatic angle, 1 for on and 0 for off; the perpendicular
    // fill angle is sent in both cases.
    writeInteger(param::kCuttingMode, flag(AUTOMATIC_ANGLE) ? 1 : 0);
    writeReal(param::kPerpendicularFillAngle, real(PERPENDICULAR_FILL_ANGLE));
    writeDepth();
    writeReal(param::kWallAngle, real(SHALLOW_ANGLE));
    writeReal(param::kFinishingOverlap, length(SHALLOW_OVERLAP));
    writeSteepAreas();
    writeExtensionAndTrim(true);
    writeDirectionTable();
    writeRestTool();
    writeRestOffset(restOffset);
}

void KernelParameterWriter::writeRadial(double restOffset) {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeBoolean(param::kOptimizeCutOrder, flag(OPTIMIZE_CUT_ORDER));
    writeStock();
    // The kernel number that holds the pass angle in writeParallel carries the start of the
    // angular range here, and the end has a number of its own.
    writeReal(param::kMachiningAngle, real(ANGLE_RANGE_FROM));
    writeReal(param::kAngleRangeTo, real(ANGLE_RANGE_TO));
    writeBoolean(param::kAllowUndercut, flag(ALLOW_UNDERCUT));
    writeReal(param::kInnerRadius, length(RADIUS_RANGE_INNER));
    // With the outer radius switched off, -1 is sent as a plain marker, not multiplied by the unit
    // factor, so it is the same for inch and millimetre sets. A stored outer radius is then
    // ignored.
    writeReal(param::kOuterRadius, flag(USE_OUTER_RADIUS) ? length(RADIUS_RANGE_OUTER) : -1.0);
    writeSlopeRange();
    writeReal(param::kFinishStepdown, length(FINISHING_STEPDOWN));
    writeInteger(param::kNumFinishLevels, integer(FINISHING_NUMBER_OF_STEPS));
    writeReal(param::kFinishingMaxStepover, length(STEPOVER));
    writeBoolean(param::kMachineFromInside, flag(INSIDE_OUT));
    writeReal(param::kStepAlongLength, real(STEP_ALONG_LENGTH));
    writeDepth();
    writeReal(param::kWallAngle, real(SHALLOW_ANGLE));
    writeReal(param::kFinishingOverlap, length(SHALLOW_OVERLAP));
    writeExtensionAndTrim(true);
    writeDirectionTable();
    writeRestTool();
    writeRestOffset(restOffset);
}

void KernelParameterWriter::writeSpiral(double restOffset) {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeBoolean(param::kOptimizeCutOrder, flag(OPTIMIZE_CUT_ORDER));
    writeStock();
    writeBoolean(param::kMachineFromInside, flag(INSIDE_OUT));
    writeReal(param::kInnerRadius, length(RADIUS_RANGE_INNER));
    writeReal(param::kOuterRadius, flag(USE_OUTER_RADIUS) ? length(RADIUS_RANGE_OUTER) : -1.0);
    writeSlopeRange();
    writeReal(param::kFinishingMaxStepover, length(STEPOVER));
    writeDepth();
    writeReal(param::kWallAngle, real(SHALLOW_ANGLE));
    writeReal(param::kFinishingOverlap, length(SHALLOW_OVERLAP));
    // False leaves out the 3D extension and its distance, so only the check-trim flag goes out.
    writeExtensionAndTrim(false);
    writeDirectionTable();
    writeRestTool();
    writeRestOffset(restOffset);
}

void KernelParameterWriter::writeProject(double restOffset) {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeBoolean(param::kOptimizeCutOrder, flag(OPTIMIZE_CUT_ORDER));
    writeStock();
    writeSlopeRange();
    // Levels come from NUMBER_OF_STEPDOWNS here, while writeParallel and writeRadial fill the same
    // number from FINISHING_NUMBER_OF_STEPS.
    writeInteger(param::kNumFinishLevels, integer(NUMBER_OF_STEPDOWNS));
    writeReal(param::kFinishStepdown, length(FINISHING_STEPDOWN));
    writeDepth();
    writeReal(param::kWallAngle, real(SHALLOW_ANGLE));
    // Reads OVERLAP, as writePencil does; the strategies around this one use SHALLOW_OVERLAP for
    // the same number.
    writeReal(param::kFinishingOverlap, length(OVERLAP));
    writeDirectionTable();
    writeRestTool();
    writeRestOffset(restOffset);
}

void KernelParameterWriter::writeScallop(double restOffset) {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeStock();
    // The same halving as in writeHybrid, but based on STEPOVER: 0.3 mm gives 0.15 when smoothing
    // is automatic.
    writeReal(param::kFinishingSmoothingDeviation,
              flag(AUTOMATIC_SMOOTHING) ? length(STEPOVER) * 0.5 : length(SMOOTHING_VALUE));
    writeReal(param::kShallowAreaOverlap, length(SHALLOW_AREA_OVERLAP));
    writeSlopeRange();
    writeReal(param::kFinishingMaxStepover, length(STEPOVER));
    writeBoolean(param::kMachineFromInside, flag(INSIDE_OUT));
    writeBoolean(param::kSpiral, flag(SPIRAL));
    writeBoolean(param::kAddCentrePass, flag(ADD_CENTER_PASS));
    writeBoolean(param::kOrderByDistance, flag(ORDER_BY_DISTANCE));
    writeBoolean(param::kAllowUndercut, flag(ALLOW_UNDERCUT));
    writeDepth();
    writeReal(param::kWallAngle, real(SHALLOW_ANGLE));
    writeReal(param::kFinishingOverlap, length(SHALLOW_OVERLAP));
    writeBoolean(param::kFollowBoundaries, flag(SHALLOW_ENABLED_FINISHING));
    // A limit on the number of stepovers is sent only when enabled; otherwise no count is written,
    // so a stored one has no effect.
    if (flag(NUMBER_OF_STEPOVERS_ENABLED)) {
        writeInteger(param::kFinishingMaxSteps, integer(FINISHING_NUMBER_OF_STEPS));
    }
    writeDirectionTable();
    writeRestOffset(restOffset);
    writeRestTool();
}

void KernelParameterWriter::writeParallelRoughing(double restOffset) {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeBoolean(param::kOptimizeCutOrder, flag(OPTIMIZE_CUT_ORDER));
    writeReal(param::kMachiningAngle, real(MACHINING_ANGLE));
    writeStock();
    writeReal(param::kMaxStepdown, length(MAXIMUM_STEPDOWN));
    // As a roughing strategy it sends STEPOVER to the roughing number, where the other parallel
    // strategy uses the finishing one.
    writeReal(param::kRoughingMaxStepover, length(STEPOVER));
    writeBoolean(param::kAllowUndercut, flag(ALLOW_UNDERCUT));
    writeReal(param::kNegativeZAngle, real(NEGATIVE_Z_ANGLE));
    writeBoolean(param::kAllowPositiveZ, flag(ALLOW_POSITIVE_Z));
    writeDepth();
    writeSteepAreas();
    // Written out here instead of calling writeExtensionAndTrim, because the no-trim flag is
    // always true for this strategy and that helper would send false outside beta mode.
    writeBoolean(param::kExtendToolpath3D, flag(EXTEND_TOOLPATH_3D));
    writeReal(param::kExtensionDistance, real(EXTENSION));
    writeBoolean(param::kNoCheckTrim, true);
    // The table maps each code to itself and serves as a range check: 0, 1 and 2 pass, anything
    // else sends nothing.
    writeCoded(param::kCuttingMode, integer(CUTTING_MODE_ROUGHING), {0, 1, 2});
    writeDirectionTable();
    writeRestTool();
    writeRestOffset(restOffset);
}

// Takes no rest offset and writes no rest tool, so rest machining settings have no effect on this
// strategy from here. Roughing and finishing values are both sent unconditionally; no flag
// switches either group off.
void KernelParameterWriter::writeMorph() {
    note("Operation\n");
    writeReal(param::kTolerance, length(TOLERANCE));
    writeReal(param::kRoughingSmoothingDeviation, length(CORNER_DEVIATION));
    // Only the vertical stock is sent, directly, instead of through writeStock as in the other
    // strategies here.
    writeReal(param::kAxialStock, length(STOCK_TO_LEAVE_VERTICAL));
    writeDepth();
    writeBoolean(param::kEvenSteps, flag(EVEN_STEPS));
    writeBoolean(param::kSpiral, flag(SPIRAL));
    writeMillingType();
    writeInteger(param::kCuttingMode, GetXQMorphCuttingMode(integer(CUTTING_MODE_ROUGHING)));
    writeReal(param::kBoundaryOffset, length(FIRST_STEPOVER));
    note("\n");
    note("Rouching\n");
    writeReal(param::kMaxStepdown, length(MAXIMUM_STEPDOWN));
    writeReal(param::kRoughingMaxStepover, length(MAXIMUM_STEPOVER));
    note("\n");
    note("CutParameters\n");
    writeReal(param::kFinishingMaxStepover, length(FINISHING_STEPOVER));
    writeReal(param::kFinishStepdown, length(FINISHING_STEPDOWN));
    writeInteger(param::kNumFinishLevels, integer(FINISHING_NUMBER_OF_LEVELS));
    writeInteger(param::kFinishingMaxSteps, integer(FINISHING_NUMBER_OF_STEPS));
    note("\n");
}

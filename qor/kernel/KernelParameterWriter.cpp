/*
 * Translates a parameter set into the numbered parameters of one kernel operation. writeParameters
 * first stores the set, the unit, the strategy and the beta mode in members that the private
 * methods read, so those methods work only during such a call. It then writes the common part
 * (output filter, tool, linking, leads and ramps) and lastly the part chosen by the kernel
 * strategy number. Values are looked up in the set first and in the built-in defaults second, and
 * numbers leave through writeInteger or writeReal, which call the library and trace what was sent.
 * Feeds and the arc tolerance also go back to the caller through the output record.
 */
#include "qor/kernel/KernelParameterWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "base/system/Registry.h"
#include "geometry/BoundingBox3D.h"
#include "geometry/Unit.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/kernel/KernelParameterNames.h"
#include "qor/kernel/KernelTranslation.h"
#include "qor/kernel/TraceLog.h"
#include "qor/kernel/XQKernelInterface.h"
#include "qor/parameters/BuiltInDefaults.h"
#include "qor/parameters/Parameters.h"
#include "standins/xqkernel/XQKernel.h"
#include "standins/xqkernel/XQKernelParameters.h"

using enum ParameterID;
namespace param = xqk::param;

namespace {

// "use new rest", read afresh for every operation; on unless the setting says off.
bool readUseNewRest() {
    const RegistryKey key =
        RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + u"\\options",
                          RegistryKey::kRead, RegistryKey::kDefaultView);
    const Validified<bool> value = key.getBoolean(u"use new rest");
    return !value.isValid() || *value;
}

}  // namespace

// The strategy number given here is the kernel's own and selects which parameters are written. It
// is separate from strategy_, which is read from the parameter set and uses the add-in's
// numbering.
KernelParameterWriter::KernelParameterWriter(const Calls& calls, int32_t operationId, int32_t kernelStrategy)
    : calls_(calls), operationId_(operationId), kernelStrategy_(kernelStrategy) {}

// Without a library entry the call is skipped but the trace is still written. The value is traced
// first, and the name line after it supplies the line break.
void KernelParameterWriter::writeInteger(int32_t number, int32_t value) {
    if (calls_.setParameterInt != nullptr) {
        calls_.setParameterInt(operationId_, number, value);
    }
    traceValue(TRACE_KERNEL, value);
    dumpKernelParameterName("", number, "\n");
}

// Sends a real value only when it is finite; NaN and infinity never reach the kernel. The first
// refused value is described in refusal_, and later ones leave that text alone, so it names the
// parameter that failed first.
void KernelParameterWriter::writeReal(int32_t number, double value) {
    if (!std::isfinite(value)) {
        if (refusal_.empty()) {
            std::string name = getKernelParameterName(number);
            // Some kernel names end in blanks, which would show up inside the sentence. For a name
            // of blanks only, find_last_not_of gives npos, and adding 1 wraps to 0, so the whole
            // text is erased.
            name.erase(name.find_last_not_of(' ') + 1);
            char text[32];
            std::snprintf(text, sizeof text, "%g", value);
            refusal_ = "The kernel parameter " + name + " (" + std::to_string(number) +
                       ") is not a finite number (" + text + ")";
        }
        traceLog(TRACE_KERNEL, "%s\n", refusal_);
        return;
    }
    if (calls_.setParameterDouble != nullptr) {
        calls_.setParameterDouble(operationId_, number, value);
    }
    traceValue(TRACE_KERNEL, value);
    dumpKernelParameterName("", number, "\n");
}

void KernelParameterWriter::writeBoolean(int32_t number, bool value) { writeInteger(number, value ? 1 : 0); }

// Builds the section list in a fixed order: the plain shaft as kind 0, then shaft pieces as kind
// 1, then holder pieces as kind 2. Unlike the parameters, the list goes to the library in a single
// call.
void KernelParameterWriter::setHolder(const std::vector<ToolGeometry::Section>& holderSections,
                                      const std::vector<ToolGeometry::Section>& shaftSections,
                                      double plainShaftLength, double radiusA, double radiusB) {
    std::vector<XQHolderSection> records;
    // A zero or negative length, as when the shoulder is no longer than the flutes, gives no plain
    // shaft record.
    if (plainShaftLength > 0) {
        records.push_back({plainShaftLength, radiusB, radiusA, 0, 0});
    }
    auto addPieces = [&records](const std::vector<ToolGeometry::Section>& sections, int32_t kind) {
        // Sections are read in pairs, the first giving the diameter at one end and the second the
        // length and the diameter at the other. Diameters 20 and 40 with a second length of 30
        // make the record 30, 20, 10. An unpaired last section is left out.
        for (size_t i = 1; i < sections.size(); i += 2) {
            records.push_back(
                {sections[i].length, sections[i].diameter * 0.5, sections[i - 1].diameter * 0.5, kind, 0});
        }
    };
    addPieces(shaftSections, 1);
    addPieces(holderSections, 2);
    // The call is made for an empty list too, with a count of 0.
    if (calls_.setToolHolder != nullptr) {
        calls_.setToolHolder(operationId_, records.data(), static_cast<int>(records.size()));
    }
}

// Looks up the default for a parameter the set lacks. It depends on strategy_ and unit_, so both
// must be set before a lookup; the default is asked for in the document unit and can then be
// converted like a value from the set.
Parameter KernelParameterWriter::builtIn(ParameterID id) const {
    const auto number = static_cast<int32_t>(id);
    std::optional<Parameter> value = findBuiltInParameter(id, static_cast<Strategy::Type>(strategy_), unit_);
    if (!value) {
        traceLog(TRACE_KERNEL, "Parameter %d is not in the set and has no built-in value: 0 is written\n",
                 number);
        return Parameter();
    }
    traceLog(TRACE_KERNEL, "Parameter %d is not in the set: its built-in value is written\n", number);
    return *value;
}

// The three readers work alike: the set's own value wins, and the traced built-in lookup happens
// only when the set has none. Callers that must not fall back to a default test contains first.
bool KernelParameterWriter::flag(ParameterID id) const {
    return parameters_->contains(id) ? parameters_->get<bool>(id) : builtIn(id).flag;
}

int32_t KernelParameterWriter::integer(ParameterID id) const {
    return parameters_->contains(id) ? parameters_->get<int>(id) : builtIn(id).integerValue;
}

double KernelParameterWriter::real(ParameterID id) const {
    return parameters_->contains(id) ? parameters_->get<double>(id) : builtIn(id).realValue;
}

// The text is passed as an argument rather than as the format, so a percent sign in it would be
// printed as it stands.
void KernelParameterWriter::note(const char* text) const { traceLog(TRACE_KERNEL, "%s", text); }

// Entry point that prepares the members and then writes the parameters in order. It keeps a
// pointer to the caller's set, not a copy, so the set must stay alive and unchanged while the
// writing goes on.
void KernelParameterWriter::writeParameters(const Parameters& parameters, double restOffset,
                                            const BoundingBox3D& box, int32_t unitIndex,
                                            bool drillPositionsGiven, Output& output) {
    parameters_ = &parameters;
    unitFactor_ = getUnitFactor(unitIndex, UNIT_MILLIMETERS);
    unit_ = unitIndex == UNIT_INCHES ? UNIT_INCHES : UNIT_MILLIMETERS;
    // Reset before the strategy is read, because that read may itself fall back to the built-in
    // lookup, which uses strategy_. A value left from an earlier call would otherwise steer it.
    strategy_ = Strategy::NONE;
    // Read once, so that the parts of one operation agree on the mode even if the option changes
    // meanwhile.
    betaMode_ = Options::options().getBetaMode();
    traceLog(TRACE_KERNEL | TRACE_OPEN, "SetParameters()\n");
    writeCommon(box, output);
    dumpKernelStrategy("switch (Strategy)", kernelStrategy_);
    note("\n");
    writeStrategy(restOffset, drillPositionsGiven);
    traceLog(TRACE_KERNEL | TRACE_CLOSE, "SetParameters() - End\n");
}

void KernelParameterWriter::writeCommon(const BoundingBox3D& box, Output& output) {
    // Comes first because the later fallbacks choose their defaults by strategy.
    strategy_ = integer(STRATEGY);
    writeInteger(param::kParameterSetRevision, 2);
    writeBoolean(param::kUseNewRest, readUseNewRest());
    // The feeds are not kernel parameters here; they go back to the caller, converted to
    // millimetres. A feed of 40 inches per minute becomes 40 * 25.4 = 1016.
    output.plungeFeed = parameters_->tool.plungeFeedrate * unitFactor_;
    output.cuttingFeed = parameters_->tool.cuttingFeedrate * unitFactor_;
    output.retractionFeed = parameters_->tool.retractionFeedrate * unitFactor_;
    writeOutputFilter(output);
    note("\n");
    note("Tool parameters\n");
    writeTool();
    writeLinking(box);
    writeLeadsAndRamps();
}

void KernelParameterWriter::writeOutputFilter(Output& output) {
    // This branch replaces the filter settings of the set. Its early return also leaves the
    // geometry tolerance unwritten and output.arcTolerance as the caller had it.
    if (betaMode_ && Options::options().getArcFilter() != Options::ARC_FILTER_NONE) {
        writeBoolean(param::kFitArcs, false);
        // The same number the sum below gives with the four switches on: 1 + 16 + 8 = 25.
        writeInteger(param::kLinearizationType, 25);
        return;
    }
    const bool xy = flag(TOOLPATH_ARC_FILTERING_CREATE_XY);
    const bool xz = flag(TOOLPATH_ARC_FILTERING_CREATE_XZ);
    const bool yz = flag(TOOLPATH_ARC_FILTERING_CREATE_YZ);
    const bool helical = flag(TOOLPATH_ARC_FILTERING_CREATE_HELICAL);
    // XY adds 1 and helical adds 8. XZ alone adds 4 and YZ alone 2, but both together add 16
    // rather than 6. XY, XZ and helical give 1 + 4 + 8 = 13.
    writeInteger(param::kLinearizationType,
                 (xy ? 1 : 0) + (xz ? (yz ? 16 : 4) : (yz ? 2 : 0)) + (helical ? 8 : 0));
    writeReal(param::kArcFilterMinRadius, length(TOOLPATH_ARC_FILTERING_MINIMUM_RADIUS));
    writeReal(param::kArcFilterMaxRadius, length(TOOLPATH_ARC_FILTERING_MAXIMUM_RADIUS));
    writeReal(param::kArcFilterMinChordLength, length(TOOLPATH_ARC_FILTERING_MINIMUM_CHORD_LENGTH));
    writeReal(param::kStlTolerance, real(GEOMETRY_TOLERANCE_RATIO) * real(TOLERANCE) * unitFactor_);
    // Without a manual value the arc tolerance is 15 percent of the machining tolerance: 0.01
    // gives 0.0015. The caller and the kernel get the same converted number.
    output.arcTolerance =
        (flag(TOOLPATH_ARC_FILTERING_MANUAL_ARC_TOLERANCE) ? real(TOOLPATH_ARC_FILTERING_TOLERANCE)
                                                           : real(TOLERANCE) * 0.15) *
        unitFactor_;
    writeReal(param::kArcTolerance, output.arcTolerance);
    // Mode 1 fits arcs and mode 2 sets a global filter tolerance; other modes write neither
    // parameter.
    switch (integer(TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE)) {
        case 1:
            writeBoolean(param::kFitArcs, true);
            break;
        case 2:
            writeReal(param::kGlobalFilterTolerance, length(TOOLPATH_GLOBAL_FILTERING_TOLERANCE));
            break;
        default:
            break;
    }
}

void KernelParameterWriter::writeTool() {
    // A scaled copy, so the lengths below need no further factor and the caller's set stays in its
    // document unit.
    ToolSpecification tool = parameters_->tool;
    tool.scale(unitFactor_);
    toolDiameter_ = tool.diameter;
    if (tool.type == TOOL_BORING_BAR) {
        // A boring bar has no fixed kernel type; its geometry decides. A taper wins over a corner
        // radius, so a bar with both is written as 14.
        writeInteger(param::kToolType, tool.taperAngle > 0 ? 14 : (tool.cornerRadius > 0 ? 3 : 1));
    } else {
        writeInteger(param::kToolType, GetToolType(static_cast<ToolType>(tool.type)));
    }
    writeReal(param::kCutterRadius, tool.diameter * 0.5);
    writeReal(param::kCornerRadius, tool.cornerRadius);
    writeReal(param::kFluteLength, tool.fluteLength);
    // The range test relies on the drill types standing next to each other in the enumeration.
    // Their angle is the full one and is halved for the kernel: 118 degrees is written as 59.
    const bool drill = tool.type >= TOOL_DRILL && tool.type <= TOOL_SPOT_DRILL;
    writeReal(param::kTaperAngle, drill ? tool.taperAngle * 0.5 : tool.taperAngle);
    writeReal(param::kLatheToolShaftWidth, tool.shaftDiameter * 0.5);
    writeReal(param::kChamferTipRadius, tool.tipDiameter * 0.5);
    note("\n\n");

    const int32_t holderCheck = GetHolderCheckType(integer(HOLDER_COLLISION_HOLDER_MODE));
    writeInteger(param::kHolderCheckType, holderCheck);
    // The shaft between flutes and shoulder is a plain cylinder, hence the same radius twice. A
    // shoulder length of 30 and a flute length of 20 make it 10 long.
    setHolder(tool.holderSections, tool.shaftSections, tool.shoulderLength - tool.fluteLength,
              tool.shaftDiameter * 0.5, tool.shaftDiameter * 0.5);
    writeReal(param::kHolderClearance, length(HOLDER_COLLISION_HOLDER_CLEARANCE));
    writeReal(param::kShaftClearance, length(HOLDER_COLLISION_SHAFT_CLEARANCE));
    writeReal(param::kHolderShaftClearance, length(HOLDER_COLLISION_SHAFT_CLEARANCE));
    // The tilting values are written only for check type 5; the clearances above go out for the
    // other types as well.
    if (holderCheck == 5) {
        writeReal(param::kMaxToolAxisChange, real(HOLDER_COLLISION_MAX_AXIS_CHANGE));
        writeReal(param::kMaxPathSegmentLength, length(HOLDER_COLLISION_MAX_PATH_SEGMENT_LENGTH));
        writeReal(param::kMaxTiltAngle, real(HOLDER_COLLISION_MAX_TILT_ANGLE));
        writeReal(param::kInitialTiltAngle, real(HOLDER_COLLISION_INIT_TILT_ANGLE));
        writeReal(param::kFanDistance, length(HOLDER_COLLISION_FAN_DISTANCE));
        writeBoolean(param::kTilt4Axis, flag(HOLDER_COLLISION_TILT_4_AXIS_ENABLED));
        writeBoolean(param::kIgnoreTrimmedPaths, flag(HOLDER_COLLISION_IGNORE_TRIMMED_PATHS_ENABLED));
        writeBoolean(param::kMaintainTiltAngle, flag(HOLDER_COLLISION_TRY_TO_MAINTAIN_TILT_ANGLE_ENABLED));
    }
    // For other strategies the flag is not even looked up, so no built-in value can switch it on,
    // and false is written.
    const bool followsContainment =
        strategy_ == Strategy::CONTOUR || (strategy_ == Strategy::HYBRID && betaMode_);
    writeBoolean(param::kFollowBoundaries, followsContainment && flag(BOUNDARIES_FOLLOW_CONTAINMENT));
}

void KernelParameterWriter::writeLinking(const BoundingBox3D& box) {
    // Takes the higher of the two corners, so a box with its corners swapped in Z gives the same
    // top. The box must be in the unit of the converted heights, as they are added to it.
    double top = std::max(box.minimum.z, box.maximum.z);
    // An active depth limit can raise the reference height but not lower it. With a box top of 20,
    // a limit of 25 gives 25, while a limit of 5 leaves 20.
    if (parameters_->contains(DEPTH_LIMIT_MODE) && integer(DEPTH_LIMIT_MODE) != 0) {
        top = std::max(top, length(DEPTH_LIMIT_MINIMUM));
    }
    double retract = length(LINKING_RETRACT_HEIGHT);
    // A height not marked absolute is measured from the top: 10 above a top of 25 is written as
    // 35, whereas an absolute 10 stays 10. The clearance height below follows the same rule.
    if (!flag(LINKING_RETRACT_HEIGHT_ABSOLUTE)) {
        retract += top;
    }
    double clearance = length(LINKING_CLEARANCE_HEIGHT);
    if (!flag(LINKING_CLEARANCE_HEIGHT_ABSOLUTE)) {
        clearance += top;
    }
    note("LinkingParameters\n");
    writeInteger(param::kRetractType, GetXQRetractType(integer(LINKING_RETRACTION_POLICY_POLICY)));
    writeReal(param::kSafeDistance, length(LINKING_SAFE_DISTANCE));
    writeReal(param::kRetractHeight, retract);
    writeReal(param::kClearanceHeight, clearance);
    writeBoolean(param::kRapidRetract, flag(LINKING_ALLOW_RAPID_RETRACT_ENABLED));
    writeReal(param::kMaxStaydownDistance, length(LINKING_KEEP_CONTACT_WITHIN_DISTANCE));
    writeReal(param::kTransitionLiftDistance, length(LINKING_LIFT_HEIGHT));

    // Offset and radius both come from the unscaled set, so the factor is applied once, when the
    // sum is written. With offset 1 and a tool of diameter 10, modes 0, 1 and 2 give -1, 6 and -6;
    // other modes give 0.
    const double offset = real(LINKING_CONTAINMENT_OFFSET);
    const double radius = parameters_->tool.diameter * 0.5;
    double boundary = 0;
    switch (integer(LINKING_CONTAINMENT_MODE)) {
        case 0:
            boundary = -offset;
            break;
        case 1:
            boundary = offset + radius;
            break;
        case 2:
            boundary = -(offset + radius);
            break;
        default:
            break;
    }
    writeReal(param::kBoundaryOffset, boundary * unitFactor_);
    writeReal(param::kContainmentOffset, boundary * unitFactor_);
    writeBoolean(param::kRelativeFeedToLastDepth, true);
    note("\n");
}

void KernelParameterWriter::writeLeadsAndRamps() {
    const int32_t k = kernelStrategy_;
    // For these kernel strategies the vertical lead radius is sent in the horizontal radius
    // parameter, and the vertical parameter is not written. This holds for both lead-in and
    // lead-out.
    const bool alongSurface = k == 24 || k == 30 || k == 31 || k == 32 || k == 37;
    note("LeadInParameters\n");
    writeReal(param::kLeadInHorizontalRadius,
              length(alongSurface ? LINKING_VERTICAL_LEAD_RADIUS : LINKING_HORIZONTAL_LEAD_RADIUS));
    writeReal(param::kLeadInHorizontalSweep, real(LINKING_HORIZONTAL_LEAD_SWEEP));
    if (!alongSurface) {
        writeReal(param::kLeadInVerticalRadius, length(LINKING_VERTICAL_LEAD_RADIUS));
    }
    writeReal(param::kLeadInLinearDistance, length(LINKING_LINEAR_LEAD_DISTANCE));
    writeBoolean(param::kLeadInPerpendicular, flag(LINKING_PERPENDICULAR_LEAD_IN_ENABLED));
    note("\n");
    note("LeadOutParameters\n");
    writeReal(param::kLeadOutHorizontalRadius,
              length(alongSurface ? LINKING_VERTICAL_LEAD_OUT_RADIUS : LINKING_HORIZONTAL_LEAD_OUT_RADIUS));
    writeReal(param::kLeadOutHorizontalSweep, real(LINKING_HORIZONTAL_LEAD_OUT_SWEEP));
    if (!alongSurface) {
        writeReal(param::kLeadOutVerticalRadius, length(LINKING_VERTICAL_LEAD_OUT_RADIUS));
    }
    writeReal(param::kLeadOutLinearDistance, length(LINKING_LINEAR_LEAD_OUT_DISTANCE));
    writeBoolean(param::kLeadOutPerpendicular, flag(LINKING_PERPENDICULAR_LEAD_OUT_ENABLED));
    note("\n");
    // Strategy 37 gets its two ramp values here, because the switch further down returns for it
    // before the general ramp block.
    if (k == 37) {
        writeInteger(param::kRampType, GetXQRampType(integer(LINKING_RAMPING_STYLE)));
        writeReal(param::kRampMaxAngle, real(LINKING_RAMPING_ANGLE));
    }

    static constexpr int32_t keepToolDown[] = {4, 14, 18, 20, 22, 24, 26, 29, 30, 31, 32, 34, 37, 40};
    if (std::find(std::begin(keepToolDown), std::end(keepToolDown), k) != std::end(keepToolDown)) {
        writeReal(param::kKeepToolDownDistance, length(LINKING_KEEP_TOOL_DOWN));
        // The switch below writes only the ramp type for strategy 34, so its angle has to be
        // written here. Strategies 4 and 22 write theirs in their own case.
        if (k == 34) {
            writeReal(param::kTransitionRampAngle, real(LINKING_CONTACT_RAMP_ANGLE));
        }
    }

    // Policies 0, 1, 2 and 3 become 1, 2, 3 and 0. Another policy writes nothing, and the answer
    // saying so is ignored.
    auto writeTransition = [this] {
        writeCoded(param::kTransitionRampType, integer(LINKING_CONTACT_RAMP_POLICY), {1, 2, 3, 0});
    };
    // Cases that return are finished; those that break go on to the general ramp block. Strategy
    // 14 needs both, a transition type and the ramp values.
    switch (k) {
        case 18:
        case 24:
        case 30:
        case 31:
        case 32:
        case 34:
        case 40:
            writeTransition();
            return;
        case 4:
        case 22:
            note("TransitionParameters\n");
            writeReal(param::kTransitionRampAngle, real(LINKING_CONTACT_RAMP_ANGLE));
            writeTransition();
            writeBoolean(param::kTransitionOnSurface, flag(LINKING_TRANSITION_ON_SURFACE_ENABLED));
            writeBoolean(param::kAllow3DLeads, flag(LINKING_ALLOW_3D_LEADS_ENABLED));
            note("\n");
            note("RampingParameters\n");
            writeInteger(param::kRampType, 0);
            note("\n");
            // The set must hold both values itself, so a default cannot trigger this. The smallest
            // ramp diameter is twice the stepover: 5 gives 10.
            if (parameters_->contains(MACHINE_FLAT_AREAS) && flag(MACHINE_FLAT_AREAS) &&
                parameters_->contains(MAXIMUM_STEPOVER)) {
                writeReal(param::kRampMinDiameter, real(MAXIMUM_STEPOVER) * 2.0 * unitFactor_);
            }
            return;
        case 37:
            return;
        case 14:
            writeTransition();
            break;
        default:
            break;
    }
    // Strategy 6 uses the ramp type of style 1 whatever style the set holds, and adds a stepdown
    // and a taper angle.
    if (k == 6) {
        writeReal(param::kRampMaxStepdown, length(LINKING_MAXIMUM_RAMP_STEPDOWN));
        writeReal(param::kRampTaperAngle, real(LINKING_RAMP_TAPER_ANGLE));
        writeInteger(param::kRampType, GetXQRampType(1));
    } else {
        writeInteger(param::kRampType, GetXQRampType(integer(LINKING_RAMPING_STYLE)));
    }
    writeReal(param::kRampMinDiameter, length(LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER));
    writeReal(param::kRampMaxAngle, real(LINKING_RAMPING_ANGLE));
    writeReal(param::kRampHeight, length(LINKING_RAMPING_Z_CLEARANCE));
    writeReal(param::kRampHelixMaxDiameter, length(LINKING_RAMPING_MAXIMUM_HELIX_DIAMETER));
    writeReal(param::kRampZigzagMaxLength, length(LINKING_RAMPING_MAXIMUM_ZIG_ZAG_LENGTH));
    writeReal(param::kRampZigzagMaxWidth, length(LINKING_RAMPING_MAXIMUM_ZIG_ZAG_WIDTH));
}

// Translates a code by its position in the table. A code outside the table writes nothing and
// answers false; the negative test comes first because the cast would turn a negative code into a
// huge index.
bool KernelParameterWriter::writeCoded(int32_t number, int32_t code, std::initializer_list<int32_t> table) {
    if (code < 0 || static_cast<size_t>(code) >= table.size()) {
        return false;
    }
    writeInteger(number, table.begin()[code]);
    return true;
}

void KernelParameterWriter::writeStock() {
    writeReal(param::kRadialStock, length(STOCK_TO_LEAVE));
    // The axial stock is its own value only where the sheet's switch says so
    // (facing has no switch and always keeps its own); otherwise the radial
    // value stands for both, as the NCI and the sheet read it.
    const bool explicitAxial =
        strategy_ == Strategy::FACING ||
        (parameters_->contains(STOCK_TO_LEAVE_VERTICAL_ENABLED) && flag(STOCK_TO_LEAVE_VERTICAL_ENABLED));
    // With a radial stock of 0.5, a vertical value of 0.2 and the switch off, the axial stock is
    // written as 0.5; with it on, as 0.2.
    writeReal(param::kAxialStock, length(explicitAxial ? STOCK_TO_LEAVE_VERTICAL : STOCK_TO_LEAVE));
    writeReal(param::kRadialCheckStock, length(HORIZONTAL_STOCK_TO_LEAVE_CHECK));
    writeReal(param::kAxialCheckStock, length(VERTICAL_STOCK_TO_LEAVE_CHECK));
}

// Both depths are written even when the limits are off; the flag after them carries that state.
// Any mode other than 0 counts as on.
void KernelParameterWriter::writeDepth() {
    writeReal(param::kStartDepth, length(DEPTH_LIMIT_MINIMUM));
    writeReal(param::kEndDepth, length(DEPTH_LIMIT_MAXIMUM));
    writeBoolean(param::kDepthLimits, integer(DEPTH_LIMIT_MODE) != 0);
}

void KernelParameterWriter::writeRestTool() {
    // The previous tool is described only for source 3. The set holds its cutter as a diameter and
    // the kernel gets the radius, so 10 is written as 5.
    if (integer(REST_MATERIAL_SOURCE) == 3) {
        writeReal(param::kRestCornerRadius, length(REST_MATERIAL_TOOL_CORNER_RADIUS));
        writeReal(param::kRestCutterRadius, length(REST_MATERIAL_TOOL_CUTTER_DIAMETER) * 0.5);
    }
}

void KernelParameterWriter::writeRestOffset(double restOffset) {
    // The given offset is in the document unit, like the adjustment, and the sum is converted
    // once. For 0.2 with an adjustment of 0.05, mode 1 gives 0.25 and mode 2 gives 0.15; other
    // modes leave 0.2.
    double offset = restOffset;
    if (parameters_->contains(REST_MATERIAL_ADJUSTMENT_MODE)) {
        const int32_t mode = integer(REST_MATERIAL_ADJUSTMENT_MODE);
        if (mode == 1) {
            offset += real(REST_MATERIAL_ADJUSTMENT);
        } else if (mode == 2) {
            offset -= real(REST_MATERIAL_ADJUSTMENT);
        }
    }
    writeReal(param::kRestOffset, offset * unitFactor_);
}

void KernelParameterWriter::writeMillingType() {
    writeInteger(param::kMillingType, GetXQMillingType(integer(DIRECTION)));
}

// A second mapping of the same setting to the same kernel parameter, separate from
// writeMillingType. Directions 0 to 4 become 1, 0, 2, 4 and 3, and another value leaves the
// parameter unwritten.
void KernelParameterWriter::writeDirectionTable() {
    writeCoded(param::kMillingType, integer(DIRECTION), {1, 0, 2, 4, 3});
}

void KernelParameterWriter::writeBeta() {
    // Outside beta mode the parameter is not written at all, rather than written as false.
    if (betaMode_) {
        writeBoolean(param::kMachineFlatAreasOnCheck, flag(MACHINE_FLAT_AREAS_ON_CHECK));
    }
}

// Picks the strategy's own writer by the kernel number. The rest offset is handed on unconverted,
// as writeRestOffset applies the unit factor.
void KernelParameterWriter::writeStrategy(double restOffset, bool drillPositionsGiven) {
    switch (kernelStrategy_) {
        case 3:
            writePocket(restOffset);
            break;
        case 4:
            writeContour(restOffset);
            break;
        case 26:
            writeSpiralContour(restOffset);
            break;
        case 6:
            writeAdaptive(restOffset);
            break;
        case 7:
            writeHorizontal(restOffset);
            break;
        case 27:
            note("Operation\n");
            writeReal(param::kTolerance, length(TOLERANCE));
            note("\n");
            break;
        // Two kernel numbers share one writer, so a change to writePencil affects both.
        case 20:
        case 29:
            writePencil(restOffset);
            break;
        case 22:
            writeHybrid(restOffset);
            break;
        case 24:
            writeParallel(restOffset);
            break;
        case 30:
            writeRadial(restOffset);
            break;
        case 31:
            writeSpiral(restOffset);
            break;
        case 32:
            writeProject(restOffset);
            break;
        case 34:
            writeScallop(restOffset);
            break;
        case 37:
            writeParallelRoughing(restOffset);
            break;
        case 40:
            writeMorph();
            break;
        case 14:
            writeSwarf();
            break;
        case 18:
            writeFacing();
            break;
        // The two drilling numbers share a writer as well and differ only in its last argument.
        case 35:
            writeDrilling(restOffset, drillPositionsGiven, false);
            break;
        case 39:
            writeDrilling(restOffset, drillPositionsGiven, true);
            break;
        // An unlisted number leaves the operation with the common parameters alone, and only the
        // trace tells of it.
        default:
            note("-> default:\n");
            break;
    }
}

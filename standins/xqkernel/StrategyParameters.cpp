/*
 * Copies the stored numbers into one struct and settles the angle at which entries descend.
 * Reading does no range checks: values go into the fields as the store gives them, and judging
 * them is left to the code that uses them. The ramp angle is corrected only when asked for, from
 * rampType and rampMaxAngle, so rampMaxAngle itself keeps the number that was written.
 */
#include "standins/xqkernel/StrategyParameters.h"

#include "standins/xqkernel/ParameterStore.h"

namespace xqk {

namespace {

// The type is compared as a whole value, not as bits: 3 or 12 is no ramp, and neither are 0, 16
// and 64.
bool ramps(int rampType) { return rampType == 1 || rampType == 2 || rampType == 4 || rampType == 8; }

}  // namespace

// Both ends are excluded, so 0 and 90 count as unusable; the negated test also catches a NaN.
// Types that do not ramp give false whatever the angle.
bool StrategyParameters::rampAngleReplaced() const {
    return ramps(rampType) && !(rampMaxAngle > 0 && rampMaxAngle < 90);
}

// A helix (4) written with 0 or 90 degrees gets 3, with 5 it keeps 5. For a plunge the written
// angle comes back unchanged, even 0, so callers must not take the result as positive without
// knowing the type.
double StrategyParameters::entryRampAngle() const {
    return rampAngleReplaced() ? kDefaultRampAngle : rampMaxAngle;
}

StrategyParameters StrategyParameters::read(const ParameterStore& s) {
    using namespace param;
    StrategyParameters p;
    // Passing the field as its own fallback keeps the struct's initializer as the default for an
    // unwritten number.
    p.toolType = s.integer(kToolType, p.toolType);
    p.cutterRadius = s.real(kCutterRadius, p.cutterRadius);
    p.cornerRadius = s.real(kCornerRadius, p.cornerRadius);
    p.fluteLength = s.real(kFluteLength, p.fluteLength);
    p.taperAngle = s.real(kTaperAngle, p.taperAngle);
    p.tolerance = s.real(kTolerance, p.tolerance);
    p.millingType = s.integer(kMillingType, p.millingType);
    p.radialStock = s.real(kRadialStock, p.radialStock);
    p.axialStock = s.real(kAxialStock, p.axialStock);
    p.depthLimits = s.flag(kDepthLimits);
    p.startDepth = s.real(kStartDepth, p.startDepth);
    p.endDepth = s.real(kEndDepth, p.endDepth);
    p.boundaryOffset = s.real(kBoundaryOffset, p.boundaryOffset);
    p.roughingMinStepover = s.real(kRoughingMinStepover, p.roughingMinStepover);
    p.roughingMaxStepover = s.real(kRoughingMaxStepover, p.roughingMaxStepover);
    p.finishingMinStepover = s.real(kFinishingMinStepover, p.finishingMinStepover);
    p.finishingMaxStepover = s.real(kFinishingMaxStepover, p.finishingMaxStepover);
    p.offsetDirection = s.integer(kOffsetDirection, p.offsetDirection);
    p.maxStepdown = s.real(kMaxStepdown, p.maxStepdown);
    p.finishStepdown = s.real(kFinishStepdown, p.finishStepdown);
    p.numFinishLevels = s.integer(kNumFinishLevels, p.numFinishLevels);
    p.machineFromInside = s.flag(kMachineFromInside);

    // From here many fallbacks are literal zeros, so changing such a field's initializer in the
    // header does not change what is read.
    p.leadInHorizontalRadius = s.real(kLeadInHorizontalRadius, 0);
    p.leadInHorizontalSweep = s.real(kLeadInHorizontalSweep, 0);
    p.leadInVerticalRadius = s.real(kLeadInVerticalRadius, 0);
    p.leadInLinearDistance = s.real(kLeadInLinearDistance, 0);
    p.leadInPerpendicular = s.flag(kLeadInPerpendicular);
    p.leadOutHorizontalRadius = s.real(kLeadOutHorizontalRadius, 0);
    p.leadOutHorizontalSweep = s.real(kLeadOutHorizontalSweep, 0);
    p.leadOutVerticalRadius = s.real(kLeadOutVerticalRadius, 0);
    p.leadOutLinearDistance = s.real(kLeadOutLinearDistance, 0);
    p.leadOutPerpendicular = s.flag(kLeadOutPerpendicular);

    // Never written, the type stays 16 and entries plunge; a written 0 stays 0.
    p.rampType = s.integer(kRampType, p.rampType);
    p.rampMinDiameter = s.real(kRampMinDiameter, 0);
    p.rampMaxAngle = s.real(kRampMaxAngle, 0);
    p.rampMaxStepdown = s.real(kRampMaxStepdown, 0);
    p.rampHeight = s.real(kRampHeight, 0);
    p.rampHelixMaxDiameter = s.real(kRampHelixMaxDiameter, 0);

    p.retractType = s.integer(kRetractType, 0);
    p.feedHeight = s.real(kFeedHeight, 0);
    // Zero is a valid absolute Z, so the height alone cannot tell written from unwritten; the flag
    // keeps that difference. The clearance height and the drill top and bottom do the same.
    p.hasRetractHeight = s.real(kRetractHeight).has_value();
    p.retractHeight = s.real(kRetractHeight, 0);
    p.hasClearanceHeight = s.real(kClearanceHeight).has_value();
    p.clearanceHeight = s.real(kClearanceHeight, 0);
    p.rapidRetract = s.flag(kRapidRetract);
    p.maxStaydownDistance = s.real(kMaxStaydownDistance, 0);
    p.safeDistance = s.real(kSafeDistance, 0);

    p.machiningAngle = s.real(kMachiningAngle, 0);
    p.fitArcs = s.flag(kFitArcs);
    p.stlTolerance = s.real(kStlTolerance, 0);
    p.extensionDistance = s.real(kExtensionDistance, 0);
    p.linearizationType = s.integer(kLinearizationType, 0);
    p.cuttingMode = s.integer(kCuttingMode, 0);
    p.restOffset = s.real(kRestOffset, 0);
    p.arcTolerance = s.real(kArcTolerance, 0);

    p.hasDrillBottom = s.real(kDrillBottom).has_value();
    p.drillBottom = s.real(kDrillBottom, 0);
    p.hasDrillTop = s.real(kDrillTop).has_value();
    p.drillTop = s.real(kDrillTop, 0);
    p.drillBottomType = s.integer(kDrillBottomType, 0);
    p.drillTopType = s.integer(kDrillTopType, 0);
    p.addTipToDepth = s.flag(kAddTipToDepth);

    p.entryPoints = s.points(kEntryPoints);
    p.predrillPoints = s.points(kPredrillPoints);
    p.centrePoints = s.points(kCentrePoints);
    p.zLevels = s.zLevels();
    return p;
}

}  // namespace xqk

// LegacyParameterRecord::compare and the small record operations: how much of
// an operation must be generated again when its legacy record changes.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/Exception.h"
#include "base/ReportOnce.h"
#include "qor/legacy/LegacyParameterRecord.h"
#include "qor/legacy/LegacyRecordChecks.h"
#include "qor/parameters/ParameterComparison.h"

namespace {

// Regeneration levels.
constexpr int32_t kToolpath = 0;
// The levels are ordered so that a lower number asks for more work, which lets compare() keep the
// smallest one found. This one is given for changed linking settings other than the containment.
constexpr int32_t kLinking = 1;
// Given for changes such as feeds, speeds, offsets, arc filtering and program numbering.
constexpr int32_t kNcOutput = 2;
// The starting level, left standing when no compared field differs. It does not mean that the
// records are identical, since some fields take no part.
constexpr int32_t kEqual = 3;

bool near(double a, double b) { return std::fabs(a - b) <= 1e-8; }

// Collects whether any compared field of two blocks differs.
class BlockDiff {
public:
    // Only ever set, never cleared, so the order of the calls does not matter, but each comparison
    // needs a BlockDiff of its own.
    bool differs = false;

    // Needs only operator== of the type, so it serves flags, numbers, texts and whole arrays of
    // flags alike.
    template <class T>
    void same(const T& a, const T& b) {
        if (!(a == b)) {
            differs = true;
        }
    }
    // For measured values, where a difference of up to 1e-8 is to be taken as none.
    void real(double a, double b) {
        if (!near(a, b)) {
            differs = true;
        }
    }
    // Compared as doubles, with no tolerance.
    void exact(double a, double b) { same(a, b); }

    // The limits count only while a mode is set. Testing a's mode alone is enough: if b's mode is
    // another one, the line before has already recorded the difference.
    void depthLimit(const LegacyDepthLimit& a, const LegacyDepthLimit& b) {
        same(a.mode, b.mode);
        if (a.mode != 0) {
            real(a.minimum, b.minimum);
            real(a.maximum, b.maximum);
        }
    }
    // The slopes are not tied to contactOnly: a changed slope counts even while the flag is false
    // in both.
    void contact(const LegacyContactConditions& a, const LegacyContactConditions& b) {
        same(a.contactOnly, b.contactOnly);
        real(a.slopeFrom, b.slopeFrom);
        real(a.slopeTo, b.slopeTo);
    }
    // Works like depthLimit: the range counts only while its flag is set, and a flag that differs
    // is recorded before the range is looked at.
    void stepover(const LegacyStepoverRange& a, const LegacyStepoverRange& b) {
        same(a.legacyBool49, b.legacyBool49);
        if (a.legacyBool49) {
            real(a.minimumStepover, b.minimumStepover);
            real(a.maximumStepover, b.maximumStepover);
        }
    }
    // Nothing here depends on the source or the mode. An adjustment changed from 0.1 to 0.2 counts
    // even in mode 0, where getRestMaterialOffset would give 0.0 for both.
    void rest(const LegacyRestMaterialSettings& a, const LegacyRestMaterialSettings& b) {
        same(a.source, b.source);
        same(a.operationId, b.operationId);
        same(a.operationUnion, b.operationUnion);
        same(a.operationPrevious, b.operationPrevious);
        same(a.operationGroup, b.operationGroup);
        same(a.modelUrl, b.modelUrl);
        real(a.toolCutterDiameter, b.toolCutterDiameter);
        real(a.toolCornerRadius, b.toolCornerRadius);
        real(a.spare, b.spare);
        same(a.adjustmentMode, b.adjustmentMode);
        real(a.adjustment, b.adjustment);
    }
    // The pocket and the adaptive clearing have these longer settings; their shared part goes
    // through rest(), so a field added there is compared for them as well.
    void longRest(const LegacyLongRestMaterialSettings& a, const LegacyLongRestMaterialSettings& b) {
        rest(a, b);
        real(a.spareLength, b.spareLength);
    }
    // Serves the pocket and horizontal clearing blocks, which are separate types with the same
    // field names. The minimum profile diameter counts even while its explicit flag is false.
    template <class Block>
    void ramping(const Block& a, const Block& b) {
        real(a.rampAngle, b.rampAngle);
        real(a.rampingZClearance, b.rampingZClearance);
        same(a.rampingStyle, b.rampingStyle);
        same(a.rampingExplicitMinimumProfileDiameter, b.rampingExplicitMinimumProfileDiameter);
        real(a.rampingMinimumProfileDiameter, b.rampingMinimumProfileDiameter);
    }
    // The stepover range, stepdown, corner deviation, cutting radius and
    // depth limit of the contour, pocket and horizontal clearing blocks.
    template <class Block>
    void stepping(const Block& a, const Block& b) {
        stepover(a.stepover, b.stepover);
        real(a.stepdown, b.stepdown);
        real(a.cornerDeviation, b.cornerDeviation);
        real(a.cuttingRadius, b.cuttingRadius);
        depthLimit(a.depthLimit, b.depthLimit);
    }
    // N is deduced from both arrays, so arrays of different lengths do not compile and the loop
    // cannot run past either one.
    template <size_t N>
    void reals(const double (&a)[N], const double (&b)[N]) {
        for (size_t i = 0; i < N; ++i) {
            real(a[i], b[i]);
        }
    }
    // Unlike reals(), this has no tolerance: a coordinate moved by 1e-9 is a difference.
    template <size_t N>
    void points(const double (&a)[N], const double (&b)[N]) {
        for (size_t i = 0; i < N; ++i) {
            exact(a[i], b[i]);
        }
    }
};

// The direction and the stepover percentages take no part; nor the shallow trim.
bool differ(const LegacyContourBlock& a, const LegacyContourBlock& b) {
    // The shallow values count whether or not shallowEnabled is set, so editing the merge distance
    // of a switched-off shallow pass still asks for a new toolpath.
    BlockDiff d;
    d.real(a.tolerance, b.tolerance);
    d.real(a.stockToLeave, b.stockToLeave);
    d.real(a.minimumCavityRadius, b.minimumCavityRadius);
    d.same(a.linkByZLevel, b.linkByZLevel);
    d.same(a.spiral, b.spiral);
    d.same(a.fitArcs, b.fitArcs);
    d.same(a.allowUndercut, b.allowUndercut);
    d.same(a.orderFromBottom, b.orderFromBottom);
    d.same(a.shallowEnabled, b.shallowEnabled);
    d.real(a.shallowMinimumStepdown, b.shallowMinimumStepdown);
    d.real(a.shallowStepover, b.shallowStepover);
    d.real(a.shallowIgnoreDistance, b.shallowIgnoreDistance);
    d.real(a.shallowMergeDistance, b.shallowMergeDistance);
    d.same(a.machineFlatAreas, b.machineFlatAreas);
    d.same(a.singlePassFlatAreas, b.singlePassFlatAreas);
    d.contact(a.contact, b.contact);
    d.stepping(a, b);
    d.rest(a.restMaterial, b.restMaterial);
    return d.differs;
}

// The finishing stepover and number of steps count even while enableFinishing is false. The rest
// material goes through longRest, because the pocket stores one more length than the shared
// layout.
bool differ(const LegacyPocketBlock& a, const LegacyPocketBlock& b) {
    BlockDiff d;
    d.real(a.tolerance, b.tolerance);
    d.real(a.stockToLeave, b.stockToLeave);
    d.same(a.linkByZLevel, b.linkByZLevel);
    d.same(a.linkPerCluster, b.linkPerCluster);
    d.same(a.machineFlatAreas, b.machineFlatAreas);
    d.same(a.shallowTrim, b.shallowTrim);
    d.same(a.fitArcs, b.fitArcs);
    d.same(a.machineFromOutside, b.machineFromOutside);
    d.same(a.enableFinishing, b.enableFinishing);
    d.same(a.allowUndercut, b.allowUndercut);
    d.same(a.orderFromBottom, b.orderFromBottom);
    d.same(a.shallowEnabled, b.shallowEnabled);
    d.same(a.enableOpeningCut, b.enableOpeningCut);
    // The two shallow values are compared exactly here but with the tolerance in the contour
    // block: a stepover changed by 1e-9 differs for a pocket and not for a contour.
    d.exact(a.shallowMinimumStepdown, b.shallowMinimumStepdown);
    d.exact(a.shallowStepover, b.shallowStepover);
    d.real(a.minimumCavityRadius, b.minimumCavityRadius);
    d.real(a.finishingStepover, b.finishingStepover);
    d.same(a.finishingNumberOfSteps, b.finishingNumberOfSteps);
    d.ramping(a, b);
    d.longRest(a.restMaterial, b.restMaterial);
    d.stepping(a, b);
    return d.differs;
}

// Of the horizontal leads only the arc radius, the separate lead-out flag and
// the lead-out radius take part, the radii exactly.
bool differ(const LegacyHorizontalClearingBlock& a, const LegacyHorizontalClearingBlock& b) {
    BlockDiff d;
    d.real(a.tolerance, b.tolerance);
    // A whole number, so it goes through same(); the lengths around it go through real().
    d.same(a.numberOfStepdowns, b.numberOfStepdowns);
    d.same(a.linkByZLevel, b.linkByZLevel);
    d.same(a.linkPerCluster, b.linkPerCluster);
    d.same(a.isOpen, b.isOpen);
    d.same(a.fitArcs, b.fitArcs);
    d.same(a.allowUndercut, b.allowUndercut);
    d.same(a.orderFromBottom, b.orderFromBottom);
    d.real(a.stockToLeave, b.stockToLeave);
    d.real(a.minimumCavityRadius, b.minimumCavityRadius);
    d.ramping(a, b);
    d.stepping(a, b);
    d.exact(a.leadArcRadius, b.leadArcRadius);
    d.same(a.separateLeadOut, b.separateLeadOut);
    // Counts even while separateLeadOut is false in both records.
    d.exact(a.leadOutRadius, b.leadOutRadius);
    d.rest(a.restMaterial, b.restMaterial);
    return d.differs;
}

// The block has two overlaps that must not be mixed up: shallowOverlap is compared with the
// tolerance, scallopShallowOverlap exactly. Neither depends on scallopShallowEnabled.
bool differ(const LegacyScallopBlock& a, const LegacyScallopBlock& b) {
    BlockDiff d;
    d.real(a.tolerance, b.tolerance);
    d.real(a.stepover, b.stepover);
    d.real(a.smoothingValue, b.smoothingValue);
    d.same(a.insideOut, b.insideOut);
    d.same(a.spiral, b.spiral);
    d.same(a.orderByDistance, b.orderByDistance);
    d.same(a.spare, b.spare);
    d.same(a.legacyBool47, b.legacyBool47);
    d.real(a.stockToLeave, b.stockToLeave);
    d.real(a.shallowAngle, b.shallowAngle);
    d.real(a.shallowOverlap, b.shallowOverlap);
    d.same(a.scallopShallowEnabled, b.scallopShallowEnabled);
    d.same(a.addCenterPass, b.addCenterPass);
    d.exact(a.scallopShallowOverlap, b.scallopShallowOverlap);
    d.contact(a.contact, b.contact);
    d.depthLimit(a.depthLimit, b.depthLimit);
    d.rest(a.restMaterial, b.restMaterial);
    return d.differs;
}

// Identifier 56 and the direction take no part.
bool differ(const LegacyPencilBlock& a, const LegacyPencilBlock& b) {
    // Past the depth limit, which has its own mode, no value is tied to a flag or cutting mode:
    // the steep-area stepover and the reference tool value count under any of the modes.
    BlockDiff d;
    d.contact(a.contact, b.contact);
    d.depthLimit(a.depthLimit, b.depthLimit);
    d.real(a.tolerance, b.tolerance);
    d.real(a.cuttingRadius, b.cuttingRadius);
    d.real(a.overthickness, b.overthickness);
    d.real(a.bitangentAngle, b.bitangentAngle);
    d.real(a.stepover, b.stepover);
    d.same(a.legacyBool26, b.legacyBool26);
    d.same(a.numberOfStepovers, b.numberOfStepovers);
    d.same(a.insideOut, b.insideOut);
    d.same(a.preferClimbMilling, b.preferClimbMilling);
    d.same(a.stepoverFullPart, b.stepoverFullPart);
    d.same(a.spiral, b.spiral);
    d.real(a.stockToLeave, b.stockToLeave);
    d.real(a.steepAreasSlopeAngle, b.steepAreasSlopeAngle);
    d.real(a.stepdown, b.stepdown);
    d.real(a.upDownMillingOverlap, b.upDownMillingOverlap);
    d.real(a.shallowAngle, b.shallowAngle);
    d.real(a.steepAreasStepover, b.steepAreasStepover);
    d.real(a.stepoverReferenceTool, b.stepoverReferenceTool);
    d.same(a.steepAreasSlopeCuttingMode, b.steepAreasSlopeCuttingMode);
    d.same(a.stepoverCornerCuttingMode, b.stepoverCornerCuttingMode);
    d.rest(a.restMaterial, b.restMaterial);
    return d.differs;
}

// The machining angle counts even while automaticAngle is set, and the steep-area values even
// while steepAreasEnabled is false. A change to a value that is switched off therefore still leads
// to a new toolpath.
bool differ(const LegacyParallelBlock& a, const LegacyParallelBlock& b) {
    BlockDiff d;
    d.contact(a.contact, b.contact);
    d.depthLimit(a.depthLimit, b.depthLimit);
    d.real(a.tolerance, b.tolerance);
    d.real(a.machiningAngle, b.machiningAngle);
    d.same(a.stepoverEnabled, b.stepoverEnabled);
    d.real(a.stepover, b.stepover);
    d.real(a.stockToLeave, b.stockToLeave);
    d.real(a.finishingStepdown, b.finishingStepdown);
    d.real(a.steepAreasMinimumStepover, b.steepAreasMinimumStepover);
    d.real(a.steepAreasMaximumStepdown, b.steepAreasMaximumStepdown);
    d.real(a.steepAreasIgnoreDistance, b.steepAreasIgnoreDistance);
    d.real(a.steepAreasMergeDistance, b.steepAreasMergeDistance);
    d.real(a.shallowAngle, b.shallowAngle);
    d.real(a.shallowOverlap, b.shallowOverlap);
    d.same(a.finishingNumberOfSteps, b.finishingNumberOfSteps);
    d.same(a.connectUsingCurve, b.connectUsingCurve);
    d.same(a.spare, b.spare);
    d.same(a.allowUndercut, b.allowUndercut);
    d.same(a.perpendicularFill, b.perpendicularFill);
    d.same(a.fitArcs, b.fitArcs);
    d.same(a.optimizeCutOrder, b.optimizeCutOrder);
    d.same(a.automaticAngle, b.automaticAngle);
    d.same(a.steepAreasTrim, b.steepAreasTrim);
    d.same(a.steepAreasEnabled, b.steepAreasEnabled);
    d.rest(a.restMaterial, b.restMaterial);
    return d.differs;
}

// The radial block compares its direction too; its centre only while centred.
bool differ(const LegacyRadialBlock& a, const LegacyRadialBlock& b) {
    BlockDiff d;
    d.contact(a.contact, b.contact);
    d.depthLimit(a.depthLimit, b.depthLimit);
    d.real(a.tolerance, b.tolerance);
    d.real(a.stepover, b.stepover);
    d.real(a.angleRangeFrom, b.angleRangeFrom);
    d.real(a.angleRangeTo, b.angleRangeTo);
    // Both radii count whatever useOuterRadius says; only the centre further down is tied to its
    // flag.
    d.real(a.radiusRangeInner, b.radiusRangeInner);
    d.real(a.radiusRangeOuter, b.radiusRangeOuter);
    d.same(a.stepoverEnabled, b.stepoverEnabled);
    d.real(a.stockToLeave, b.stockToLeave);
    d.same(a.connectUsingCurve, b.connectUsingCurve);
    d.same(a.centerEnabled, b.centerEnabled);
    d.same(a.useOuterRadius, b.useOuterRadius);
    d.same(a.fitArcs, b.fitArcs);
    d.same(a.allowUndercut, b.allowUndercut);
    d.same(a.optimizeCutOrder, b.optimizeCutOrder);
    d.real(a.finishingStepdown, b.finishingStepdown);
    d.real(a.shallowAngle, b.shallowAngle);
    d.real(a.shallowOverlap, b.shallowOverlap);
    d.same(a.finishingNumberOfSteps, b.finishingNumberOfSteps);
    // The flags were compared above, so a's flag alone decides here: if b's differs, the result is
    // already settled. With both false, a stale centre is ignored.
    if (a.centerEnabled) {
        d.points(a.spare, b.spare);
    }
    d.same(a.direction, b.direction);
    d.rest(a.restMaterial, b.restMaterial);
    return d.differs;
}

// Follows the radial block in tying the centre to centerEnabled and in comparing the centre
// without a tolerance. The stepover counts even while stepoverEnabled is false.
bool differ(const LegacySpiralBlock& a, const LegacySpiralBlock& b) {
    BlockDiff d;
    d.contact(a.contact, b.contact);
    d.depthLimit(a.depthLimit, b.depthLimit);
    d.real(a.tolerance, b.tolerance);
    d.real(a.stepover, b.stepover);
    d.real(a.radiusRangeInner, b.radiusRangeInner);
    d.real(a.radiusRangeOuter, b.radiusRangeOuter);
    d.same(a.clockwise, b.clockwise);
    d.same(a.legacyInt10031, b.legacyInt10031);
    d.same(a.insideOut, b.insideOut);
    d.same(a.stepoverEnabled, b.stepoverEnabled);
    d.real(a.stockToLeave, b.stockToLeave);
    d.same(a.connectUsingCurve, b.connectUsingCurve);
    d.same(a.centerEnabled, b.centerEnabled);
    d.same(a.optimizeCutOrder, b.optimizeCutOrder);
    d.same(a.useOuterRadius, b.useOuterRadius);
    if (a.centerEnabled) {
        d.points(a.spare, b.spare);
    }
    d.rest(a.restMaterial, b.restMaterial);
    return d.differs;
}

// The load percentage, the ramping values and the direction take no part.
bool differ(const LegacyAdaptiveClearingBlock& a, const LegacyAdaptiveClearingBlock& b) {
    BlockDiff d;
    d.depthLimit(a.depthLimit, b.depthLimit);
    // The one block whose tolerance is compared exactly; the other blocks allow it the 1e-8 of
    // real().
    d.exact(a.tolerance, b.tolerance);
    d.real(a.optimalLoad, b.optimalLoad);
    d.real(a.maximumLoad, b.maximumLoad);
    d.real(a.cuttingRadius, b.cuttingRadius);
    d.real(a.minimumCavityRadius, b.minimumCavityRadius);
    d.real(a.stepdownMaximum, b.stepdownMaximum);
    d.same(a.machineFlatAreas, b.machineFlatAreas);
    d.real(a.stockToLeave, b.stockToLeave);
    d.same(a.machineCavities, b.machineCavities);
    d.same(a.machineFromOutside, b.machineFromOutside);
    d.same(a.linkByZLevel, b.linkByZLevel);
    d.same(a.fitArcs, b.fitArcs);
    d.same(a.enableVolumeControl, b.enableVolumeControl);
    d.same(a.rampIslands, b.rampIslands);
    d.same(a.allowUndercut, b.allowUndercut);
    d.same(a.stepUpEnabled, b.stepUpEnabled);
    // Counts even while stepUpEnabled is false.
    d.real(a.stepUp, b.stepUp);
    d.same(a.scallopShallowEnabled, b.scallopShallowEnabled);
    d.exact(a.shallowOverlap, b.shallowOverlap);
    d.exact(a.shallowMinimumStepdown, b.shallowMinimumStepdown);
    d.same(a.stepUpApplyToWalls, b.stepUpApplyToWalls);
    // The longer settings again, so spareLength takes part as it does for the pocket.
    d.longRest(a.restMaterial, b.restMaterial);
    return d.differs;
}

// Every stored field of the 2D adaptive clearing takes part.
bool differ(const Legacy2DAdaptiveClearingBlock& a, const Legacy2DAdaptiveClearingBlock& b) {
    // The kept flags and kept numbers are compared although no name tells their use, so a record
    // that differs in one of them alone still gets a new toolpath.
    BlockDiff d;
    d.same(a.topOfStockAbsolute, b.topOfStockAbsolute);
    d.same(a.keptFlags, b.keptFlags);
    d.real(a.tolerance, b.tolerance);
    d.real(a.topOfStock, b.topOfStock);
    d.real(a.wallTaperAngle, b.wallTaperAngle);
    d.real(a.optimalLoad, b.optimalLoad);
    d.real(a.maximumStepdown, b.maximumStepdown);
    d.real(a.stockToLeave, b.stockToLeave);
    d.real(a.maximumRampAngle, b.maximumRampAngle);
    d.real(a.rampClearance, b.rampClearance);
    d.reals(a.kept, b.kept);
    return d.differs;
}

// The value stored at 686 takes no part.
bool differ(const Legacy2DPocketBlock& a, const Legacy2DPocketBlock& b) {
    // The minimum and maximum stepover count even while stepoverLimits is false, unlike the ranges
    // that go through stepover().
    BlockDiff d;
    d.same(a.topOfStockAbsolute, b.topOfStockAbsolute);
    d.same(a.roundedWalls, b.roundedWalls);
    d.same(a.stepoverLimits, b.stepoverLimits);
    d.same(a.keptFlags, b.keptFlags);
    d.real(a.topOfStock, b.topOfStock);
    d.real(a.wallTaperAngle, b.wallTaperAngle);
    d.real(a.tolerance, b.tolerance);
    d.real(a.roughingSmoothingDeviation, b.roughingSmoothingDeviation);
    d.real(a.minimumStepover, b.minimumStepover);
    d.real(a.maximumStepover, b.maximumStepover);
    d.same(a.finishingPasses, b.finishingPasses);
    d.real(a.maximumFinishingStepover, b.maximumFinishingStepover);
    d.real(a.maximumRampAngle, b.maximumRampAngle);
    d.real(a.rampClearance, b.rampClearance);
    d.real(a.finishingSmoothingDeviation, b.finishingSmoothingDeviation);
    d.same(a.keptMode, b.keptMode);
    d.same(a.keptLevel, b.keptLevel);
    d.reals(a.kept, b.kept);
    return d.differs;
}

// Has no depth limit, contact conditions or rest material to compare; the direction does take part
// here.
bool differ(const LegacySwarfBlock& a, const LegacySwarfBlock& b) {
    BlockDiff d;
    d.real(a.tolerance, b.tolerance);
    d.real(a.stockToLeave, b.stockToLeave);
    d.same(a.syncMode, b.syncMode);
    d.same(a.otherSide, b.otherSide);
    d.real(a.axialShift, b.axialShift);
    d.real(a.toolOffset, b.toolOffset);
    d.same(a.cuttingMode, b.cuttingMode);
    d.real(a.passOverlap, b.passOverlap);
    d.same(a.repeatPass, b.repeatPass);
    d.real(a.stepdownMaximum, b.stepdownMaximum);
    d.same(a.numberOfStepdowns, b.numberOfStepdowns);
    d.real(a.rampAngle, b.rampAngle);
    d.same(a.alongTop, b.alongTop);
    d.real(a.fanDistance, b.fanDistance);
    d.real(a.maximumSegmentLength, b.maximumSegmentLength);
    d.real(a.maximumToolAxisSweep, b.maximumToolAxisSweep);
    d.same(a.direction, b.direction);
    return d.differs;
}

// The depth limit goes through its own helper, so its two heights are ignored while no mode is
// set. The finishing stepdown counts even when the number of finishing levels is 0.
bool differ(const LegacyFacingBlock& a, const LegacyFacingBlock& b) {
    BlockDiff d;
    d.real(a.tolerance, b.tolerance);
    d.real(a.stockToLeave, b.stockToLeave);
    d.real(a.machiningAngle, b.machiningAngle);
    d.real(a.stepdownMaximum, b.stepdownMaximum);
    d.real(a.finishingStepdown, b.finishingStepdown);
    d.real(a.finishingStepover, b.finishingStepover);
    d.real(a.maximumStepoverPercent, b.maximumStepoverPercent);
    d.real(a.overlapAcross, b.overlapAcross);
    d.real(a.overlapAlong, b.overlapAlong);
    d.same(a.finishingNumberOfLevels, b.finishingNumberOfLevels);
    d.same(a.trimPasses, b.trimPasses);
    d.same(a.evenSteps, b.evenSteps);
    d.same(a.cuttingMode, b.cuttingMode);
    d.same(a.direction, b.direction);
    d.depthLimit(a.depthLimit, b.depthLimit);
    return d.differs;
}

// The block's own rest-material settings count here, while getRestMaterial gives null for this
// strategy.
bool differ(const LegacyProjectBlock& a, const LegacyProjectBlock& b) {
    BlockDiff d;
    d.contact(a.contact, b.contact);
    d.depthLimit(a.depthLimit, b.depthLimit);
    d.real(a.tolerance, b.tolerance);
    d.real(a.finishingStepover, b.finishingStepover);
    d.real(a.finishingStepdown, b.finishingStepdown);
    d.real(a.upDownMillingOverlap, b.upDownMillingOverlap);
    d.real(a.shallowAngle, b.shallowAngle);
    d.real(a.stockToLeave, b.stockToLeave);
    d.same(a.numberOfStepdowns, b.numberOfStepdowns);
    d.same(a.optimizeCutOrder, b.optimizeCutOrder);
    d.same(a.direction, b.direction);
    d.rest(a.restMaterial, b.restMaterial);
    return d.differs;
}

// Two directions take part, the main one and the one for shallow areas, and the shallow one counts
// even while scallopShallowEnabled is false.
bool differ(const LegacyHybridBlock& a, const LegacyHybridBlock& b) {
    BlockDiff d;
    d.real(a.tolerance, b.tolerance);
    d.real(a.finishingStepover, b.finishingStepover);
    d.real(a.finishingStepdown, b.finishingStepdown);
    d.real(a.machiningAngle, b.machiningAngle);
    d.real(a.shallowAngle, b.shallowAngle);
    d.real(a.smoothingValue, b.smoothingValue);
    d.real(a.stockToLeave, b.stockToLeave);
    d.real(a.shallowMinimumStepdown, b.shallowMinimumStepdown);
    d.real(a.shallowStepover, b.shallowStepover);
    d.same(a.fitArcs, b.fitArcs);
    d.same(a.spiral, b.spiral);
    d.same(a.addCenterPass, b.addCenterPass);
    d.same(a.evenSteps, b.evenSteps);
    d.same(a.insideOut, b.insideOut);
    d.same(a.scallopShallowEnabled, b.scallopShallowEnabled);
    d.same(a.machineSteepFirst, b.machineSteepFirst);
    d.same(a.ignoreFlatAreas, b.ignoreFlatAreas);
    d.same(a.orderByDepth, b.orderByDepth);
    d.same(a.shallowStrategy, b.shallowStrategy);
    d.same(a.shallowMethod, b.shallowMethod);
    d.depthLimit(a.depthLimit, b.depthLimit);
    d.same(a.direction, b.direction);
    d.same(a.shallowDirection, b.shallowDirection);
    d.rest(a.restMaterial, b.restMaterial);
    return d.differs;
}

// The lead percentages, the flag before the clearance height's, the contact
// ramp angle and the ramping values take no part.
bool differ(const LegacyLinkingSettings& a, const LegacyLinkingSettings& b) {
    // A true result does not yet settle the level. compare() looks at the containment fields again
    // to choose between a new toolpath and new linking, so a field that shapes the toolpath itself
    // must also be named there.
    BlockDiff d;
    d.same(a.transitionOnSurface, b.transitionOnSurface);
    d.same(a.allow3DLeads, b.allow3DLeads);
    d.same(a.allowRapidRetract, b.allowRapidRetract);
    d.same(a.legacyBool78, b.legacyBool78);
    d.same(a.leadOutEnabled, b.leadOutEnabled);
    d.same(a.perpendicularLeadIn, b.perpendicularLeadIn);
    d.same(a.perpendicularLeadOut, b.perpendicularLeadOut);
    d.real(a.verticalLeadRadius, b.verticalLeadRadius);
    d.real(a.verticalLeadOutRadius, b.verticalLeadOutRadius);
    d.real(a.horizontalLeadRadius, b.horizontalLeadRadius);
    d.real(a.horizontalLeadOutRadius, b.horizontalLeadOutRadius);
    d.real(a.linearLeadDistance, b.linearLeadDistance);
    d.real(a.linearLeadOutDistance, b.linearLeadOutDistance);
    d.real(a.horizontalLeadSweep, b.horizontalLeadSweep);
    d.real(a.horizontalLeadOutSweep, b.horizontalLeadOutSweep);
    d.same(a.clearanceHeightAbsolute, b.clearanceHeightAbsolute);
    d.real(a.clearanceHeight, b.clearanceHeight);
    d.same(a.retractHeightAbsolute, b.retractHeightAbsolute);
    d.real(a.retractHeight, b.retractHeight);
    d.real(a.safeDistance, b.safeDistance);
    d.real(a.legacyDouble20138, b.legacyDouble20138);
    d.same(a.retractionPolicy, b.retractionPolicy);
    d.same(a.legacyInt10023, b.legacyInt10023);
    d.same(a.containmentMode, b.containmentMode);
    d.real(a.containmentOffset, b.containmentOffset);
    // The flag does not guard its distance: a changed distance counts while the flag is false, and
    // the same holds for the minimum profile diameter below.
    d.same(a.keepContactEnabled, b.keepContactEnabled);
    d.real(a.keepContactDistance, b.keepContactDistance);
    d.same(a.minimumProfileDiameterEnabled, b.minimumProfileDiameterEnabled);
    d.real(a.minimumProfileDiameter, b.minimumProfileDiameter);
    d.real(a.keepToolDown, b.keepToolDown);
    d.real(a.liftHeight, b.liftHeight);
    d.real(a.backFeedrate, b.backFeedrate);
    d.same(a.contactRampPolicy, b.contactRampPolicy);
    return d.differs;
}

// Any difference here makes compare() ask for a new toolpath. The clearances and tilt angles count
// under every holder mode.
bool differ(const LegacyHolderSettings& a, const LegacyHolderSettings& b) {
    BlockDiff d;
    d.same(a.holderMode, b.holderMode);
    d.same(a.legacyBool69, b.legacyBool69);
    d.same(a.legacyBool70, b.legacyBool70);
    d.same(a.applyTiltToAllPasses, b.applyTiltToAllPasses);
    d.same(a.tilt4Axis, b.tilt4Axis);
    d.same(a.ignoreTrimmedPaths, b.ignoreTrimmedPaths);
    d.real(a.holderClearance, b.holderClearance);
    d.real(a.shaftClearance, b.shaftClearance);
    d.real(a.initTiltAngle, b.initTiltAngle);
    d.real(a.maxTiltAngle, b.maxTiltAngle);
    d.real(a.fanDistance, b.fanDistance);
    d.real(a.maxPathSegmentLength, b.maxPathSegmentLength);
    d.real(a.maxAxisChange, b.maxAxisChange);
    return d.differs;
}

// One flag for each caller, shared by all records, so a report from compare() does not silence a
// later one from dropOperationRestMaterial(). They are atomic because records may be handled on
// several threads.
std::atomic<bool> compareReported{false};
std::atomic<bool> dropReported{false};

// The line number is taken here and not at the call, so both callers report the same place.
void reportUnhandled(std::atomic<bool>& reported) {
    reportOnce(reported, u"Unhandled strategy.", SourceLocation{u"qor/Parameters", __LINE__, u""});
}

// The block of a's strategy in a and b; false for a strategy without a block
// comparison, which is reported.
bool blocksDiffer(const LegacyParameterRecord& a, const LegacyParameterRecord& b) {
    // Reads only a's strategy, so the caller must first make sure that b has the same one, as
    // compare() does; otherwise b's block would be one that its strategy does not use.
    switch (a.strategy) {
        case 0:
            return differ(a.contour, b.contour);
        case 1:
            return differ(a.pocket, b.pocket);
        case 2:
            return differ(a.horizontalClearing, b.horizontalClearing);
        case 3:
            return differ(a.scallop, b.scallop);
        case 4:
            return differ(a.pencil, b.pencil);
        case 5:
            return differ(a.parallel, b.parallel);
        case 6:
            return differ(a.radial, b.radial);
        case 7:
            return differ(a.spiral, b.spiral);
        case 8:
            return differ(a.adaptiveClearing, b.adaptiveClearing);
        case 9:
            return differ(a.adaptiveClearing2D, b.adaptiveClearing2D);
        // Even a record compared with itself gets the toolpath level for this strategy.
        case 10:
            return true;  // never judged: always generated again
        case 11:
            return differ(a.pocket2D, b.pocket2D);
        case 12:
            return differ(a.swarf, b.swarf);
        case 15:
            return differ(a.facing, b.facing);
        case 16:
            return differ(a.project, b.project);
        case 18:
            return differ(a.hybrid, b.hybrid);
        default:
            // After the report, false lets compare() go on, so the level for such a strategy rests
            // on the shared settings alone: holder, geometry, planes, filtering, linking and tool.
            reportUnhandled(compareReported);
            return false;
    }
}

// The plane's origin (exactly) and its two numbers.
bool planesDiffer(const Parameters::View& a, const Parameters::View& b) {
    return !(a.origin == b.origin) || a.viewNumber != b.viewNumber || a.planeNumber != b.planeNumber;
}

// The unit comes first, since equal numbers in different units are different sizes. The section
// counts must match before the loop below may use one index for both lists.
bool toolShapesDiffer(const ToolSpecification& a, const ToolSpecification& b) {
    if (a.unit != b.unit || !near(a.diameter, b.diameter) || !near(a.cornerRadius, b.cornerRadius) ||
        !near(a.taperAngle, b.taperAngle) || !near(a.bodyLength, b.bodyLength) ||
        !near(a.shoulderLength, b.shoulderLength) || !near(a.fluteLength, b.fluteLength) ||
        !near(a.getShaftDiameter(), b.getShaftDiameter()) ||
        a.holderSections.size() != b.holderSections.size()) {
        return true;
    }
    for (size_t i = 0; i < a.holderSections.size(); ++i) {
        // Sections are compared in their order and without a tolerance, so the same sections in
        // another order are another shape, and so is a length changed by 1e-9.
        if (a.holderSections[i].length != b.holderSections[i].length ||
            a.holderSections[i].diameter != b.holderSections[i].diameter) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Starts at kEqual and works down. Whatever needs a new toolpath returns at once, because no level
// is lower; smaller findings only lower the level and let the checks go on, since a later one may
// ask for more. A check that can return kToolpath must therefore never be skipped because of the
// level reached so far.
int32_t LegacyParameterRecord::compare(const LegacyParameterRecord& a, const LegacyParameterRecord& b) {
    int32_t level = kEqual;
    // Taking the minimum makes the order of findings harmless: after kNcOutput (2) from the
    // filtering and kLinking (1) from the linking, another kNcOutput from the tool leaves the
    // level at 1.
    const auto lower = [&level](int32_t to) { level = std::min(level, to); };

    // Must come before blocksDiffer, which chooses the block of both records by a's strategy.
    if (a.strategy != b.strategy) {
        return kToolpath;
    }
    // The vertical stock counts only while it is enabled. The flags are compared first, so a's
    // flag speaks for both in the second half.
    if (a.stockToLeaveVerticalEnabled != b.stockToLeaveVerticalEnabled ||
        (a.stockToLeaveVerticalEnabled && !near(a.stockToLeaveVertical, b.stockToLeaveVertical))) {
        return kToolpath;
    }
    if (blocksDiffer(a, b) || differ(a.holder, b.holder)) {
        return kToolpath;
    }
    // The two lowest bits of the record value at byte 16 do not shape the toolpath.
    if ((static_cast<uint32_t>(a.header.spare) & ~3u) != (static_cast<uint32_t>(b.header.spare) & ~3u)) {
        // The mask clears the values 1 and 2: 4 and 7 both become 4 and count as equal, while 7
        // and 8 become 4 and 8 and end here.
        return kToolpath;
    }
    const LegacyGeometrySettings& ga = a.geometry;
    const LegacyGeometrySettings& gb = b.geometry;
    // The tolerance ratio is compared exactly, unlike the tolerances inside the blocks.
    if (ga.boundariesSilhouette != gb.boundariesSilhouette ||
        ga.boundariesFollowContainment != gb.boundariesFollowContainment ||
        ga.toleranceRatio != gb.toleranceRatio || ga.stlPolicy != gb.stlPolicy ||
        ga.sourceUrl != gb.sourceUrl) {
        return kToolpath;
    }
    if (planesDiffer(a.toolView, b.toolView) || planesDiffer(a.constructionView, b.constructionView)) {
        return kToolpath;
    }
    const LegacyFilteringSettings& fa = a.filtering;
    const LegacyFilteringSettings& fb = b.filtering;
    // The fillet sizes count only while the fillet is applied, so leftover sizes of a switched-off
    // fillet cost nothing.
    if (fa.filletApply != fb.filletApply ||
        (fa.filletApply && (!near(fa.filletDiameter, fb.filletDiameter) ||
                            !near(fa.filletCornerRadius, fb.filletCornerRadius) ||
                            !near(fa.filletTaperAngle, fb.filletTaperAngle) ||
                            !near(fa.filletFluteLength, fb.filletFluteLength)))) {
        return kToolpath;
    }
    // Does not return, because the linking and tool checks below can still ask for more. The
    // filtering tolerance counts only while global filtering is enabled.
    if (a.globalFilteringEnabled != b.globalFilteringEnabled || fa.arcCreateXY != fb.arcCreateXY ||
        fa.arcCreateXZ != fb.arcCreateXZ || fa.arcCreateYZ != fb.arcCreateYZ ||
        (a.globalFilteringEnabled && !near(a.globalFilteringTolerance, b.globalFilteringTolerance))) {
        lower(kNcOutput);
    }
    // Of the linking settings, only the containment mode and offset change the toolpath itself. A
    // new clearance height alone gives kLinking; a containment offset changed from 0 to 1 gives
    // kToolpath. The offset is tested with the same near() as in differ(), so both agree on what a
    // change is.
    if (differ(a.linking, b.linking)) {
        if (a.linking.containmentMode != b.linking.containmentMode ||
            !near(a.linking.containmentOffset, b.linking.containmentOffset)) {
            return kToolpath;
        }
        lower(kLinking);
    }
    const ToolSpecification& ta = a.tool.tool;
    const ToolSpecification& tb = b.tool.tool;
    // Tools that isSameTool accepts are not looked at further, apart from the host coolant below.
    // For the others the shape decides first: a changed shape needs a new toolpath, while changed
    // feeds, speeds, numbers or offsets only need new output.
    if (!isSameTool(ta, tb)) {
        if (toolShapesDiffer(ta, tb)) {
            return kToolpath;
        }
        // Feedrates have the tolerance, the spindle speed does not. If none of these fields
        // differs either, the level stays as it was, although isSameTool told the tools apart.
        if (ta.type != tb.type || ta.capabilities != tb.capabilities || ta.number != tb.number ||
            ta.numberOfFlutes != tb.numberOfFlutes || ta.spindleSpeed != tb.spindleSpeed ||
            !near(ta.cuttingFeedrate, tb.cuttingFeedrate) ||
            !near(ta.retractionFeedrate, tb.retractionFeedrate) ||
            !near(ta.plungeFeedrate, tb.plungeFeedrate) || ta.coolant != tb.coolant ||
            ta.material != tb.material || ta.diameterOffset != tb.diameterOffset ||
            ta.lengthOffset != tb.lengthOffset) {
            lower(kNcOutput);
        }
    }
    // These checks can only lower the level to kNcOutput, so they are skipped once it is there or
    // below. A check that could ask for more does not belong inside this condition.
    if (level > kNcOutput) {
        // The high feed rate counts only while the rapid filtering policy is 5; under any other
        // policy a changed rate is ignored.
        if (a.workOffset != b.workOffset || !near(fa.arcMinimumRadius, fb.arcMinimumRadius) ||
            !near(fa.arcMaximumRadius, fb.arcMaximumRadius) ||
            !near(fa.arcMinimumChordLength, fb.arcMinimumChordLength) ||
            !near(fa.arcTolerance, fb.arcTolerance) || fa.rapidFilteringPolicy != fb.rapidFilteringPolicy ||
            (fa.rapidFilteringPolicy == 5 && !near(fa.rapidHighFeedRate, fb.rapidHighFeedRate)) ||
            ga.toolpathCompensation != gb.toolpathCompensation || a.programNumber != b.programNumber ||
            a.sequenceStart != b.sequenceStart || a.sequenceIncrement != b.sequenceIncrement) {
            lower(kNcOutput);
        }
    }
    // Tested again because the block before may just have lowered the level. The host coolant is
    // compared here for all tools, also for those that isSameTool accepted.
    if (level > kNcOutput) {
        if (!(ta.hostCoolant.mode == tb.hostCoolant.mode &&
              ta.hostCoolant.channels == tb.hostCoolant.channels) ||
            !(a.miscValues == b.miscValues)) {
            lower(kNcOutput);
        }
    }
    // A result of 3 says only that nothing compared here differs: a changed stepover percentage of
    // a contour, for example, goes unnoticed.
    return level;
}

// Turns the rest-material source 1 into 0 in the block of the record's strategy. A strategy that
// is not listed is reported and its record is left unchanged.
void LegacyParameterRecord::dropOperationRestMaterial() {
    // Each case below either sets this pointer or returns, which is what allows the use after the
    // switch without a null check. A new case must do the same.
    LegacyRestMaterialSettings* rest = nullptr;
    switch (strategy) {
        case 0:
            rest = &contour.restMaterial;
            break;
        case 1:
            rest = &pocket.restMaterial;
            break;
        case 2:
            return;  // its settings keep their source
        case 3:
            rest = &scallop.restMaterial;
            break;
        case 4:
            rest = &pencil.restMaterial;
            break;
        case 5:
            rest = &parallel.restMaterial;
            break;
        case 6:
            rest = &radial.restMaterial;
            break;
        case 7:
            rest = &spiral.restMaterial;
            break;
        case 8:
            rest = &adaptiveClearing.restMaterial;
            break;
        default:
            reportUnhandled(dropReported);
            return;
    }
    // Only the source is reset, and only from 1; other sources stay. The operation id and its
    // flags keep their values, so two records that differ in the id alone still differ for
    // compare() after both were dropped.
    if (rest->source == 1) {
        rest->source = 0;
    }
}

bool isValidLegacyDirection(int32_t strategy, int32_t direction) {
    // Starting at -1 refuses every direction for strategies that are not listed, since no number
    // is both at least 0 and at most -1.
    int32_t last = -1;
    switch (strategy) {
        case 0:
        case 1:
            last = 2;
            break;
        case 2:
        case 8:
        case 9:
        case 10:
        case 11:
            last = 1;
            break;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 16:
            last = 4;
            break;
        default:
            break;
    }
    // For strategy 2 the last direction is 1, so 0 and 1 pass while 2 and -1 do not; for strategy
    // 5 the range runs up to 4.
    return direction >= 0 && direction <= last;
}

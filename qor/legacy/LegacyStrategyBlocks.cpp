/*
 * Turns the strategy-specific bytes of a stored legacy record into typed settings, with one
 * decoder per handled strategy number. decodeLegacyStrategyBlock picks the decoder from
 * r.strategy, then runs a second pass that derives percentages and replaces values which older
 * builds stored differently or not at all. The decoders are offset tables that mostly copy values
 * out as stored; small helpers read the groups that recur at different offsets. The second pass
 * reads and overwrites what the first one wrote, so their order is fixed. The only state kept
 * between calls is the flag behind the one-time report.
 */
#include "qor/legacy/LegacyStrategyBlocks.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/ReportOnce.h"
#include "geometry/Math.h"
#include "geometry/Unit.h"
#include "qor/legacy/LegacyImageFields.h"
#include "qor/legacy/LegacyParameterRecord.h"
#include "qor/legacy/LegacyRecordAccess.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"

namespace {

using Fields = LegacyImageFields;

// Builds before these stored no value (or another one) in the fields named.
constexpr uint32_t kFirstBuildWithCuttingRadius = 16796;
// The First constants are compared with < and the Last ones with <=. Build 13404 therefore still
// gets the replacement adjustment, while 13405 keeps its stored one. Swapping one form for the
// other moves the boundary by one build.
constexpr uint32_t kLastBuildWithoutRestAdjustment = 13404;
constexpr uint32_t kFirstBuildWithPocketModelText = 62;
constexpr uint32_t kFirstBuildWithStepoverFlag = 60;
constexpr uint32_t kFirstBuildWithCurveFlag = 88;
constexpr uint32_t kLastBuildWithLoadPercentage = 122;
constexpr uint32_t kFirstBuildWithRestModelText = 13562;
// Adaptive clearing has a later limit than the finishing strategies, so builds 13562 to 13606 need
// its text cleared but not theirs.
constexpr uint32_t kFirstAdaptiveBuildWithRestModelText = 13607;

std::u16string textAt(const Fields& f, size_t offset) { return toWide(f.text(offset)); }

// Layout R at `at`.
void decodeRestMaterial(LegacyRestMaterialSettings& r, const Fields& f, size_t at) {
    // Layout R spans 188 bytes, 60 of numbers and then the text: the contour has it at 763 and its
    // next value at 951. The bytes at +28 to +43 are not read.
    const uint32_t flags = f.u32(at);
    r.operationUnion = (flags & 0x1) != 0;
    r.operationPrevious = (flags & 0x2) != 0;
    // Two separate bits form a mode from 0 to 3. With flags 0x18, bit 0x4 is clear and 0x8 is set,
    // so the mode is 2, while 0x10 sets operationGroup.
    r.adjustmentMode = ((flags & 0x4) != 0 ? 1u : 0u) + ((flags & 0x8) != 0 ? 2u : 0u);
    r.operationGroup = (flags & 0x10) != 0;
    r.source = f.i32(at + 4);
    r.operationId = f.i32(at + 8);
    r.toolCutterDiameter = f.f64(at + 12);
    r.toolCornerRadius = f.f64(at + 20);
    r.spare = f.f64(at + 44);
    r.adjustment = f.f64(at + 52);
    r.modelUrl = textAt(f, at + 60);
}

// The pocket's and the adaptive clearing's own layout: the adjustment mode is
// a whole int32 and the model text lies elsewhere in the block.
void decodeLongRestMaterial(LegacyLongRestMaterialSettings& r, const Fields& f, size_t at, size_t text) {
    // The numbers take 56 bytes, so adaptive clearing, which has them at 730, goes on with its own
    // fields at 786. Bits 0x4 and 0x8 are not consulted because the mode is read from +36, and
    // spare sits at +28 instead of the +44 of layout R.
    r.operationUnion = f.bit(at, 0x1);
    r.operationPrevious = f.bit(at, 0x2);
    r.operationGroup = f.bit(at, 0x10);
    r.source = f.i32(at + 4);
    r.operationId = f.i32(at + 8);
    r.toolCutterDiameter = f.f64(at + 12);
    r.toolCornerRadius = f.f64(at + 20);
    r.spare = f.f64(at + 28);
    r.adjustmentMode = f.u32(at + 36);
    r.adjustment = f.f64(at + 40);
    r.spareLength = f.f64(at + 48);
    // The distance to the text is not fixed, so the caller passes its offset: it starts 84 bytes
    // after the numbers in the pocket (787 and 871) and 104 bytes after them in adaptive clearing
    // (730 and 834).
    r.modelUrl = textAt(f, text);
}

// Takes 20 bytes, an int32 and two doubles packed without padding. A limit at 687 therefore ends
// where the contour's tolerance starts, at 707. The two bounds are not ordered or checked here.
void decodeDepthLimit(LegacyDepthLimit& d, const Fields& f, size_t at) {
    d.mode = f.i32(at);
    d.minimum = f.f64(at + 4);
    d.maximum = f.f64(at + 12);
}

// The contact-only byte and the slope range that follow it.
void decodeContact(LegacyContactConditions& c, const Fields& f, size_t at) {
    // One byte and two doubles make 17 bytes, so a contact group at 646 ends at 663. This odd
    // length is why the doubles after it lie at unaligned offsets.
    c.contactOnly = f.byte(at) != 0;
    c.slopeFrom = f.f64(at + 1);
    c.slopeTo = f.f64(at + 9);
}

// The stored value is signed and the field unsigned, so a stored -1 comes out as 4294967295. No
// range check is made.
uint32_t direction(const Fields& f, size_t at) { return static_cast<uint32_t>(f.i32(at)); }

// The flag word at 642 has its own bit order in each strategy: linkByZLevel is 0x2 here but 0x4 in
// the pocket and 0x8 in adaptive clearing. Bit masks must not be copied from one decoder to
// another. The cutting radius and the stepover percentages are completed later by
// decodeLegacyStrategyBlock.
void decodeContour(LegacyContourBlock& b, const Fields& f) {
    b.shallowEnabled = f.bit(642, 0x1);
    b.linkByZLevel = f.bit(642, 0x2);
    b.machineFlatAreas = f.bit(642, 0x10);
    b.shallowTrim = f.bit(642, 0x20);
    b.spiral = f.bit(642, 0x40);
    b.fitArcs = f.bit(642, 0x80);
    b.allowUndercut = f.bit(642, 0x100);
    b.orderFromBottom = f.bit(642, 0x200);
    b.singlePassFlatAreas = f.bit(642, 0x400);
    decodeContact(b.contact, f, 646);
    b.stepdown = f.f64(663);
    b.cornerDeviation = f.f64(671);
    b.cuttingRadius = f.f64(679);
    decodeDepthLimit(b.depthLimit, f, 687);
    b.tolerance = f.f64(707);
    b.stockToLeave = f.f64(715);
    b.minimumCavityRadius = f.f64(723);
    b.shallowMinimumStepdown = f.f64(731);
    b.shallowStepover = f.f64(739);
    b.shallowIgnoreDistance = f.f64(747);
    b.shallowMergeDistance = f.f64(755);
    decodeRestMaterial(b.restMaterial, f, 763);
    b.direction = direction(f, 951);
    // In the contour the stepover range comes last, after the direction, while decodeClearingHead
    // finds the same three fields at 646.
    b.stepover.legacyBool49 = f.byte(955) != 0;
    b.stepover.minimumStepover = f.f64(956);
    b.stepover.maximumStepover = f.f64(964);
}

// The stepover range and what follows it at 646 to 686 in the pocket and the
// horizontal clearing blocks.
template <class Block>
void decodeClearingHead(Block& b, const Fields& f) {
    // A template because the two blocks are separate types that share only these member names. It
    // skips 687 to 714, where horizontal clearing keeps its lead settings, and the caller
    // continues at 735.
    b.stepover.legacyBool49 = f.byte(646) != 0;
    b.stepover.minimumStepover = f.f64(647);
    b.stepover.maximumStepover = f.f64(655);
    b.stepdown = f.f64(663);
    b.cornerDeviation = f.f64(671);
    b.cuttingRadius = f.f64(679);
    decodeDepthLimit(b.depthLimit, f, 715);
}

void decodePocket(LegacyPocketBlock& b, const Fields& f) {
    b.shallowEnabled = f.bit(642, 0x1);
    b.linkByZLevel = f.bit(642, 0x4);
    b.linkPerCluster = f.bit(642, 0x8);
    b.machineFlatAreas = f.bit(642, 0x10);
    b.fitArcs = f.bit(642, 0x20);
    b.machineFromOutside = f.bit(642, 0x40);
    b.shallowTrim = f.bit(642, 0x80);
    b.enableFinishing = f.bit(642, 0x100);
    b.allowUndercut = f.bit(642, 0x200);
    b.orderFromBottom = f.bit(642, 0x400);
    b.enableOpeningCut = f.bit(642, 0x800);
    decodeClearingHead(b, f);
    b.tolerance = f.f64(735);
    b.stockToLeave = f.f64(743);
    b.minimumCavityRadius = f.f64(751);
    b.shallowMinimumStepdown = f.f64(759);
    b.shallowStepover = f.f64(767);
    b.finishingStepover = f.f64(775);
    b.finishingNumberOfSteps = f.u32(783);
    // The numbers start at 787 and the text at 871, which leaves 128 bytes before the direction at
    // 999.
    decodeLongRestMaterial(b.restMaterial, f, 787, 871);
    b.direction = direction(f, 999);
}

// Shares its head with the pocket but not its flags: 0x10 is isOpen here and machineFlatAreas
// there, and 0x40 is allowUndercut here and machineFromOutside there.
void decodeHorizontalClearing(LegacyHorizontalClearingBlock& b, const Fields& f) {
    b.linkByZLevel = f.bit(642, 0x4);
    b.linkPerCluster = f.bit(642, 0x8);
    b.isOpen = f.bit(642, 0x10);
    b.fitArcs = f.bit(642, 0x20);
    b.allowUndercut = f.bit(642, 0x40);
    b.orderFromBottom = f.bit(642, 0x80);
    decodeClearingHead(b, f);
    // The lead settings have a second flag word at 687, inside the range that decodeClearingHead
    // passes over.
    b.separateLeadOut = f.bit(687, 0x1);
    b.leadArcRadius = f.f64(699);
    b.leadOutRadius = f.f64(707);
    // Tolerance and stock are 4-byte floats in this block, unlike the doubles of the other
    // decoders. They fill 735 to 742, so reading either as a double would take in bytes of its
    // neighbour and give a meaningless number.
    b.tolerance = f.f32(735);
    b.stockToLeave = f.f32(739);
    b.numberOfStepdowns = f.u32(743);
    b.minimumCavityRadius = f.f64(763);
    decodeRestMaterial(b.restMaterial, f, 771);
    b.direction = direction(f, 959);
}

// Holds two separate shallow overlaps, shallowOverlap at 715 and scallopShallowOverlap at 731,
// which are easy to mix up when offsets are edited.
void decodeScallop(LegacyScallopBlock& b, const Fields& f) {
    b.scallopShallowEnabled = f.bit(642, 0x2);
    b.insideOut = f.bit(642, 0x4);
    b.spiral = f.bit(642, 0x8);
    b.legacyBool47 = f.bit(642, 0x10);
    b.spare = f.bit(642, 0x40);
    b.addCenterPass = f.bit(642, 0x80);
    b.orderByDistance = f.bit(642, 0x100);
    decodeContact(b.contact, f, 646);
    decodeDepthLimit(b.depthLimit, f, 663);
    b.tolerance = f.f64(683);
    b.stepover = f.f64(691);
    b.smoothingValue = f.f64(699);
    b.shallowAngle = f.f64(707);
    b.shallowOverlap = f.f64(715);
    b.stockToLeave = f.f64(723);
    b.scallopShallowOverlap = f.f64(731);
    decodeRestMaterial(b.restMaterial, f, 739);
    b.direction = direction(f, 927);
}

// The cutting radius at 691 is kept exactly as stored, because the later correction of radii
// covers only strategies 0, 1 and 2.
void decodePencil(LegacyPencilBlock& b, const Fields& f) {
    b.legacyBool26 = f.bit(642, 0x1);
    b.insideOut = f.bit(642, 0x2);
    b.preferClimbMilling = f.bit(642, 0x4);
    b.legacyBool56 = f.bit(642, 0x8);
    b.spiral = f.bit(642, 0x10);
    b.stepoverFullPart = f.bit(642, 0x20);
    decodeContact(b.contact, f, 646);
    decodeDepthLimit(b.depthLimit, f, 663);
    b.tolerance = f.f64(683);
    b.cuttingRadius = f.f64(691);
    b.overthickness = f.f64(699);
    b.bitangentAngle = f.f64(707);
    b.stepover = f.f64(715);
    b.numberOfStepovers = f.u32(723);
    b.stockToLeave = f.f64(727);
    b.steepAreasSlopeAngle = f.f64(735);
    b.stepdown = f.f64(743);
    b.upDownMillingOverlap = f.f64(751);
    b.shallowAngle = f.f64(759);
    b.steepAreasStepover = f.f64(767);
    b.stepoverReferenceTool = f.f64(775);
    b.steepAreasSlopeCuttingMode = f.i32(783);
    b.stepoverCornerCuttingMode = f.i32(787);
    decodeRestMaterial(b.restMaterial, f, 791);
    b.direction = direction(f, 979);
}

// The values of stepoverEnabled and connectUsingCurve read here are provisional:
// decodeLegacyStrategyBlock overrides them for builds before 60 and 88.
void decodeParallel(LegacyParallelBlock& b, const Fields& f) {
    b.stepoverEnabled = f.bit(642, 0x1);
    b.connectUsingCurve = f.bit(642, 0x2);
    b.spare = f.bit(642, 0x8);
    b.allowUndercut = f.bit(642, 0x10);
    b.perpendicularFill = f.bit(642, 0x20);
    b.fitArcs = f.bit(642, 0x40);
    b.optimizeCutOrder = f.bit(642, 0x80);
    b.automaticAngle = f.bit(642, 0x100);
    b.steepAreasEnabled = f.bit(642, 0x200);
    b.steepAreasTrim = f.bit(642, 0x400);
    decodeContact(b.contact, f, 646);
    decodeDepthLimit(b.depthLimit, f, 663);
    b.tolerance = f.f64(683);
    b.machiningAngle = f.f64(691);
    b.stepover = f.f64(699);
    b.finishingStepdown = f.f64(707);
    b.steepAreasMinimumStepover = f.f64(715);
    b.steepAreasMaximumStepdown = f.f64(723);
    b.steepAreasIgnoreDistance = f.f64(731);
    b.steepAreasMergeDistance = f.f64(739);
    b.shallowAngle = f.f64(747);
    b.shallowOverlap = f.f64(755);
    b.finishingNumberOfSteps = f.u32(763);
    b.stockToLeave = f.f64(767);
    decodeRestMaterial(b.restMaterial, f, 775);
    b.direction = direction(f, 963);
}

// Shares the contact and depth groups with the parallel block at 646 and 663, but the fields part
// ways after the tolerance. The bytes between stockToLeave and finishingStepdown, 739 to 762, are
// not read.
void decodeRadial(LegacyRadialBlock& b, const Fields& f) {
    b.connectUsingCurve = f.bit(642, 0x2);
    b.centerEnabled = f.bit(642, 0x8);
    b.useOuterRadius = f.bit(642, 0x10);
    b.fitArcs = f.bit(642, 0x20);
    b.allowUndercut = f.bit(642, 0x40);
    b.optimizeCutOrder = f.bit(642, 0x80);
    decodeContact(b.contact, f, 646);
    decodeDepthLimit(b.depthLimit, f, 663);
    b.tolerance = f.f64(683);
    b.stepover = f.f64(691);
    b.angleRangeFrom = f.f64(699);
    b.angleRangeTo = f.f64(707);
    b.radiusRangeInner = f.f64(715);
    b.radiusRangeOuter = f.f64(723);
    b.stockToLeave = f.f64(731);
    b.finishingStepdown = f.f64(763);
    b.shallowAngle = f.f64(771);
    b.shallowOverlap = f.f64(779);
    b.finishingNumberOfSteps = f.u32(787);
    decodeRestMaterial(b.restMaterial, f, 791);
    b.direction = direction(f, 979);
}

void decodeSpiral(LegacySpiralBlock& b, const Fields& f) {
    // Read as one word because two settings are two bits wide, which single-bit tests cannot
    // return.
    const uint32_t flags = f.u32(642);
    b.connectUsingCurve = (flags & 0x2) != 0;
    b.centerEnabled = (flags & 0x8) != 0;
    b.clockwise = (flags & 0x10) != 0;
    // Bits 5 and 6 give this value and bits 7 and 8 give insideOut, each from 0 to 3. With flags
    // 0x120, shifting by 5 gives 9 and the mask leaves 1; shifting by 7 gives 2, so insideOut is
    // 2. Here insideOut is a number, not the yes or no it is in the scallop block.
    b.legacyInt10031 = static_cast<int32_t>((flags >> 5) & 0x3);
    b.insideOut = static_cast<int32_t>((flags >> 7) & 0x3);
    b.useOuterRadius = (flags & 0x200) != 0;
    b.optimizeCutOrder = (flags & 0x400) != 0;
    decodeContact(b.contact, f, 646);
    decodeDepthLimit(b.depthLimit, f, 663);
    b.tolerance = f.f64(683);
    b.stepover = f.f64(691);
    b.radiusRangeInner = f.f64(699);
    b.radiusRangeOuter = f.f64(707);
    b.stockToLeave = f.f64(715);
    // Three doubles at 723, 731 and 739, ending exactly where the rest material starts at 747.
    for (size_t i = 0; i < 3; ++i) {
        b.spare[i] = f.f64(723 + 8 * i);
    }
    decodeRestMaterial(b.restMaterial, f, 747);
}

// The optimal load is copied as stored, and its meaning depends on the build: up to build 122 it
// is a percentage, afterwards a length. decodeLegacyStrategyBlock sorts this out, so the value is
// not ready for use when this function returns.
void decodeAdaptiveClearing(LegacyAdaptiveClearingBlock& b, const Fields& f) {
    b.machineCavities = f.bit(642, 0x1);
    b.rampIslands = f.bit(642, 0x2);
    b.machineFlatAreas = f.bit(642, 0x4);
    b.linkByZLevel = f.bit(642, 0x8);
    b.machineFromOutside = f.bit(642, 0x10);
    b.scallopShallowEnabled = f.bit(642, 0x20);
    b.stepUpEnabled = f.bit(642, 0x40);
    b.stepUpApplyToWalls = f.bit(642, 0x80);
    b.fitArcs = f.bit(642, 0x100);
    b.enableVolumeControl = f.bit(642, 0x200);
    b.allowUndercut = f.bit(642, 0x400);
    decodeDepthLimit(b.depthLimit, f, 646);
    b.tolerance = f.f64(666);
    b.optimalLoad = f.f64(674);
    b.maximumLoad = f.f64(682);
    b.stepUp = f.f64(690);
    b.cuttingRadius = f.f64(698);
    b.minimumCavityRadius = f.f64(706);
    b.stepdownMaximum = f.f64(714);
    b.stockToLeave = f.f64(722);
    // The block's own shallow fields and direction, 786 to 833, lie between the rest material's
    // numbers at 730 and its text at 834.
    decodeLongRestMaterial(b.restMaterial, f, 730, 834);
    b.shallowOverlap = f.f64(786);
    b.shallowMinimumStepdown = f.f64(794);
    b.direction = direction(f, 830);
}

void decodeAdaptiveClearing2D(Legacy2DAdaptiveClearingBlock& b, const Fields& f) {
    b.topOfStockAbsolute = f.bit(642, 0x1);
    // The mask keeps bits 0x2 to 0x20 at their stored positions, unshifted. Bit 0x1 is left out
    // because topOfStockAbsolute already holds it.
    b.keptFlags = f.u32(642) & 0x3E;
    b.tolerance = f.f64(646);
    b.topOfStock = f.f64(654);
    // The kept entries are numbered in stored order and lie scattered among the named fields, so
    // each index belongs to one offset: 662, 686, 694 and 710.
    b.kept[0] = f.f64(662);
    b.wallTaperAngle = f.f64(670);
    b.optimalLoad = f.f64(678);
    b.kept[1] = f.f64(686);
    b.kept[2] = f.f64(694);
    b.maximumStepdown = f.f64(702);
    b.kept[3] = f.f64(710);
    b.stockToLeave = f.f64(718);
    b.maximumRampAngle = f.f64(726);
    b.rampClearance = f.f64(734);
}

// Values read as unsigned: a negative one counts as too large.
int32_t keptWhenAtMost(int32_t value, uint32_t maximum, int32_t otherwise) {
    // This is a replacement, not a clamp. With a maximum of 5 and a fallback of 1, a stored 5
    // stays 5, while 6 gives 1, and -1 becomes 4294967295 in the comparison and also gives 1.
    return static_cast<uint32_t>(value) <= maximum ? value : otherwise;
}

void decodePocket2D(Legacy2DPocketBlock& b, const Fields& f) {
    b.topOfStockAbsolute = f.bit(642, 0x1);
    b.roundedWalls = f.bit(642, 0x4);
    b.stepoverLimits = f.bit(642, 0x8);
    // The mask 0x6F2 selects bits 0x2, 0x10, 0x20, 0x40, 0x80, 0x200 and 0x400. It leaves out 0x1,
    // 0x4 and 0x8, which have fields of their own, and also 0x100 and everything from 0x800 up.
    b.keptFlags = f.u32(642) & 0x6F2;
    b.topOfStock = f.f64(646);
    b.kept[0] = f.f64(654);
    b.wallTaperAngle = f.f64(662);
    b.tolerance = f.f64(670);
    b.roughingSmoothingDeviation = f.f64(678);
    b.keptValue686 = f.f64(686);
    b.minimumStepover = f.f64(694);
    b.maximumStepover = f.f64(702);
    b.finishingPasses = f.i32(710);
    b.maximumFinishingStepover = f.f64(714);
    b.kept[1] = f.f64(722);
    b.kept[2] = f.f64(730);
    b.maximumRampAngle = f.f64(738);
    b.rampClearance = f.f64(746);
    b.keptMode = keptWhenAtMost(f.i32(754), 5, 1);
    b.kept[3] = f.f64(758);
    b.kept[4] = f.f64(766);
    b.finishingSmoothingDeviation = f.f64(774);
    b.kept[5] = f.f64(782);
    b.kept[6] = f.f64(790);
    b.kept[7] = f.f64(798);
    // Clamped to the nearest end, unlike keptMode above: a stored -3 becomes 0 and a stored 9
    // becomes 4.
    b.keptLevel = std::clamp(f.i32(806), 0, 4);
}

// Apart from the tolerance, everything is carried along by position, in kept for doubles and
// keptIntegers for int32 values. The doubles at 662, 678 and 742 are passed over, so the offsets
// do not follow from the index.
void decodeContour2D(Legacy2DContourBlock& b, const Fields& f) {
    b.keptFlags = f.u32(642) & 0xF;
    b.kept[0] = f.f64(646);
    b.kept[1] = f.f64(654);
    b.tolerance = f.f64(670);
    b.kept[2] = f.f64(686);
    b.keptIntegers[0] = f.i32(694);
    b.kept[3] = f.f64(698);
    b.kept[4] = f.f64(706);
    b.keptIntegers[1] = f.i32(714);
    b.kept[5] = f.f64(718);
    b.kept[6] = f.f64(726);
    b.kept[7] = f.f64(734);
    b.kept[8] = f.f64(750);
}

void decodeSwarf(LegacySwarfBlock& b, const Fields& f) {
    b.repeatPass = f.bit(642, 0x1);
    b.otherSide = f.bit(642, 0x2);
    b.alongTop = f.bit(642, 0x4);
    b.tolerance = f.f64(646);
    b.stockToLeave = f.f64(654);
    b.axialShift = f.f64(662);
    b.toolOffset = f.f64(670);
    // Modes 0 to 6 are kept and anything else becomes 0. The syncMode below falls back to its own
    // maximum instead, so 5 and -1 both become 4.
    b.cuttingMode = keptWhenAtMost(f.i32(678), 6, 0);
    b.passOverlap = f.f64(682);
    b.stepdownMaximum = f.f64(690);
    b.numberOfStepdowns = f.u32(698);
    b.rampAngle = f.f64(702);
    b.fanDistance = f.f64(710);
    b.maximumSegmentLength = f.f64(718);
    b.maximumToolAxisSweep = f.f64(726);
    b.syncMode = keptWhenAtMost(f.i32(734), 4, 4);
}

// The finishing stepover at 706 is also the source of maximumStepoverPercent, which
// decodeLegacyStrategyBlock computes once the tool diameter is known to be usable.
void decodeFacing(LegacyFacingBlock& b, const Fields& f) {
    b.trimPasses = f.bit(642, 0x1);
    b.evenSteps = f.bit(642, 0x2);
    decodeDepthLimit(b.depthLimit, f, 646);
    b.tolerance = f.f64(666);
    b.stockToLeave = f.f64(674);
    b.machiningAngle = f.f64(682);
    b.stepdownMaximum = f.f64(690);
    b.finishingStepdown = f.f64(698);
    b.finishingStepover = f.f64(706);
    b.overlapAcross = f.f64(714);
    b.overlapAlong = f.f64(722);
    b.finishingNumberOfLevels = f.i32(730);
    b.cuttingMode = f.u32(734);
    b.direction = direction(f, 738);
}

void decodeProject(LegacyProjectBlock& b, const Fields& f) {
    b.optimizeCutOrder = f.bit(642, 0x1);
    decodeContact(b.contact, f, 646);
    decodeDepthLimit(b.depthLimit, f, 663);
    b.tolerance = f.f64(683);
    b.finishingStepover = f.f64(691);
    b.finishingStepdown = f.f64(699);
    // A 4-byte count at 707 is followed by a double at 715, so the bytes 711 to 714 are skipped on
    // purpose. Closing the gap would misread the fields after it.
    b.numberOfStepdowns = f.u32(707);
    b.upDownMillingOverlap = f.f64(715);
    b.shallowAngle = f.f64(723);
    b.stockToLeave = f.f64(731);
    decodeRestMaterial(b.restMaterial, f, 739);
    b.direction = direction(f, 927);
}

// Has no contact group, so the depth limit starts at 646 directly after the flags.
void decodeHybrid(LegacyHybridBlock& b, const Fields& f) {
    b.addCenterPass = f.bit(642, 0x1);
    b.fitArcs = f.bit(642, 0x2);
    b.spiral = f.bit(642, 0x4);
    b.insideOut = f.bit(642, 0x8);
    b.evenSteps = f.bit(642, 0x40);
    b.scallopShallowEnabled = f.bit(642, 0x80);
    b.machineSteepFirst = f.bit(642, 0x100);
    b.ignoreFlatAreas = f.bit(642, 0x200);
    b.orderByDepth = f.bit(642, 0x400);
    decodeDepthLimit(b.depthLimit, f, 646);
    b.shallowStrategy = f.u32(666);
    b.shallowMethod = f.u32(670);
    b.tolerance = f.f64(674);
    b.finishingStepover = f.f64(682);
    b.finishingStepdown = f.f64(690);
    b.machiningAngle = f.f64(698);
    b.shallowAngle = f.f64(706);
    b.shallowMinimumStepdown = f.f64(714);
    b.shallowStepover = f.f64(722);
    b.smoothingValue = f.f64(730);
    b.stockToLeave = f.f64(738);
    decodeRestMaterial(b.restMaterial, f, 746);
    b.direction = direction(f, 934);
    // The shallow areas have a direction of their own, stored right after the main one at 934.
    b.shallowDirection = f.u32(938);
}

void decodeDrilling(LegacyDrillingBlock& b, const Fields& f) {
    b.customParametersEnabled = f.bit(642, 0x1);
    b.topAbsolute = f.bit(642, 0x2);
    b.bottomAbsolute = f.bit(642, 0x4);
    b.bottomFromTop = f.bit(642, 0x8);
    b.topFromBottom = f.bit(642, 0x10);
    b.holeDiameterFromTool = f.bit(642, 0x20);
    b.addTipToDepth = f.bit(642, 0x40);
    b.gougeCheckToolDiameter = f.bit(642, 0x80);
    b.gougeCheckToolTip = f.bit(642, 0x100);
    b.top3D = f.bit(642, 0x200);
    decodeDepthLimit(b.depthLimit, f, 646);
    b.tolerance = f.f64(666);
    b.stockToLeave = f.f64(674);
    b.minimumHoleDiameter = f.f64(682);
    b.maximumHoleDiameter = f.f64(690);
    b.chamferWidth = f.f64(698);
    b.minimumHoleDepth = f.f64(706);
    b.legacyDouble20021 = f.f64(714);
    b.top = f.f64(722);
    b.bottom = f.f64(730);
    b.breakthrough = f.f64(738);
    b.firstPeck = f.f64(762);
    b.subsequentPeck = f.f64(770);
    b.peckClearance = f.f64(778);
    b.retractAmount = f.f64(786);
    b.dwell = f.f64(794);
    b.shift = f.f64(802);
    // Ten doubles from 810 to 889, so the loop bound and the offset of drillingCycle at 890 must
    // agree.
    for (size_t i = 0; i < 10; ++i) {
        b.customParameters[i] = f.f64(810 + 8 * i);
    }
    b.drillingCycle = f.u32(890);
    // With its 188 bytes, layout R at 894 ends at byte 1081, the last one of the strategy area.
    decodeRestMaterial(b.restMaterial, f, 894);
}

// Early builds stored no usable cutting radius; later ones may hold a
// negative or undefined one, which means none.
void correctCuttingRadius(double& radius, uint32_t build) {
    // Written as !(radius >= 0) and not as radius < 0, because every comparison with NaN is false
    // and only this form catches it. A radius of 2.5 is dropped for build 16795 and kept for
    // 16796.
    if (build < kFirstBuildWithCuttingRadius || !(radius >= 0)) {
        radius = 0;
    }
}

// Picks the rest settings that the build corrections apply to, as a pointer into the record, so
// writing through it changes r. Strategies 2, 16, 18 and 21 also read layout R but give nullptr
// here and keep what was decoded.
LegacyRestMaterialSettings* finishingRestMaterial(LegacyParameterRecord& r) {
    switch (r.strategy) {
        case 0:
            return &r.contour.restMaterial;
        case 3:
            return &r.scallop.restMaterial;
        case 4:
            return &r.pencil.restMaterial;
        case 5:
            return &r.parallel.restMaterial;
        case 6:
            return &r.radial.restMaterial;
        case 7:
            return &r.spiral.restMaterial;
        default:
            return nullptr;
    }
}

// A length of 3 on a diameter of 12 gives 25. There is no check for zero, so callers must test the
// diameter first.
double percentOf(double length, double diameter) { return length / diameter * 100.0; }

std::atomic<bool> strategyWithoutBlockReported{false};

void reportStrategyWithoutBlock() {
    reportOnce(strategyWithoutBlockReported, u"Unhandled strategy.",
               SourceLocation{u"qor/Parameters", 14192, u""});
}

}  // namespace

// Runs in three steps: decode the block, correct it per strategy, then correct the rest material
// by build. The strategy must already be set in the record, since it selects the block in each
// step.
void decodeLegacyStrategyBlock(LegacyParameterRecord& r, const LegacyImageFields& f, uint32_t build,
                               bool metric, const mastercam::Operation& operation) {
    switch (r.strategy) {
        case 0:
            decodeContour(r.contour, f);
            break;
        case 1:
            decodePocket(r.pocket, f);
            break;
        case 2:
            decodeHorizontalClearing(r.horizontalClearing, f);
            break;
        case 3:
            decodeScallop(r.scallop, f);
            break;
        case 4:
            decodePencil(r.pencil, f);
            break;
        case 5:
            decodeParallel(r.parallel, f);
            break;
        case 6:
            decodeRadial(r.radial, f);
            break;
        case 7:
            decodeSpiral(r.spiral, f);
            break;
        case 8:
            decodeAdaptiveClearing(r.adaptiveClearing, f);
            break;
        case 9:
            decodeAdaptiveClearing2D(r.adaptiveClearing2D, f);
            break;
        case 10:
            decodeContour2D(r.contour2D, f);
            break;
        case 11:
            decodePocket2D(r.pocket2D, f);
            break;
        case 12:
            decodeSwarf(r.swarf, f);
            break;
        case 15:
            decodeFacing(r.facing, f);
            break;
        case 16:
            decodeProject(r.project, f);
            break;
        case 18:
            decodeHybrid(r.hybrid, f);
            break;
        case 21:
            decodeDrilling(r.drilling, f);
            break;
        default:
            reportStrategyWithoutBlock();
            // Returns before the corrections, because no block was filled for them to work on.
            return;
    }

    // Percentages of the cutter; a tool without a diameter leaves their defaults.
    const double diameter = r.tool.tool.diameter;
    // A NaN diameter also fails this test, so it counts as no diameter and no percentage is
    // computed from it.
    const bool hasDiameter = diameter >= Math::getEpsilon();
    const auto stepoverPercentages = [&](LegacyStepoverRange& range) {
        if (hasDiameter) {
            range.minimumStepoverPercent = percentOf(range.minimumStepover, diameter);
            range.maximumStepoverPercent = percentOf(range.maximumStepover, diameter);
        }
    };
    switch (r.strategy) {
        case 0:
            stepoverPercentages(r.contour.stepover);
            correctCuttingRadius(r.contour.cuttingRadius, build);
            break;
        case 1:
            stepoverPercentages(r.pocket.stepover);
            correctCuttingRadius(r.pocket.cuttingRadius, build);
            // Records of builds before 62 have their text elsewhere, so whatever was decoded from
            // 871 is replaced by the text looked up under the operation's id.
            if (build < kFirstBuildWithPocketModelText) {
                r.pocket.restMaterial.modelUrl = MasterCam::readOperationText(operation.getId());
            }
            break;
        case 2:
            stepoverPercentages(r.horizontalClearing.stepover);
            correctCuttingRadius(r.horizontalClearing.cuttingRadius, build);
            break;
        case 5:
            // The two limits are independent: build 59 gets both overrides, build 70 only the
            // second, and build 88 keeps both stored flags.
            if (build < kFirstBuildWithStepoverFlag) {
                r.parallel.stepoverEnabled = false;
            }
            if (build < kFirstBuildWithCurveFlag) {
                r.parallel.connectUsingCurve = true;
            }
            break;
        case 8: {
            LegacyAdaptiveClearingBlock& b = r.adaptiveClearing;
            if (build <= kLastBuildWithLoadPercentage) {
                // These builds stored the optimal load as a percentage of the
                // cutter: that is the percentage, and the length follows from it.
                b.loadOptimal = b.optimalLoad;
                // loadOptimal must be saved before this line, which overwrites the percentage with
                // a length. A stored 40 with a 10 mm tool in a millimetre document gives 40 * 10 *
                // 1 / 100 = 4 mm. The unit factor brings the tool's diameter into the document's
                // unit.
                b.optimalLoad = b.optimalLoad * diameter *
                                getUnitFactor(r.tool.tool.unit, metric ? UNIT_MILLIMETERS : UNIT_INCHES) /
                                100.0;
            } else if (hasDiameter) {
                b.loadOptimal = percentOf(b.optimalLoad, diameter);
            }
            break;
        }
        case 15:
            if (hasDiameter) {
                r.facing.maximumStepoverPercent = percentOf(r.facing.finishingStepover, diameter);
            }
            break;
        default:
            break;
    }

    // These builds have no usable adjustment, so the decoded number is overwritten with a fixed
    // default for the document's unit. Strategies for which finishingRestMaterial gives nullptr
    // are left alone.
    if (build <= kLastBuildWithoutRestAdjustment) {
        if (LegacyRestMaterialSettings* rest = finishingRestMaterial(r)) {
            rest->adjustment = legacyLength(0.5, metric);
        }
    }
    if (build < kFirstBuildWithRestModelText) {
        if (LegacyRestMaterialSettings* rest = getFinishingRestMaterial(r)) {
            rest->modelUrl.clear();
        }
    }
    // Handled apart from the finishing strategies because this block uses the long rest material
    // type and a later limit. Build 13600 has its text cleared here, build 13607 keeps it.
    if (build < kFirstAdaptiveBuildWithRestModelText && r.strategy == 8) {
        r.adaptiveClearing.restMaterial.modelUrl.clear();
    }
}

void resetLegacyStrategyBlockReport() { strategyWithoutBlockReported = false; }

/*
 * Builds the starting state of an operation's legacy parameter record, before stored values are
 * put in. The constructors hold the defaults that depend on the unit, while in-class initialisers
 * supply those equal in both units, so a field's default may sit in either place. The unit flag
 * passes from an outer block to the ones nested in it, such as ramping inside linking or rest
 * material inside a strategy block. Two forms of 2D block exist: structs with named fields, and
 * plain lists known by position alone. The record's own constructor comes last and adds the host's
 * numbers to blocks already built in millimetres.
 */
#include "qor/legacy/LegacyParameterRecord.h"

#include <initializer_list>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"

// The creation time is read from the clock on construction, so two records built one after the
// other can differ here even when all their settings agree.
LegacyRecordHeader::LegacyRecordHeader()
    : major(static_cast<int32_t>(Product::getVersionMajor())),
      minor(static_cast<int32_t>(Product::getVersionMinor())),
      micro(Product::getVersionMicro()),
      build(Product::getVersionBuild()),
      creationTime(DateTime::now().getValue()),
      codePage(getCodePage()) {}

// The unit is ignored because the block holds no length: its one real is a ratio, 0.5 in either
// unit. The parameter keeps construction uniform with the other blocks.
LegacyGeometrySettings::LegacyGeometrySettings(bool /*metric*/) {}

// Even limits that act as very large or very small are scaled: the maximum radius of 100000 mm
// becomes 4000 in, and the 0.01 mm tolerance becomes 0.0004 in.
LegacyFilteringSettings::LegacyFilteringSettings(bool metric)
    : filletDiameter(legacyLength(10, metric)),
      filletCornerRadius(legacyLength(5, metric)),
      filletFluteLength(legacyLength(10, metric)),
      arcMinimumRadius(legacyLength(0.05, metric)),
      arcMaximumRadius(legacyLength(100000, metric)),
      arcMinimumChordLength(legacyLength(0.05, metric)),
      arcTolerance(legacyLength(0.01, metric)) {}

// The tilt and axis-change limits are angles and keep their in-class defaults, so they are absent
// from this list.
LegacyHolderSettings::LegacyHolderSettings(bool metric)
    : holderClearance(legacyLength(0.5, metric)),
      shaftClearance(legacyLength(0.25, metric)),
      fanDistance(legacyLength(20, metric)),
      maxPathSegmentLength(legacyLength(1, metric)) {}

LegacyRampingSettings::LegacyRampingSettings(bool metric)
    : zClearance(legacyLength(3, metric)),
      maximumHelixDiameter(legacyLength(10, metric)),
      maximumZigZagWidth(legacyLength(5, metric)),
      maximumZigZagLength(legacyLength(20, metric)),
      maximumRampStepdown(legacyLength(2, metric)),
      legacyDouble20158(legacyLength(5, metric)) {}

// The percentage beside a lead length has its default in the class and is not derived from the
// length, so changing one leaves the other as it was. The back feedrate scales like a length: 1000
// becomes 40 in an inch record.
LegacyLinkingSettings::LegacyLinkingSettings(bool metric)
    : verticalLeadRadius(legacyLength(2, metric)),
      verticalLeadOutRadius(legacyLength(2, metric)),
      horizontalLeadRadius(legacyLength(2, metric)),
      horizontalLeadOutRadius(legacyLength(2, metric)),
      linearLeadDistance(legacyLength(2, metric)),
      linearLeadOutDistance(legacyLength(2, metric)),
      clearanceHeight(legacyLength(10, metric)),
      retractHeight(legacyLength(5, metric)),
      safeDistance(legacyLength(2, metric)),
      legacyDouble20138(legacyLength(2, metric)),
      keepContactDistance(legacyLength(10, metric)),
      keepToolDown(legacyLength(10, metric)),
      backFeedrate(legacyLength(1000, metric)),
      ramping(metric) {}

// The maximum is 1.8 times the minimum's default in the record's unit, so an
// inch record holds 1.8 x 0.04, not 1.8 / 25.
LegacyStepoverRange::LegacyStepoverRange(bool metric)
    : minimumStepover(legacyLength(1.0, metric)), maximumStepover(1.8 * legacyLength(1.0, metric)) {}

// The corner radius is half the cutter diameter in both units: 15 and 7.5 mm, or 0.6 and 0.3 in.
// Change the two together to keep that.
LegacyRestMaterialSettings::LegacyRestMaterialSettings(bool metric)
    : toolCutterDiameter(legacyLength(15, metric)),
      toolCornerRadius(legacyLength(7.5, metric)),
      spare(legacyLength(0.5, metric)),
      adjustment(legacyLength(0.5, metric)) {}

LegacyLongRestMaterialSettings::LegacyLongRestMaterialSettings(bool metric)
    : LegacyRestMaterialSettings(metric), spareLength(legacyLength(1.0, metric)) {}

// Here the stepover is a range, 1.0 to 1.8 mm or 0.04 to 0.072 in, whereas the scallop and
// parallel blocks hold a single length.
LegacyContourBlock::LegacyContourBlock(bool metric)
    : tolerance(legacyLength(0.01, metric)),
      stepover(metric),
      stepdown(legacyLength(1, metric)),
      restMaterial(metric) {}

// Members are initialised in the order the struct declares them, whatever the order of this list,
// so keep the two in step when adding a field.
LegacyPocketBlock::LegacyPocketBlock(bool metric)
    : tolerance(legacyLength(0.1, metric)),
      stockToLeave(legacyLength(0.5, metric)),
      shallowMinimumStepdown(legacyLength(0.2, metric)),
      shallowStepover(legacyLength(1, metric)),
      finishingStepover(legacyLength(1, metric)),
      rampingZClearance(legacyLength(3, metric)),
      restMaterial(metric),
      spareLength(legacyLength(2.2, metric)),
      stepover(metric),
      stepdown(legacyLength(1, metric)) {}

LegacyHorizontalClearingBlock::LegacyHorizontalClearingBlock(bool metric)
    : tolerance(legacyLength(0.01, metric)),
      rampingZClearance(legacyLength(3, metric)),
      stepover(metric),
      stepdown(legacyLength(1, metric)),
      leadArcRadius(legacyLength(5, metric)),
      leadOutRadius(legacyLength(5, metric)),
      restMaterial(metric) {}

// Only the scallop's own shallow overlap gets a length; the separate shallowOverlap stays at zero
// from its initialiser.
LegacyScallopBlock::LegacyScallopBlock(bool metric)
    : tolerance(legacyLength(0.01, metric)),
      stepover(legacyLength(1, metric)),
      scallopShallowOverlap(legacyLength(1, metric)),
      restMaterial(metric) {}

LegacyPencilBlock::LegacyPencilBlock(bool metric)
    : tolerance(legacyLength(0.01, metric)),
      stepover(legacyLength(1, metric)),
      steepAreasStepover(legacyLength(1, metric)),
      stepoverReferenceTool(legacyLength(12, metric)),
      restMaterial(metric) {}

LegacyParallelBlock::LegacyParallelBlock(bool metric)
    : tolerance(legacyLength(0.01, metric)), stepover(legacyLength(1, metric)), restMaterial(metric) {}

LegacyRadialBlock::LegacyRadialBlock(bool metric)
    : tolerance(legacyLength(0.01, metric)),
      stepover(legacyLength(1, metric)),
      radiusRangeOuter(legacyLength(100, metric)),
      shallowOverlap(legacyLength(1, metric)),
      restMaterial(metric) {}

LegacySpiralBlock::LegacySpiralBlock(bool metric)
    : tolerance(legacyLength(0.01, metric)),
      stepover(legacyLength(1, metric)),
      radiusRangeOuter(legacyLength(100, metric)),
      restMaterial(metric) {}

LegacyAdaptiveClearingBlock::LegacyAdaptiveClearingBlock(bool metric)
    : tolerance(legacyLength(0.1, metric)),
      optimalLoad(legacyLength(2.5, metric)),
      maximumLoad(legacyLength(1, metric)),
      stepdownMaximum(legacyLength(15, metric)),
      stockToLeave(legacyLength(0.5, metric)),
      stepUp(legacyLength(1, metric)),
      restMaterial(metric) {}

namespace {

using Kind = LegacyPlainBlock::Kind;

// A plain field's default: lengths (L) take the record's unit.
struct PlainDefault {
    // Kept only as a type tag: the value itself travels as a double for all three kinds.
    Kind kind;
    // A double holds any int32 exactly, and a bool is stored as 1.0 or 0.0, so nothing is lost by
    // sharing one type.
    double value;
    bool length = false;
};
constexpr PlainDefault B(bool value) { return {Kind::Bool, value ? 1.0 : 0.0}; }
constexpr PlainDefault I(int32_t value) { return {Kind::Int32, static_cast<double>(value)}; }
constexpr PlainDefault D(double value) { return {Kind::Double, value}; }
constexpr PlainDefault L(double millimetres) { return {Kind::Double, millimetres, true}; }

// Turns the defaults into fields in the order given. The length mark is dropped after scaling, so
// a finished block no longer shows which values are lengths and cannot be converted to the other
// unit later. For an inch record L(2) is stored as 0.08, while D(2) stays 2.
LegacyPlainBlock makePlainBlock(std::initializer_list<PlainDefault> defaults, bool metric) {
    LegacyPlainBlock block;
    block.fields.reserve(defaults.size());
    for (const PlainDefault& field : defaults) {
        block.fields.push_back({field.kind, field.length ? legacyLength(field.value, metric) : field.value});
    }
    return block;
}

}  // namespace

// Position is the only identity of these 19 fields; inserting or removing one shifts the meaning
// of all that follow.
LegacyPlainBlock makeLegacy2DAdaptiveClearingBlock(bool metric) {
    return makePlainBlock({L(0.1), L(0.5), B(false), D(0), B(false), D(0), D(0), B(false), D(2), L(2),
                           B(false), D(0), I(1), L(0.5), D(0), L(15), L(5), B(false), I(1)},
                          metric);
}

// Choose between D and L with care, as equal numbers part in inches: the three D(1) entries stay
// 1, while an L(1) becomes 0.04.
LegacyPlainBlock makeLegacy2DPocketBlock(bool metric) {
    return makePlainBlock(
        {L(0.1),  L(0.5), B(false), D(0),     B(false), D(0), D(0),  B(true),  D(2),     L(2),    B(false),
         D(0),    I(1),   B(false), D(1),     D(1),     D(1), I(0),  B(false), D(0),     D(0),    L(0.1),
         L(1),    D(0),   I(0),     B(false), B(true),  L(1), L(1),  I(0),     B(false), B(true), D(10),
         B(true), L(2),   D(90),    L(1),     B(false), L(2), D(90), L(1),     B(false), I(1)},
        metric);
}

// For a zero default the choice of D or L has no effect on the stored value, since zero is the
// same in both units.
LegacyPlainBlock makeLegacy2DContourBlock(bool metric) {
    return makePlainBlock(
        {D(0), D(0), B(false), D(0), B(false), D(0),    D(0), B(true),  D(2), L(2), B(false),
         D(0), I(1), L(1),     I(1), L(1),     B(true), I(1), B(false), D(0), D(0)},
        metric);
}

// Starting values only: a record of a 2D strategy replaces every field from its
// stored block, and no other strategy reads these blocks.
Legacy2DAdaptiveClearingBlock::Legacy2DAdaptiveClearingBlock(bool metric)
    : tolerance(legacyLength(0.1, metric)),
      optimalLoad(legacyLength(0.5, metric)),
      maximumStepdown(legacyLength(15, metric)),
      stockToLeave(legacyLength(0.5, metric)),
      rampClearance(legacyLength(2, metric)) {}

// Both stepover limits start at the same length, unlike LegacyStepoverRange, where the maximum is
// larger.
Legacy2DPocketBlock::Legacy2DPocketBlock(bool metric)
    : tolerance(legacyLength(0.1, metric)),
      minimumStepover(legacyLength(1, metric)),
      maximumStepover(legacyLength(1, metric)),
      maximumFinishingStepover(legacyLength(0.1, metric)),
      rampClearance(legacyLength(2, metric)) {}

LegacySwarfBlock::LegacySwarfBlock(bool metric)
    : tolerance(legacyLength(0.025, metric)),
      stepdownMaximum(legacyLength(1, metric)),
      maximumSegmentLength(legacyLength(5, metric)) {}

// The rest material has no default constructor, so it must be given the unit here even though this
// block never converts it.
LegacyFacingBlock::LegacyFacingBlock(bool metric)
    : tolerance(legacyLength(0.01, metric)),
      stepdownMaximum(legacyLength(1, metric)),
      finishingStepover(legacyLength(1, metric)),
      restMaterial(metric) {}

LegacyProjectBlock::LegacyProjectBlock(bool metric)
    : tolerance(legacyLength(0.01, metric)),
      finishingStepover(legacyLength(1, metric)),
      restMaterial(metric) {}

LegacyHybridBlock::LegacyHybridBlock(bool metric)
    : tolerance(legacyLength(0.01, metric)),
      finishingStepover(legacyLength(1, metric)),
      finishingStepdown(legacyLength(1, metric)),
      shallowMinimumStepdown(legacyLength(1, metric)),
      shallowStepover(legacyLength(1, metric)),
      restMaterial(metric) {}

// The hole diameter limits start as a span around zero, -0.05 to 0.05 mm or -0.002 to 0.002 in, so
// code reading them must accept a negative minimum.
LegacyDrillingBlock::LegacyDrillingBlock(bool metric)
    : tolerance(legacyLength(0.01, metric)),
      minimumHoleDiameter(legacyLength(-0.05, metric)),
      maximumHoleDiameter(legacyLength(0.05, metric)),
      minimumHoleDepth(legacyLength(1, metric)),
      top(legacyLength(2, metric)),
      restMaterial(metric) {}

// The index counts from one: 1 reads the first array element and 10 the last. For 0, 11 or a
// negative index the result is 0.0, which a caller cannot tell from a stored zero.
double LegacyDrillingBlock::getCustomParameter(int index) const {
    return index >= 1 && index <= 10 ? customParameters[index - 1] : 0.0;
}

// By the time this body runs, the in-class initialisers have built the blocks with metric set to
// true. An inch record therefore needs its blocks replaced by ones built with false; changing the
// unit elsewhere does not rescale them.
LegacyParameterRecord::LegacyParameterRecord() {
    // Without this check the record would take numbers from a host state that has not been read;
    // when it fails, the zeros from the class stay.
    if (MasterCam::isStateLoaded()) {
        programNumber = static_cast<int32_t>(MasterCam::getProgramNumber());
        sequenceStart = static_cast<int32_t>(MasterCam::getSequenceStart());
        sequenceIncrement = static_cast<int32_t>(MasterCam::getSequenceIncrement());
        miscValues = MasterCam::getMiscValues();
    }
}

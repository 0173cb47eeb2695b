/*
 * Rebuilds a parameter record from a stored binary image and the operation it belongs to. The
 * first 16 bytes give the build number, which decides the corrections applied later. Fields at
 * fixed byte offsets are copied first, then the tool is taken from the operation, because the lead
 * and ramp defaults need its unit and the percentages its diameter. The strategy block follows,
 * and the operation's own values are written last so that they replace decoded ones. The helpers
 * share no state beyond the record they fill, so their order in decodeLegacyRecord matters.
 */
#include "qor/legacy/LegacyRecordDecoding.h"

#include <cstring>

#include "base/CodePage.h"
#include "geometry/Math.h"
#include "geometry/Unit.h"
#include "qor/legacy/LegacyImageFields.h"
#include "qor/legacy/LegacyParameterRecord.h"
#include "qor/legacy/LegacyRecordAccess.h"
#include "qor/legacy/LegacyStrategyBlocks.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationReading.h"

namespace {

using Fields = LegacyImageFields;

// Builds before these wrote no value (or another meaning) into the fields.
constexpr uint32_t kFirstBuildWithLeadsAndRamps = 30963;
// Inclusive, unlike the limits named "first": build 16147 still gets the fixed holder mode and
// 16148 reads the stored one.
constexpr uint32_t kLastBuildWithoutHolderMode = 16147;
constexpr uint32_t kFirstBuildWithLiftHeight = 16796;
constexpr uint32_t kFirstBuildWithHostArcRadii = 112;

// The record's own global-filtering flag (not the operation's) was written by
// builds 89 to 111 and from 13325 on.
bool storesGlobalFiltering(uint32_t build) { return !(build < 89 || (build >= 112 && build <= 13324)); }

// Copies the fields from byte 16 up to byte 220. The strategy byte at 40 is read by the caller,
// and some filter values set here are provisional, since readFilterSettings may replace them
// depending on the build.
void decodeGeneral(LegacyParameterRecord& r, const Fields& f) {
    LegacyRecordHeader& h = r.header;
    h.spare = f.i32(16);
    h.legacyInt10011 = f.u32(20);
    h.creationTime = f.i64(24);
    h.legacyInt10013 = f.u32(32);
    h.codePage = f.u32(36);

    r.stockToLeaveVerticalEnabled = f.bit(41, 0x1);
    r.geometry.boundariesSilhouette = f.bit(41, 0x2);
    r.geometry.boundariesFollowContainment = f.bit(41, 0x4);
    r.filtering.filletApply = f.bit(41, 0x8);
    r.stockToLeaveVertical = f.f64(53);

    // Policy 1 is no longer offered; such records use the default policy.
    const int32_t stlPolicy = f.i32(101);
    // Only the value 1 is remapped, to 0; other values pass through unchanged.
    r.geometry.stlPolicy = stlPolicy == 1 ? 0 : stlPolicy;
    r.geometry.toleranceRatio = f.f64(109);

    LegacyFilteringSettings& filter = r.filtering;
    filter.filletDiameter = f.f64(133);
    filter.filletCornerRadius = f.f64(141);
    filter.filletTaperAngle = f.f64(149);
    filter.filletFluteLength = f.f64(157);
    filter.arcCreateXY = f.bit(165, 0x1);
    filter.arcCreateXZ = f.bit(165, 0x2);
    filter.arcCreateYZ = f.bit(165, 0x4);
    // Stored inverted: a set bit 0x8 turns compensation off, so a clear flag byte means it is on.
    r.geometry.toolpathCompensation = !f.bit(165, 0x8);
    // Stands only for builds 89 to 111 and from 13325 on; for the others readFilterSettings
    // overwrites it with the operation's switch.
    r.globalFilteringEnabled = f.bit(165, 0x10);
    filter.arcCreateHelical = f.bit(165, 0x40);
    // Both radii, like the three plane flags above, survive only for builds below 112. The chord
    // length and tolerance that follow keep their stored values.
    filter.arcMinimumRadius = f.f64(173);
    filter.arcMaximumRadius = f.f64(181);
    filter.arcMinimumChordLength = f.f64(189);
    filter.arcTolerance = f.f64(197);
    filter.rapidFilteringPolicy = f.i32(205);
    filter.rapidHighFeedRate = f.f64(213);
}

void decodeHolder(LegacyHolderSettings& k, const Fields& f, uint32_t build) {
    k.applyTiltToAllPasses = f.bit(221, 0x1);
    k.tilt4Axis = f.bit(221, 0x2);
    k.ignoreTrimmedPaths = f.bit(221, 0x4);
    k.holderClearance = f.f64(229);
    // Builds up to 16147 get mode 1 whatever bytes 237 to 240 hold.
    k.holderMode = build <= kLastBuildWithoutHolderMode ? 1 : f.i32(237);
    k.legacyBool69 = f.byte(241) != 0;
    k.legacyBool70 = f.byte(242) != 0;
    k.shaftClearance = f.f64(245);
    k.initTiltAngle = f.f64(253);
    k.maxTiltAngle = f.f64(261);
    k.fanDistance = f.f64(269);
    k.maxPathSegmentLength = f.f64(277);
    k.maxAxisChange = f.f64(285);
}

// Copies the linking values without regard to the build; the caller corrects early builds
// afterwards. The flags share one field at 474 whose masks reach 0x10000, so it spans more than
// two bytes.
void decodeLinking(LegacyLinkingSettings& l, const Fields& f) {
    l.keepContactEnabled = f.bit(474, 0x1);
    l.minimumProfileDiameterEnabled = f.bit(474, 0x2);
    l.clearanceHeightAbsolute = f.bit(474, 0x100);
    l.retractHeightAbsolute = f.bit(474, 0x200);
    l.spare = f.bit(474, 0x400);
    l.allowRapidRetract = f.bit(474, 0x800);
    l.leadOutEnabled = f.bit(474, 0x1000);
    l.perpendicularLeadIn = f.bit(474, 0x2000);
    l.perpendicularLeadOut = f.bit(474, 0x4000);
    l.transitionOnSurface = f.bit(474, 0x8000);
    l.allow3DLeads = f.bit(474, 0x10000);
    l.verticalLeadRadius = f.f32(478);
    l.verticalLeadOutRadius = f.f32(482);
    l.horizontalLeadRadius = f.f32(486);
    l.horizontalLeadOutRadius = f.f32(490);
    l.horizontalLeadSweep = f.f32(494);
    l.horizontalLeadOutSweep = f.f32(498);
    l.linearLeadDistance = f.f32(502);
    l.linearLeadOutDistance = f.f32(506);
    l.clearanceHeight = f.f32(510);
    l.retractHeight = f.f32(514);
    // The offset jumps from 514 to 522: the four bytes at 518 are not read here.
    l.safeDistance = f.f32(522);
    l.retractionPolicy = f.i32(526);
    l.legacyInt10023 = f.u32(530);
    l.containmentMode = f.i32(534);
    l.containmentOffset = f.f32(538);
    l.keepToolDown = f.f32(542);
    l.minimumProfileDiameter = f.f32(546);
    l.keepContactDistance = f.f32(550);
    l.liftHeight = f.f32(554);
    l.backFeedrate = f.f32(558);

    // From here the lengths and angles are stored as 8-byte values instead of 4-byte ones, so
    // offsets advance by 8, apart from the two 4-byte policies at 562 and 630.
    LegacyRampingSettings& m = l.ramping;
    m.style = f.i32(562);
    m.angle = f.f64(566);
    m.zClearance = f.f64(574);
    m.minimumProfileDiameter = f.f64(582);
    m.maximumHelixDiameter = f.f64(590);
    m.maximumRampStepdown = f.f64(598);
    m.legacyDouble20158 = f.f64(606);
    m.maximumZigZagWidth = f.f64(614);
    m.maximumZigZagLength = f.f64(622);
    l.contactRampPolicy = f.u32(630);
    l.contactRampAngle = f.f64(634);
}

// Builds before leads and ramps were stored wrote other values there: the
// defaults of the time replace them, lengths in the tool's unit.
void resetLeadsAndRamps(LegacyLinkingSettings& l, int32_t strategy, int32_t toolUnit) {
    // The sweeps, like the ramp angle below, are the same for either unit, while the lengths come
    // from helpers that take the unit. Flags, heights and the contact ramp values are left as
    // decoded.
    l.horizontalLeadSweep = 90.0;
    l.horizontalLeadOutSweep = 90.0;
    l.verticalLeadRadius = defaultVerticalLeadRadius(toolUnit);
    l.verticalLeadOutRadius = defaultVerticalLeadOutRadius(toolUnit);
    l.horizontalLeadRadius = defaultHorizontalLeadRadius(toolUnit);
    l.horizontalLeadOutRadius = defaultHorizontalLeadOutRadius(toolUnit);
    l.linearLeadDistance = defaultLinearLeadDistance(toolUnit);
    l.linearLeadOutDistance = defaultLinearLeadOutDistance(toolUnit);

    LegacyRampingSettings& m = l.ramping;
    // Depends on the strategy rather than the unit, so record.strategy must be set before this
    // runs.
    m.style = defaultRampStyle(strategy);
    m.angle = 3.0;
    m.zClearance = defaultRampClearance(toolUnit);
    m.minimumProfileDiameter = defaultMinimumRampDiameter(toolUnit);
    m.maximumHelixDiameter = defaultMaximumHelixDiameter(toolUnit);
    m.maximumZigZagWidth = defaultMaximumZigZagWidth(toolUnit);
    m.maximumZigZagLength = defaultMaximumZigZagLength(toolUnit);
    m.maximumRampStepdown = defaultMaximumRampStepdown(toolUnit);
    m.legacyDouble20158 = defaultRampValue20158(toolUnit);
}

// The lengths as percentages of the cutter diameter. A tool without a
// diameter gives none: the percentages keep their defaults rather than
// turning into infinities.
void computePercentages(LegacyLinkingSettings& l, double diameter) {
    // Written as a negated comparison so that a NaN diameter also returns here; a plain "less
    // than" test would let it through.
    if (!(diameter >= Math::getEpsilon())) {
        return;
    }
    // With a diameter of 10, a length of 2.5 gives 25 percent. Length and diameter must be in the
    // same unit.
    const auto percent = [diameter](double length) { return length / diameter * 100.0; };
    l.verticalLeadRadiusPercent = percent(l.verticalLeadRadius);
    l.verticalLeadOutRadiusPercent = percent(l.verticalLeadOutRadius);
    l.horizontalLeadRadiusPercent = percent(l.horizontalLeadRadius);
    l.horizontalLeadOutRadiusPercent = percent(l.horizontalLeadOutRadius);
    l.linearLeadDistancePercent = percent(l.linearLeadDistance);
    l.linearLeadOutDistancePercent = percent(l.linearLeadOutDistance);
    LegacyRampingSettings& m = l.ramping;
    m.minimumProfileDiameterPercent = percent(m.minimumProfileDiameter);
    m.maximumHelixDiameterPercent = percent(m.maximumHelixDiameter);
    m.maximumZigZagWidthPercent = percent(m.maximumZigZagWidth);
    m.maximumZigZagLengthPercent = percent(m.maximumZigZagLength);
}

void readOperationFields(LegacyParameterRecord& r, const mastercam::Operation& operation) {
    r.geometry.sourceUrl = toWide(operation.getParameterText());
    r.nciFileName = toWide(operation.getNciFileName());
    r.operationName = toWide(operation.getName());
    r.comment = toWide(operation.getComment());
    r.programNumber = operation.getProgramNumber();
    r.sequenceStart = operation.getSequenceStart();
    r.sequenceIncrement = operation.getSequenceIncrement();
    r.optionFlag = operation.getOptionFlag();
    r.workView =
        readOperationView(operation.getWcsNumber(), operation.getWcsViewNumber(), operation.getWcsOrigin());
    r.toolView = readOperationView(operation.getToolPlaneNumber(), operation.getToolPlaneViewNumber(),
                                   operation.getToolPlaneOrigin());
    r.constructionView =
        readOperationView(operation.getConstructionPlaneNumber(), operation.getConstructionPlaneViewNumber(),
                          operation.getConstructionPlaneOrigin());
    r.workOffset = operation.getWorkOffset();
    // Must follow the assignment of the whole tool slot in decodeLegacyRecord, which would
    // otherwise discard this value.
    r.tool.tool.hostCoolant = operation.getCoolant();
    r.linking.legacyBool78 = operation.getLinkingOption();
    r.miscValues = operation.getMiscValues();
}

// Early builds left the global filtering and the arc radii to the operation.
void readFilterSettings(LegacyParameterRecord& r, const mastercam::Operation& operation, uint32_t build) {
    const mastercam::FilterSettings settings = operation.getFilterSettings();
    // Build 12000 takes the operation's switch, while builds 100 and 13325 keep the flag decoded
    // from byte 165.
    if (!storesGlobalFiltering(build)) {
        r.globalFilteringEnabled = settings.on;
    }
    // The tolerance comes from the operation for every build, even where the on/off flag is the
    // record's own.
    r.globalFilteringTolerance = settings.value1;
    if (build >= kFirstBuildWithHostArcRadii) {
        r.filtering.arcMinimumRadius = settings.value2;
        r.filtering.arcMaximumRadius = settings.value3;
        // The operation's options are negated: a set option turns arcs in that plane off.
        r.filtering.arcCreateXY = !settings.option1;
        r.filtering.arcCreateXZ = !settings.option2;
        r.filtering.arcCreateYZ = !settings.option3;
    }
}

}  // namespace

void decodeLegacyRecord(LegacyParameterRecord& record, const LegacyImage& image,
                        const mastercam::Operation& operation, bool metric) {
    const Fields fields(image);
    uint8_t header[16];
    std::memcpy(header, image.data(), sizeof header);
    const LegacyHeader values = decodeLegacyHeader(header);
    record.header.versionWord = static_cast<int32_t>(values.value24);
    record.header.major = static_cast<int32_t>(values.major);
    record.header.minor = static_cast<int32_t>(values.minor);
    record.header.micro = values.micro;
    record.header.build = values.build;
    // Drives each correction below. Build 20000, for example, keeps its stored holder mode, lift
    // height and global filtering flag, but has its leads and ramps reset and its arc radii taken
    // from the operation.
    const uint32_t build = values.build;
    record.strategy = fields.byte(40);

    decodeGeneral(record, fields);
    // Needed before the reset and the percentages, which read this tool's unit and diameter.
    record.tool =
        LegacyToolSlot(readOperationTool(operation), static_cast<uint32_t>(operation.getToolSlot()));
    decodeHolder(record.holder, fields, build);
    decodeLinking(record.linking, fields);
    if (build < kFirstBuildWithLeadsAndRamps) {
        // Any unit other than inches is treated as millimeters, so the default helpers see just
        // these two values.
        resetLeadsAndRamps(record.linking, record.strategy,
                           record.tool.tool.unit == UNIT_INCHES ? UNIT_INCHES : UNIT_MILLIMETERS);
    }
    // Runs after the reset so that the percentages describe the replaced lengths, not the stored
    // ones.
    computePercentages(record.linking, record.tool.tool.diameter);
    // Build 16795 gets zero here; 16796 keeps the height decoded from byte 554.
    if (build < kFirstBuildWithLiftHeight) {
        record.linking.liftHeight = 0;
    }
    decodeLegacyStrategyBlock(record, fields, build, metric, operation);
    readOperationFields(record, operation);
    // Has to come after decodeGeneral, whose filter values it selectively overwrites; in the
    // reverse order the image's values would win.
    readFilterSettings(record, operation, build);
}

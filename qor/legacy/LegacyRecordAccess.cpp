/*
 * Picks the settings that belong to a record's strategy, so that callers need not know which block
 * holds them, and turns rest-material settings into their stored bytes. The single-field readers
 * go through getRestMaterial, which handles the pocket and the adaptive clearing itself and leaves
 * the other strategies to finishingOf; a null from there becomes 0, false or an empty text. The
 * signed offset is built in turn from the mode and adjustment readers. encodeRestMaterial stands
 * apart and reads only the settings passed to it. Nothing here keeps state between calls.
 */
#include "qor/legacy/LegacyRecordAccess.h"

#include <algorithm>
#include <cstring>

#include "base/CodePage.h"
#include "qor/legacy/LegacyParameterRecord.h"

namespace {

// Any unit other than 0 counts as metric, not just 1.
double inUnit(double millimetres, int32_t unit) { return legacyLength(millimetres, unit != 0); }

// The type of the value decides how many bytes are written, so a field must keep its exact width.
// memcpy is needed because doubles go to offsets such as 12 and 20, which are not multiples of 8.
// The offset is not checked: offset plus size must stay within the block.
template <class T>
void put(std::span<uint8_t, kLegacyRestMaterialSize> out, size_t offset, T value) {
    std::memcpy(out.data() + offset, &value, sizeof value);
}

}  // namespace

namespace {

// The layout settings of the record's strategy, const or not with the record.
template <class Record>
auto* finishingOf(Record& r) {
    // The pocket and the adaptive clearing cannot be added here: their settings have the longer
    // type, and auto* needs one pointer type from every return. The default casts its null for the
    // same reason.
    switch (r.strategy) {
        case 0:
            return &r.contour.restMaterial;
        case 2:
            return &r.horizontalClearing.restMaterial;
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
        case 18:
            return &r.hybrid.restMaterial;
        case 21:
            return &r.drilling.restMaterial;
        default:
            return static_cast<decltype(&r.contour.restMaterial)>(nullptr);
    }
}

}  // namespace

// The pointer leads into the record itself, so it is good only while the record lives.
const LegacyRestMaterialSettings* getRestMaterial(const LegacyParameterRecord& record) {
    switch (record.strategy) {
        case 1:
            return &record.pocket.restMaterial;
        case 8:
            return &record.adaptiveClearing.restMaterial;
        default:
            return finishingOf(record);
    }
}

// Null for strategies 1 and 8 too, although getRestMaterial finds settings there.
LegacyRestMaterialSettings* getFinishingRestMaterial(LegacyParameterRecord& record) {
    return finishingOf(record);
}

// A result of 0 can mean either a stored 0 or a strategy without settings; call getRestMaterial
// where the difference matters.
int32_t getRestMaterialSource(const LegacyParameterRecord& record) {
    const LegacyRestMaterialSettings* rest = getRestMaterial(record);
    return rest ? rest->source : 0;
}
int32_t getRestMaterialOperationId(const LegacyParameterRecord& record) {
    const LegacyRestMaterialSettings* rest = getRestMaterial(record);
    return rest ? rest->operationId : 0;
}
bool getRestMaterialUnion(const LegacyParameterRecord& record) {
    const LegacyRestMaterialSettings* rest = getRestMaterial(record);
    return rest && rest->operationUnion;
}
bool getRestMaterialPrevious(const LegacyParameterRecord& record) {
    const LegacyRestMaterialSettings* rest = getRestMaterial(record);
    return rest && rest->operationPrevious;
}
bool getRestMaterialGroup(const LegacyParameterRecord& record) {
    const LegacyRestMaterialSettings* rest = getRestMaterial(record);
    return rest && rest->operationGroup;
}
uint32_t getRestMaterialAdjustmentMode(const LegacyParameterRecord& record) {
    const LegacyRestMaterialSettings* rest = getRestMaterial(record);
    return rest ? rest->adjustmentMode : 0;
}
double getRestMaterialAdjustment(const LegacyParameterRecord& record) {
    const LegacyRestMaterialSettings* rest = getRestMaterial(record);
    return rest ? rest->adjustment : 0.0;
}
double getRestMaterialCutterDiameter(const LegacyParameterRecord& record) {
    const LegacyRestMaterialSettings* rest = getRestMaterial(record);
    return rest ? rest->toolCutterDiameter : 0.0;
}
double getRestMaterialCornerRadius(const LegacyParameterRecord& record) {
    const LegacyRestMaterialSettings* rest = getRestMaterial(record);
    return rest ? rest->toolCornerRadius : 0.0;
}
std::u16string getRestMaterialModel(const LegacyParameterRecord& record) {
    const LegacyRestMaterialSettings* rest = getRestMaterial(record);
    return rest ? rest->modelUrl : std::u16string();
}

// With an adjustment of 0.5, mode 1 gives -0.5 and mode 2 gives 0.5. A record without settings
// reads as mode 0 and so ends in the default.
double getRestMaterialOffset(const LegacyParameterRecord& record) {
    switch (getRestMaterialAdjustmentMode(record)) {
        case 1:
            return -getRestMaterialAdjustment(record);
        case 2:
            return getRestMaterialAdjustment(record);
        default:
            return 0.0;
    }
}

double getStrategyTolerance(const LegacyParameterRecord& r) {
    switch (r.strategy) {
        case 0:
            return r.contour.tolerance;
        case 1:
            return r.pocket.tolerance;
        case 2:
            return r.horizontalClearing.tolerance;
        case 3:
            return r.scallop.tolerance;
        case 4:
            return r.pencil.tolerance;
        case 5:
            return r.parallel.tolerance;
        case 6:
            return r.radial.tolerance;
        case 7:
            return r.spiral.tolerance;
        case 8:
            return r.adaptiveClearing.tolerance;
        case 9:
            return r.adaptiveClearing2D.tolerance;
        case 10:
            return r.contour2D.tolerance;
        case 11:
            return r.pocket2D.tolerance;
        case 12:
            return r.swarf.tolerance;
        case 15:
            return r.facing.tolerance;
        case 16:
            return r.project.tolerance;
        case 18:
            return r.hybrid.tolerance;
        case 21:
            return r.drilling.tolerance;
        default:
            return 0.0;
    }
}

double defaultVerticalLeadRadius(int32_t unit) { return inUnit(2, unit); }
double defaultVerticalLeadOutRadius(int32_t unit) { return inUnit(2, unit); }
double defaultHorizontalLeadRadius(int32_t unit) { return inUnit(2, unit); }
double defaultHorizontalLeadOutRadius(int32_t unit) { return inUnit(2, unit); }
double defaultLinearLeadDistance(int32_t unit) { return inUnit(2, unit); }
double defaultLinearLeadOutDistance(int32_t unit) { return inUnit(2, unit); }
double defaultMaximumRampStepdown(int32_t unit) { return inUnit(2, unit); }
double defaultMaximumHelixDiameter(int32_t unit) { return inUnit(10, unit); }
// Zero is the same length in both units, so the unit is not needed.
double defaultMinimumRampDiameter(int32_t /*unit*/) { return 0.0; }
double defaultRampValue20158(int32_t unit) { return inUnit(5, unit); }
double defaultMaximumZigZagWidth(int32_t unit) { return inUnit(5, unit); }
double defaultRampClearance(int32_t unit) { return inUnit(3, unit); }
double defaultMaximumZigZagLength(int32_t unit) { return inUnit(20, unit); }
int32_t defaultRampStyle(int32_t strategy) { return strategy == 22 ? 3 : 1; }

void encodeRestMaterial(const LegacyRestMaterialSettings& s,
                        std::span<uint8_t, kLegacyRestMaterialSize> out) {
    // Clearing first gives the gap at bytes 28 to 43 and the unused end of the text their zeros;
    // nothing below writes them.
    std::fill(out.begin(), out.end(), uint8_t{0});
    uint32_t flags = 0;
    flags |= s.operationUnion ? 0x1u : 0u;
    flags |= s.operationPrevious ? 0x2u : 0u;
    // The two low bits of the mode move up by two places: mode 2 with the union set gives 0x8 +
    // 0x1 = 0x9. Higher bits of the mode are not stored.
    flags |= (s.adjustmentMode & 0x1u) != 0 ? 0x4u : 0u;
    flags |= (s.adjustmentMode & 0x2u) != 0 ? 0x8u : 0u;
    flags |= s.operationGroup ? 0x10u : 0u;
    put(out, 0, flags);
    put(out, 4, s.source);
    put(out, 8, s.operationId);
    put(out, 12, s.toolCutterDiameter);
    put(out, 20, s.toolCornerRadius);
    put(out, 44, s.spare);
    put(out, 52, s.adjustment);
    const std::string text = toNarrow(s.modelUrl);
    // The text starts at 60, and 60 + 128 = 188 is the end of the block, so the cut keeps the copy
    // inside it. A text of 128 bytes or more leaves no closing zero, and a reader must stop at the
    // block's end.
    std::memcpy(out.data() + 60, text.data(), std::min<size_t>(text.size(), 128));
}

#pragma once
// Reads of a legacy record that pick the settings of its strategy, the
// unit-dependent defaults of its early builds, and the writer of a stored
// rest-material block.

#include <cstdint>
#include <span>
#include <string>

class LegacyParameterRecord;
struct LegacyRestMaterialSettings;

// The rest-material settings of the record's strategy: the block's layout
// settings for 0, 2 to 7, 18 and 21, the pocket's and the adaptive clearing's
// own for 1 and 8; null for every other strategy.
const LegacyRestMaterialSettings* getRestMaterial(const LegacyParameterRecord& record);
// The same for the strategies whose settings have the shared stored layout
// only (0, 2 to 7, 18, 21).
LegacyRestMaterialSettings* getFinishingRestMaterial(LegacyParameterRecord& record);

// One field of getRestMaterial, or 0 (false, empty) without settings.
int32_t getRestMaterialSource(const LegacyParameterRecord& record);
int32_t getRestMaterialOperationId(const LegacyParameterRecord& record);
bool getRestMaterialUnion(const LegacyParameterRecord& record);
bool getRestMaterialPrevious(const LegacyParameterRecord& record);
bool getRestMaterialGroup(const LegacyParameterRecord& record);
uint32_t getRestMaterialAdjustmentMode(const LegacyParameterRecord& record);
double getRestMaterialAdjustment(const LegacyParameterRecord& record);
double getRestMaterialCutterDiameter(const LegacyParameterRecord& record);
double getRestMaterialCornerRadius(const LegacyParameterRecord& record);
std::u16string getRestMaterialModel(const LegacyParameterRecord& record);
// The signed offset of the adjustment: none for mode 0, inward (negated) for
// mode 1, outward for mode 2, none for any other mode.
double getRestMaterialOffset(const LegacyParameterRecord& record);

// The tolerance of the record's strategy block; 0.0 for a strategy without one.
double getStrategyTolerance(const LegacyParameterRecord& record);

// Lengths of early builds' defaults: millimetres for unit 1, a 25th of them
// (not a 25.4th) for unit 0, inches.
double defaultVerticalLeadRadius(int32_t unit);
double defaultVerticalLeadOutRadius(int32_t unit);
double defaultHorizontalLeadRadius(int32_t unit);
double defaultHorizontalLeadOutRadius(int32_t unit);
double defaultLinearLeadDistance(int32_t unit);
double defaultLinearLeadOutDistance(int32_t unit);
double defaultMaximumRampStepdown(int32_t unit);
double defaultMaximumHelixDiameter(int32_t unit);
double defaultMinimumRampDiameter(int32_t unit);
double defaultRampValue20158(int32_t unit);
double defaultMaximumZigZagWidth(int32_t unit);
double defaultRampClearance(int32_t unit);
double defaultMaximumZigZagLength(int32_t unit);
// Plunge (3) for strategy 22, helix (1) for every other.
int32_t defaultRampStyle(int32_t strategy);

// The stored size of rest-material settings.
constexpr size_t kLegacyRestMaterialSize = 188;

// Writes `settings` as the stored rest-material block: flags (union, previous,
// the two bits of the adjustment mode, group), source, operation id, cutter
// diameter and corner radius, 16 zero bytes, the further length, the
// adjustment and the model text in the ANSI code page, cut to 128 bytes and
// padded with zeros.
void encodeRestMaterial(const LegacyRestMaterialSettings& settings,
                        std::span<uint8_t, kLegacyRestMaterialSize> out);

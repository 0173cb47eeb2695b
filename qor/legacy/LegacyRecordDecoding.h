#pragma once
// The current 1,090-byte layout of the legacy record decoded into a
// LegacyParameterRecord: the header, the general part (bytes 16 to 641) and the
// block of the record's strategy, with the corrections earlier builds need, and
// the fields the record takes from its operation instead of the stored bytes.

#include "qor/legacy/LegacyRecordImport.h"

// Decodes `image` (whose strategy byte the caller has accepted) and completes
// the record from `operation`. Lengths the correction of early builds resets
// take the unit of the operation's tool; percentages follow that tool's
// diameter and keep their defaults when it has none. `metric` is the
// document's unit, which a few corrections of early builds follow.
void decodeLegacyRecord(LegacyParameterRecord& record, const LegacyImage& image,
                        const mastercam::Operation& operation, bool metric);

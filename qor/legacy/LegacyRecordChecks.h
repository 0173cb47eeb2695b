#pragma once
// Checks of legacy records that stand apart from the record: one tool, the
// drilling block, and the directions a strategy offers.

#include <cstdint>

#include "qor/parameters/ValidationResult.h"

class ToolSpecification;
struct LegacyDrillingBlock;

// The tool's sizes: taper, diameter, lengths in order, arbor, corner radius
// and the largest corner radius its flank leaves room for; the first that
// fails.
ValidationResult validateLegacyTool(const ToolSpecification& tool);

// The drilling block's depth limit and tolerance; no record check calls it.
ValidationResult validateLegacyDrilling(const LegacyDrillingBlock& block);

// Whether `direction` is one the strategy offers: 0 to 2 for contour and
// pocket, 0 to 4 for the finishing strategies (3 to 7, 16), 0 and 1 for
// horizontal clearing and the clearing strategies (8 to 11), none for others.
bool isValidLegacyDirection(int32_t strategy, int32_t direction);

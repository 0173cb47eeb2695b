#pragma once
// The user's defaults of each strategy, one parameters document per strategy
// and unit in the current user's settings ("defaults\inches" and
// "defaults\millimeters" below the product key, one text value named by the
// strategy's key name). They give every new operation its starting set.

#include <cstdint>
#include <string>

#include "qor/parameters/Strategy.h"

class Parameters;

// The settings key of a unit's defaults below the current user's hive.
std::u16string getDefaultsKeyPath(int32_t unit);

// The built-in defaults of the strategy and unit with the comment "QOR", over
// which the stored document is read; what the document lacks keeps the
// built-in value. A stored document of another strategy is not used. Never fails.
Parameters loadDefaultParameters(Strategy::Type strategy, int32_t unit);
// Stores the set's document under its own strategy; false when the document
// could not be built or the value not written.
bool saveDefaultParameters(const Parameters& set, int32_t unit);

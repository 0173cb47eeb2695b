#include "qor/parameters/LegacyParameters.h"

// The legacy record's reader is not part of this build: no operation holds a
// legacy record it can import.
bool importLegacyParameters(const mastercam::Operation& /*operation*/, Parameters& /*set*/) { return false; }

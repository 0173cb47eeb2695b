#pragma once
// Coolant modes as the host keeps them in its operation and tool records.

#include <cstdint>

#include "qor/tools/Coolant.h"

namespace mastercam {
// The coolant kind of a host coolant mode: 16 flood (1), 32 mist (2), 64 through
// the tool (3), anything else disabled (0).
int32_t coolantKindFromMode(int16_t mode);
}  // namespace mastercam

#pragma once
// Test control of the host's tool table.

#include <cstdint>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam::control {

// Puts `tool` into the slot its `slot` field names (replacing what was there);
// false for a slot below 1.
MCHOST_API bool setTool(const tp_tool& tool);
MCHOST_API bool removeTool(int32_t slot);

}  // namespace mastercam::control

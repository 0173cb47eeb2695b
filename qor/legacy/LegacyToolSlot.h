#pragma once
// The tool of a legacy record: the tool and the host's slot it sits in.

#include <cstdint>
#include <utility>

#include "qor/tools/ToolSpecification.h"

struct LegacyToolSlot {
    // A millimetre tool in no slot; its coolant is per channel (mode 8), every channel off.
    LegacyToolSlot() = default;
    LegacyToolSlot(ToolSpecification tool, uint32_t slot) : tool(std::move(tool)), slot(slot) {}

    ToolSpecification tool;
    uint32_t slot = 0;
};

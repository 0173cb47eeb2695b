#pragma once
// The host's tool manager: the tools of the part by slot.

#include <cstdint>
#include <vector>

#include "standins/mastercam/Api.h"

namespace mastercam {

class MCHOST_API TlMgr {
public:
    // The slots that hold a tool, in order.
    std::vector<int32_t> GetToolSlots() const;
};

namespace Cnc::Tool {
MCHOST_API TlMgr GetTlMgr();
}

}  // namespace mastercam

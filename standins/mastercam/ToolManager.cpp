/*
 * Answers the used slots by copying the keys of the tool table's map into a vector under the host
 * lock.
 */
#include "standins/mastercam/ToolManager.h"

#include "standins/mastercam/ToolTable.h"

namespace mastercam {

std::vector<int32_t> TlMgr::GetToolSlots() const {
    HostLock host;
    std::vector<int32_t> slots;
    for (const auto& [slot, tool] : host->area<ToolTable>().tools) {
        slots.push_back(slot);
    }
    return slots;
}

TlMgr Cnc::Tool::GetTlMgr() { return TlMgr(); }

}  // namespace mastercam

#pragma once
// The host's tool table as classic tool records by slot. Internal to the host
// library; the tool system builds on it.

#include <cstdint>
#include <map>
#include <vector>

#include "standins/mastercam/Host.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

class ToolTable final : public HostArea {
public:
    // The records in slot order.
    std::vector<const tp_tool*> records() const;

    std::map<int32_t, tp_tool> tools;

    void save(PartFileSection& out) const override;
    void load(const PartFileSection& in, Host& host) override;
};

}  // namespace mastercam

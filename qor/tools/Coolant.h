#pragma once
// The coolant record of an operation or a host tool: a mode and twenty channel
// values. Mode 8 means per-channel coolant, the channels being the state.

#include <array>
#include <cstdint>

struct Coolant {
    uint16_t mode = 8;
    uint16_t spare = 0;
    std::array<int16_t, 20> channels{};

    bool operator==(const Coolant&) const = default;
};

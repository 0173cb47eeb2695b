#pragma once
// The host's current numbers that new operations start from. The entry gate of
// a hook call reads them from the host and loads them here; they are valid from
// then until the hook call ends and unloads them. Outside a hook call nothing is
// loaded and callers use their own defaults.

#include <array>
#include <cstdint>

#include "qor/mastercam/MiscValues.h"

class MasterCam {
public:
    // What the entry gate reads: the numbers as the host holds them.
    struct State {
        int32_t programNumber = 0;
        int32_t sequenceStart = 0;
        int32_t sequenceIncrement = 0;
        std::array<int32_t, 10> miscIntegers{};
        std::array<double, 10> miscReals{};
    };

    static void loadState(const State& state);
    static void unloadState();
    static bool isStateLoaded();

    // The host's numbers, 0 where the host holds a negative number or nothing is loaded.
    static uint32_t getProgramNumber();
    static uint32_t getSequenceStart();
    static uint32_t getSequenceIncrement();
    // The host's current misc values with the flag set; a zeroed record when
    // nothing is loaded.
    static MiscValues getMiscValues();
};

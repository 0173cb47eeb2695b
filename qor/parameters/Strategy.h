#pragma once
// The machining strategies of the add-in's operations. The numbers are stored in
// every operation record, parameters document and defaults entry, so they never
// change. Every function here accepts any 32-bit value: the unassigned numbers
// (13, 14, 17, 19, 20) and those out of range (24 is what a failed read of the
// strategy parameter gives) have no names and fail every test that lists members.

#include <cstdint>
#include <string>

class Strategy {
public:
    enum Type : int32_t {
        CONTOUR = 0,
        POCKET = 1,
        HORIZONTAL_CLEARING = 2,
        SCALLOP = 3,
        PENCIL = 4,
        PARALLEL = 5,
        RADIAL = 6,
        SPIRAL = 7,
        ADAPTIVE_CLEARING = 8,  // shown as "Constant Cut"
        ADAPTIVE_CLEARING_2D = 9,
        CONTOUR_2D = 10,
        POCKET_2D = 11,
        SWARF = 12,
        FACING = 15,
        PROJECT = 16,
        HYBRID = 18,
        DRILLING = 21,
        PARALLEL_ROUGHING = 22,
        MORPH = 23,
    };
    // One past the last strategy; names none.
    static constexpr Type NONE = static_cast<Type>(24);
    // Every strategy, by number.
    static constexpr Type ALL[] = {CONTOUR,
                                   POCKET,
                                   HORIZONTAL_CLEARING,
                                   SCALLOP,
                                   PENCIL,
                                   PARALLEL,
                                   RADIAL,
                                   SPIRAL,
                                   ADAPTIVE_CLEARING,
                                   ADAPTIVE_CLEARING_2D,
                                   CONTOUR_2D,
                                   POCKET_2D,
                                   SWARF,
                                   FACING,
                                   PROJECT,
                                   HYBRID,
                                   DRILLING,
                                   PARALLEL_ROUGHING,
                                   MORPH};

    // Works on chains alone: 9, 10, 11, 15, 23.
    static bool isCurveBased(Type type);
    // Needs selected surfaces: every value except 9, 10, 11, 12, 15, 21, 23.
    static bool requiresSurfaces(Type type);
    // Every value except 9, 10, 11.
    static bool is3D(Type type);
    // May take its rest material from a reference tool: 0 to 8, 16, 18, 22.
    static bool supportsRestMaterialTool(Type type);
    // Offers tilt geometry: 0 to 7, 16, 18, 22, and 8 while the "beta mode"
    // preference is on.
    static bool supportsTilt(Type type);
};

// The name under which the strategy's stored defaults live and which logs show;
// never translated. Empty for values that name no strategy.
const char* getStrategyKeyName(Strategy::Type type);
// The localizable names, translated through the current locale; empty for values
// that name no strategy.
std::u16string getStrategyDescription(Strategy::Type type);
std::u16string getStrategyShortName(Strategy::Type type);
std::u16string getStrategyTitle(Strategy::Type type);
std::u16string getStrategyDisplayName(Strategy::Type type);

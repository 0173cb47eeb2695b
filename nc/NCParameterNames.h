#pragma once
// Names of the NC parameters that producers pass and consumers act on, shared
// so both sides spell them alike.

namespace NCParameterName {
// Integer: the MovementType of the moves that follow.
inline constexpr const char* MOVEMENT_TYPE = "movement-type";
// Integer: the host's drilling-cycle number.
inline constexpr const char* DRILLING_CYCLE = "drilling-cycle";
// Integer: 1 makes the next linear move a drilling cycle, 0 ends it.
inline constexpr const char* ENABLE_DRILLING_CYCLE = "enable-drilling-cycle";
// Reals of the drilling cycle.
inline constexpr const char* DWELL = "dwell";
inline constexpr const char* SHIFT = "shift";
inline constexpr const char* FIRST_PECK = "first-peck";
inline constexpr const char* SUBSEQUENT_PECK = "subsequent-peck";
inline constexpr const char* PECK_CLEARANCE = "peck-clearance";
inline constexpr const char* RETRACT_AMOUNT = "retract-amount";
// Real: the height of the first hole's approach.
inline constexpr const char* FIRST_HOLE_Z = "first-hole-Zposition";
}  // namespace NCParameterName

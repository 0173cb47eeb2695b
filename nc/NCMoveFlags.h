#pragma once
// The flags word that travels with every NC move, the dwell flags, and the kinds
// of movement the toolpath kernel reports.

#include <cstdint>

// Bits of the 32-bit flags word passed last to every move of an NCStream. Bits
// not named here are zero; a producer without such information passes 0.
namespace NCMoveFlags {
// First and last move of a cutting chain.
inline constexpr uint32_t START = 1;
inline constexpr uint32_t END = 2;
// Set by the cycle expansion on every segment of a multi-segment helix but the
// last, and on the moves standing in for a NURBS; carried into stored arc points.
inline constexpr uint32_t SEGMENT_MARK = 8;
// Radius compensation field (bits 7-8): 0 off, 1 left, 2 right; 3 reads as off.
inline constexpr uint32_t COMPENSATION_LEFT = 128;
inline constexpr uint32_t COMPENSATION_RIGHT = 256;
inline constexpr uint32_t COMPENSATION_MASK = 384;
inline constexpr int COMPENSATION_SHIFT = 7;
// Movement type field (bits 16-23): a MovementType value shifted left by 16.
inline constexpr uint32_t MOVEMENT_TYPE_MASK = 0xFF0000;
inline constexpr int MOVEMENT_TYPE_SHIFT = 16;
// The move begins a new pass.
inline constexpr uint32_t NEW_PASS = 0x4000000;
// The re-approach after a peck retract of a drilling cycle; read by no consumer.
inline constexpr uint32_t PECK_REAPPROACH = 0x8000000;

// The movement type held in bits 16-23.
constexpr int getMovementType(uint32_t flags) {
    return static_cast<int>((flags & MOVEMENT_TYPE_MASK) >> MOVEMENT_TYPE_SHIFT);
}
// The compensation side: 0 off, 1 left, 2 right (the field value 3 gives 0).
constexpr int getCompensation(uint32_t flags) {
    uint32_t side = (flags & COMPENSATION_MASK) >> COMPENSATION_SHIFT;
    return side == 3 ? 0 : static_cast<int>(side);
}
}  // namespace NCMoveFlags

namespace NCDwellFlags {
// The dwell time is in spindle revolutions; without it, in seconds.
inline constexpr uint32_t REVOLUTIONS = 0x8000;
}  // namespace NCDwellFlags

// Kinds of movement. The toolpath side passes them as an int, the NC side in
// bits 16-23 of the flags word.
namespace MovementType {
enum : int {
    RAPID = 0,
    LEAD_IN = 1,
    CUTTING = 2,
    LEAD_OUT = 3,
    TRANSITION = 4,
    DIRECT = 5,
    HELIX_RAMP = 6,
    PROFILE_RAMP = 7,
    ZIGZAG_RAMP = 8,
    RAMP = 9,
    PLUNGE = 10,
    PREDRILL = 11,
    EXTENDED = 12,
    REDUCED = 13,
    FINISH_CUTTING = 14,
    // Has no name in the table below.
    UNNAMED_CUTTING = 15,
};
}  // namespace MovementType

// Parameter names of types 0 to 14 ("movement:rapid" ... "movement:finish_cutting").
inline constexpr int MOVEMENT_TYPE_NAME_COUNT = 15;
extern const char* const movementTypeNames[MOVEMENT_TYPE_NAME_COUNT];

// The name of a movement type; null for 15 and for values outside 0 to 14.
const char* getMovementTypeName(int type);

// The cutting class (2, 3 and 15): the types whose chains carry START and END marks.
constexpr bool isCuttingMovement(int type) {
    return type == MovementType::CUTTING || type == MovementType::LEAD_OUT ||
           type == MovementType::UNNAMED_CUTTING;
}

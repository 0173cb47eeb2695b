/*
 * Maps a movement type number to its parameter name by direct indexing, so the table order must
 * follow the MovementType values from 0 to 14.
 */
#include "nc/NCMoveFlags.h"

const char* const movementTypeNames[MOVEMENT_TYPE_NAME_COUNT] = {
    "movement:rapid",       "movement:lead_in", "movement:cutting",        "movement:lead_out",
    "movement:transition",  "movement:direct",  "movement:helix_ramp",     "movement:profile_ramp",
    "movement:zigzag_ramp", "movement:ramp",    "movement:plunge",         "movement:predrill",
    "movement:extended",    "movement:reduced", "movement:finish_cutting",
};

const char* getMovementTypeName(int type) {
    if (type < 0 || type >= MOVEMENT_TYPE_NAME_COUNT)
        return nullptr;
    return movementTypeNames[type];
}

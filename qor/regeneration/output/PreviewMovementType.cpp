/*
 * Reduces a movement type to one of four values by two range tests, so unknown input gets a kind.
 */
#include "qor/regeneration/output/PreviewMovementType.h"

#include "nc/NCMoveFlags.h"

int toPreviewMovementType(int type) {
    if (type == MovementType::RAPID || type == MovementType::CUTTING) {
        return type;
    }
    if (type >= MovementType::PROFILE_RAMP && type <= MovementType::EXTENDED) {
        return MovementType::PREDRILL;
    }
    return MovementType::LEAD_IN;
}

#pragma once
// The host's entity database as the add-in reads it: entities addressed by
// their database node.

#include "platform/mastercam/Api.h"
#include "platform/mastercam/Records.h"

namespace mastercam {

// Copies the entity of `eptr` into `out`; 0 when read, -1 (and `out`
// unchanged) for a null or unknown node or a read a test made fail.
MCHOST_API int get_ent_from_eptr(DB_LIST_ENT* eptr, ent* out);

}  // namespace mastercam

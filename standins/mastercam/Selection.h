#pragma once
// Selection and levels of the host's entities: the selection bits of one
// entity written back, and which levels show.

#include <cstdint>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

// Writes the sel word of `record` into the live entity its eptr names; 0 when
// written, -1 for an unknown node. Time stamps are not touched.
MCHOST_API int write_ent_sel(const ent* record);
// Whether entities on `level` show; every level shows until a test hides it.
MCHOST_API bool is_level_visible(int32_t level);

}  // namespace mastercam

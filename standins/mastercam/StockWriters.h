#pragma once
// The host's STL writers of stock: the stock a stock-model operation keeps, and
// a solid written into a file the caller opened. Both write binary STL in the
// document's unit and the world frame, as the host's own export does.

#include <cstdint>
#include <cstdio>

#include "standins/mastercam/Api.h"

namespace mastercam {

// Writes the stock of the stock-model operation to `path` (created or
// truncated). False for an unknown operation, one that is no stock model, a
// stock model without stock, and a file that cannot be written.
MCHOST_API bool pl2CreateSTLFileFromStockModelOperation(int32_t op_idn, const char16_t* path);

// Writes the solid entity numbered `solid` as triangles into `file`, open for
// binary writing at its start; `name` goes into the header. False for a
// missing file, an entity that is no solid, a solid without triangles and a
// failed write. The tolerance and the switches only steer the host's own
// triangulation, whose meshes the stand-in keeps ready-made.
MCHOST_API bool wr_stl(std::FILE* file, double tolerance, const char* name, int32_t solid, bool first,
                       bool second, bool third, bool fourth, bool fifth);

}  // namespace mastercam

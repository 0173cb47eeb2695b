#pragma once
// Reading one STL file (binary or ASCII) into the triangles a strategy uses.

#include <memory>
#include <string>
#include <vector>

#include "geometry/Vector3F.h"

namespace xqk {

struct LoadedSurface {
    // The corners in single precision, as the file holds them, three to a
    // triangle. Null when the file could not be read; `error` then says why.
    std::shared_ptr<const std::vector<Vector3F>> corners;
    // Their box, measured as they are checked: every job made of them has it
    // without reading millions of corners again. Meaningless without corners.
    Vector3F minimum;
    Vector3F maximum;
    std::string error;
};

LoadedSurface readSurfaceFile(const std::u16string& path);

}  // namespace xqk

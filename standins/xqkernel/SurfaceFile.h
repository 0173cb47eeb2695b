#pragma once
// Reading one STL file (binary or ASCII) into the triangles a strategy uses.

#include <memory>
#include <string>

#include "standins/xqkernel/Strategy.h"

namespace xqk {

struct LoadedSurface {
    // Null when the file could not be read; `error` then says why.
    std::shared_ptr<const Mesh> mesh;
    std::string error;
};

LoadedSurface readSurfaceFile(const std::u16string& path);

}  // namespace xqk

#pragma once
// Fillet surfaces: where a cutter resting on the part cannot reach down to it
// (concave corners tighter than the cutter), the lowest surface its underside
// sweeps, as triangles over a square grid seen from above. Part and tool are
// sampled at the grid's nodes, so the fillet lies within one spacing of the
// true one.

#include <cstddef>
#include <vector>

#include "standins/xqkernel/cam/Parallel.h"

namespace xqk::cam {

class MeshIndex;
struct Cutter;
struct Triangle;

// The triangles, turned upwards, of the grid cells over which the swept
// surface stands more than the tolerance above the part. The grid covers the
// mesh's box at an eighth of the cutter's radius, finer where the corner
// radius needs it to keep within the tolerance, coarser when it would pass
// the node limit. Throws std::invalid_argument for a radius or tolerance that
// is not positive.
std::vector<Triangle> filletSurfaces(const MeshIndex& mesh, const Cutter& cutter, double tolerance,
                                     const StopTest& stop = {}, size_t nodeLimit = 4u << 20);

}  // namespace xqk::cam

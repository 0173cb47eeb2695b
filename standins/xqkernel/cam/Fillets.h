#pragma once
// Fillet surfaces: where a ball rolled over the part cannot reach down to it
// (concave corners, and fillets and slots tighter than the ball), the surface
// its underside sweeps: about each double-contact position, the arc of the
// ball between its two contacts, joined along the chains of positions into
// strips of triangles.

#include <vector>

#include "standins/xqkernel/cam/Parallel.h"

namespace xqk::cam {

class MeshIndex;
struct Triangle;

// The triangles, turned upwards, within the tolerance of the swept surface of
// a ball of the radius. Throws std::invalid_argument for a radius or
// tolerance that is not positive; empty when stopped.
std::vector<Triangle> filletSurfaces(const MeshIndex& mesh, double radius, double tolerance,
                                     const StopTest& stop = {});

}  // namespace xqk::cam

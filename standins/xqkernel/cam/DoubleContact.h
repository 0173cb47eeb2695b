#pragma once
// Double contact: where a ball resting on the part touches it in two places
// (concave corners, and fillets and slots tighter than the ball), found along
// raster lines of the drop-cutter in X and in Y, placed on each line to a small
// part of the tolerance, and traced into chains of ball centres.

#include <vector>

#include "geometry/Vector3D.h"
#include "standins/xqkernel/cam/Toolpath.h"

namespace xqk::cam {

class MeshIndex;

// One ball position touching the part twice: its centre and the two contact
// points farthest apart in direction.
struct DoubleContact {
    Vector3D centre;
    Vector3D first;
    Vector3D second;
};

struct DoubleContactParameters {
    double radius = 0;     // of the ball
    double tolerance = 0;  // of the centres, along the part
    // Raster spacing; 0 picks a quarter of the radius, finer for a fine tolerance.
    double spacing = 0;
    // The least angle between the two contacts' directions (degrees): flatter
    // creases are facets of a curved surface, not corners.
    double minimumAngle = 15;
};

// The chains of double-contact positions, each in order along its corner.
// Throws std::invalid_argument for a radius or tolerance that is not
// positive; empty when stopped or when the part has no concave corner.
std::vector<std::vector<DoubleContact>> doubleContactChains(const MeshIndex& mesh,
                                                            const DoubleContactParameters& parameters,
                                                            const StopTest& stop = {});

// The point of the triangle nearest to p.
Vector3D nearestOnTriangle(const Vector3D& p, const Vector3D& a, const Vector3D& b, const Vector3D& c);

}  // namespace xqk::cam

#pragma once

#include "geometry/Vector3D.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

// An NCI arc in space. Its points are stored in plane coordinates: XY (x, y, z),
// YZ (y, z, x), XZ (x, z, -y); an XY arc's centre takes the end's height.
struct NciArcInSpace {
    Vector3D end;
    Vector3D center;
    Vector3D normal;
};

inline NciArcInSpace nciArcInSpace(const nci_arc& arc) {
    Vector3D end(arc.end[0], arc.end[1], arc.end[2]);
    Vector3D center(arc.center[0], arc.center[1], arc.center[2]);
    if (arc.plane == 1) {
        end = Vector3D(end.z, end.x, end.y);
        return {end, Vector3D(end.x, center.x, center.y), Vector3D(1, 0, 0)};
    }
    if (arc.plane == 2) {
        end = Vector3D(end.x, -end.z, end.y);
        return {end, Vector3D(center.x, end.y, center.y), Vector3D(0, 1, 0)};
    }
    center.z = end.z;
    return {end, center, Vector3D(0, 0, 1)};
}

}  // namespace mastercam

#pragma once
// The plane settings of an operation as the operation page edits them: tool
// plane, construction plane and WCS, then the work offset.

#include <cstdint>

#include "geometry/Vector3D.h"

struct OperationPlanes {
    struct Plane {
        bool set = false;
        Vector3D origin;
        int32_t planeNumber = 0;  // a named plane; 0 for a standard view
        int32_t viewNumber = 0;

        bool operator==(const Plane&) const = default;
    };

    Plane toolPlane;
    Plane constructionPlane;
    Plane wcs;
    int32_t workOffset = -1;

    bool operator==(const OperationPlanes&) const = default;
};

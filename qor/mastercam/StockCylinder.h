#pragma once
// A cylinder stock of the machine group: base point, radius, length and axis.

#include <cstdint>

#include "geometry/Vector3D.h"

struct StockCylinder {
    Vector3D base;
    double radius = 0;
    double length = 0;
    int32_t axis = 2;

    bool operator==(const StockCylinder&) const = default;
};

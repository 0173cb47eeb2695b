#pragma once
// The silhouette of a mesh: the region its triangles cover seen from +Z, as
// closed rings in the XY plane.

#include <vector>

#include "standins/xqkernel/cam/Offsetting.h"

namespace xqk::cam {

struct Triangle;

// Outer rings counter-clockwise, holes clockwise; points on a grid of the
// tolerance / 64. With a closing radius gaps and notches narrower than twice
// it are filled. Throws std::invalid_argument when the tolerance is not
// positive, std::out_of_range for a mesh too large for the grid.
std::vector<Ring> silhouette(const std::vector<Triangle>& triangles, double tolerance,
                             double closingRadius = 0);

}  // namespace xqk::cam

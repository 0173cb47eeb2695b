#pragma once
// Test surfaces of the kernel benchmarks: a height field sampled on a square
// grid, two triangles per cell.

#include <cmath>
#include <vector>

#include "standins/xqkernel/cam/MeshIndex.h"

namespace qorbench {

// The wavy 100 x 100 mm surface the level and finishing benchmarks cut.
inline double wavySurface(double x, double y) { return 3 * std::sin(x / 5) * std::cos(y / 7) + 0.02 * x; }

// 2 n^2 triangles over [origin, origin + size]^2 in x and y.
template <class Height>
std::vector<xqk::cam::Triangle> gridMesh(int n, double origin, double size, Height height) {
    const double step = size / n;
    auto at = [&](int i, int j) {
        double x = origin + i * step, y = origin + j * step;
        return Vector3D(x, y, height(x, y));
    };
    std::vector<xqk::cam::Triangle> mesh;
    mesh.reserve(2 * static_cast<size_t>(n) * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            mesh.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            mesh.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return mesh;
}

}  // namespace qorbench

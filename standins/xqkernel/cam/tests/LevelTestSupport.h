#pragma once
// Parts of the level-machining tests (a cylinder boss, a square pocket in a
// block and a spherical bowl, as triangle lists) and a probe of the tool's
// engagement.

#include <algorithm>
#include <cmath>
#include <vector>

#include "standins/xqkernel/cam/Offsetting.h"
#include "standins/xqkernel/cam/tests/CamTestSupport.h"

namespace xqk::cam::test {

// A closed cylinder about the Z axis from z = 0 to `height`.
inline std::vector<Triangle> cylinder(double radius, double height, int segments) {
    std::vector<Triangle> out;
    auto at = [&](int k, double z) {
        double a = 2 * M_PI * k / segments;
        return Vector3D(radius * std::cos(a), radius * std::sin(a), z);
    };
    for (int k = 0; k < segments; ++k) {
        addQuad(out, at(k, 0), at(k + 1, 0), at(k + 1, height), at(k, height));
        out.push_back({Vector3D(0, 0, height), at(k, height), at(k + 1, height)});
        out.push_back({Vector3D(0, 0, 0), at(k + 1, 0), at(k, 0)});
    }
    return out;
}

// A block top at z = 0 from -outer to outer with a square pocket from -inner
// to inner down to -depth.
inline std::vector<Triangle> squarePocket(double inner, double outer, double depth) {
    std::vector<Triangle> out;
    double i = inner, o = outer, d = -depth;
    addQuad(out, {-i, -i, d}, {i, -i, d}, {i, i, d}, {-i, i, d});
    addQuad(out, {-i, -i, 0}, {i, -i, 0}, {i, -i, d}, {-i, -i, d});
    addQuad(out, {i, -i, 0}, {i, i, 0}, {i, i, d}, {i, -i, d});
    addQuad(out, {i, i, 0}, {-i, i, 0}, {-i, i, d}, {i, i, d});
    addQuad(out, {-i, i, 0}, {-i, -i, 0}, {-i, -i, d}, {-i, i, d});
    addQuad(out, {-o, -o, 0}, {o, -o, 0}, {o, -i, 0}, {-o, -i, 0});
    addQuad(out, {-o, i, 0}, {o, i, 0}, {o, o, 0}, {-o, o, 0});
    addQuad(out, {-o, -i, 0}, {-i, -i, 0}, {-i, i, 0}, {-o, i, 0});
    addQuad(out, {i, -i, 0}, {o, -i, 0}, {o, i, 0}, {i, i, 0});
    return out;
}

// A spherical bowl of the radius below z = 0 in a block whose top (z = 0)
// reaches from -outer to outer.
inline std::vector<Triangle> bowl(double radius, double outer, int segments) {
    std::vector<Triangle> out = hemisphere(radius, segments, false);
    auto rim = [&](int k, bool square) {
        double a = 2 * M_PI * k / segments, c = std::cos(a), s = std::sin(a);
        double r = square ? outer / std::max(std::fabs(c), std::fabs(s)) : radius;
        return Vector3D(r * c, r * s, 0);
    };
    for (int k = 0; k < segments; ++k) {
        addQuad(out, rim(k, false), rim(k + 1, false), rim(k + 1, true), rim(k, true));
    }
    return out;
}

// Radial engagement of the tool along a toolpath at one level, measured on a
// grid: how far the tool reaches into material not cut before. Material is
// whatever the tool can reach from the region.
struct EngagementProbe {
    double radius, cell, half;
    int n;
    std::vector<char> material;

    EngagementProbe(const std::vector<Ring>& region, double radius, double cell, double half)
        : radius(radius), cell(cell), half(half), n(static_cast<int>(2 * half / cell)) {
        material.assign(static_cast<size_t>(n) * n, 0);
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                Vector2D c = centre(i, j);
                material[j * n + i] = isInside(region, c) || distanceToRings(region, c) <= radius;
            }
        }
    }
    Vector2D centre(int i, int j) const {
        return Vector2D(-half + (i + 0.5) * cell, -half + (j + 0.5) * cell);
    }

    // The engagement at p; cuts what the tool there covers.
    double cut(const Vector2D& p) {
        double nearest = radius + cell;
        int r = static_cast<int>(radius / cell) + 2;
        int ci = static_cast<int>((p.x + half) / cell), cj = static_cast<int>((p.y + half) / cell);
        for (int j = std::max(0, cj - r); j < std::min(n, cj + r); ++j) {
            for (int i = std::max(0, ci - r); i < std::min(n, ci + r); ++i) {
                Vector2D c = centre(i, j);
                double d = std::hypot(c.x - p.x, c.y - p.y);
                if (d <= radius && material[j * n + i]) {
                    nearest = std::min(nearest, d);
                    material[j * n + i] = 0;
                }
            }
        }
        return nearest > radius ? 0 : radius - nearest;
    }
};

}  // namespace xqk::cam::test

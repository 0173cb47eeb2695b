#pragma once
// Meshes and toolpath walks shared by the machining tests.

#include <cmath>
#include <functional>
#include <vector>

#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/Toolpath.h"

namespace xqk::cam::test {

// A quad as two triangles.
inline void addQuad(std::vector<Triangle>& out, Vector3D a, Vector3D b, Vector3D c, Vector3D d) {
    out.push_back({a, b, c});
    out.push_back({a, c, d});
}

// The upper half of a sphere about the origin, from `segments` meridians.
inline std::vector<Triangle> hemisphere(double radius, int segments, bool upper = true) {
    std::vector<Triangle> out;
    int rings = segments / 4;
    double sign = upper ? 1 : -1;
    auto point = [&](int ring, int segment) {
        double polar = M_PI / 2 * ring / rings, azimuth = 2 * M_PI * segment / segments;
        return Vector3D(radius * std::sin(polar) * std::cos(azimuth),
                        radius * std::sin(polar) * std::sin(azimuth), sign * radius * std::cos(polar));
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            addQuad(out, point(r, s), point(r + 1, s), point(r + 1, s + 1), point(r, s + 1));
        }
    }
    return out;
}

// Calls visit(point, pass kind) for the end of every move and for points every
// `step` along lines, arcs and helices (Z of arcs and helices linear in angle).
inline void walk(const Toolpath& path, double step, const std::function<void(const Vector3D&, int)>& visit) {
    Vector3D at;
    bool first = true;
    for (const Pass& pass : path) {
        for (const Move& move : pass.moves) {
            if (first) {
                first = false;
                at = move.end;
                visit(at, pass.kind);
                continue;
            }
            if (move.type == kLine) {
                double length = (move.end - at).getLength();
                int count = std::max(1, static_cast<int>(std::ceil(length / step)));
                for (int k = 1; k <= count; ++k) {
                    visit(at + (move.end - at) * (static_cast<double>(k) / count), pass.kind);
                }
            } else {
                Vector3D c = move.centre;
                double a0 = std::atan2(at.y - c.y, at.x - c.x),
                       a1 = std::atan2(move.end.y - c.y, move.end.x - c.x);
                bool ccw = move.type == kArcCcw || move.type == kHelixCcw;
                double sweep = ccw ? a1 - a0 : a0 - a1;
                while (sweep <= 1e-12)
                    sweep += 2 * M_PI;
                double radius = std::hypot(at.x - c.x, at.y - c.y);
                int count = std::max(2, static_cast<int>(std::ceil(sweep * radius / step)));
                for (int k = 1; k <= count; ++k) {
                    double t = static_cast<double>(k) / count;
                    double a = a0 + (ccw ? 1 : -1) * sweep * t;
                    visit(Vector3D(c.x + radius * std::cos(a), c.y + radius * std::sin(a),
                                   at.z + (move.end.z - at.z) * t),
                          pass.kind);
                }
            }
            at = move.end;
        }
    }
}

}  // namespace xqk::cam::test

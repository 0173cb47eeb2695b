/*
 * Turns chains of double-contact positions into strips of triangles along the underside of a ball.
 * Each position's arc is cut into points from its first contact to its second, and neighbouring
 * arcs of a chain are stitched point to point. The stop test is handed on to the chain search
 * alone; the stitching after it runs to its end.
 */
#include "standins/xqkernel/cam/Fillets.h"

#include <algorithm>
#include <cmath>

#include "standins/xqkernel/cam/DoubleContact.h"
#include "standins/xqkernel/cam/MeshIndex.h"

namespace xqk::cam {

namespace {

// The point at `fraction` of the way round the arc from `from` to `to`
// (unit vectors) about the centre.
Vector3D onArc(const Vector3D& centre, double radius, const Vector3D& from, const Vector3D& to,
               double fraction) {
    double angle = std::acos(std::clamp(from.dot(to), -1.0, 1.0));
    // Nearly equal directions would divide by a sine close to zero below, so the arc shrinks to
    // its starting point.
    if (angle < 1e-9) {
        return centre + from * radius;
    }
    double s = std::sin(angle);
    Vector3D d = from * (std::sin((1 - fraction) * angle) / s) + to * (std::sin(fraction * angle) / s);
    return centre + d * radius;
}

}  // namespace

std::vector<Triangle> filletSurfaces(const MeshIndex& mesh, double radius, double tolerance,
                                     const StopTest& stop) {
    DoubleContactParameters parameters;
    parameters.radius = radius;
    parameters.tolerance = tolerance;
    std::vector<Triangle> triangles;
    const auto chains = doubleContactChains(mesh, parameters, stop);
    // Arc steps whose chords stay within half the tolerance.
    const double step = 2 * std::acos(std::max(1 - tolerance / (2 * radius), -1.0));
    for (const auto& chain : chains) {
        if (chain.size() < 2) {
            continue;
        }
        // The widest arc sets the count for the whole chain, so that point k of one arc pairs with
        // point k of the next. With radius 5 and tolerance 0.1 the step is 2 acos(0.99), about
        // 0.283, and a quarter-turn arc takes 6 segments.
        size_t segments = 1;
        for (const DoubleContact& c : chain) {
            double angle = std::acos(std::clamp(
                (c.first - c.centre).normalized().dot((c.second - c.centre).normalized()), -1.0, 1.0));
            segments = std::max(segments, static_cast<size_t>(std::ceil(angle / step)));
        }
        auto arc = [&](const DoubleContact& c) {
            std::vector<Vector3D> points;
            Vector3D from = (c.first - c.centre).normalized(), to = (c.second - c.centre).normalized();
            for (size_t k = 0; k <= segments; ++k) {
                points.push_back(onArc(c.centre, radius, from, to, static_cast<double>(k) / segments));
            }
            return points;
        };
        auto upwards = [&](Triangle t) {
            // A negative z means the corners run clockwise seen from above.
            if ((t.b - t.a).cross(t.c - t.a).z < 0) {
                std::swap(t.b, t.c);
            }
            triangles.push_back(t);
        };
        std::vector<Vector3D> previous = arc(chain.front());
        for (size_t i = 1; i < chain.size(); ++i) {
            std::vector<Vector3D> next = arc(chain[i]);
            for (size_t k = 0; k < segments; ++k) {
                upwards({previous[k], next[k], next[k + 1]});
                upwards({previous[k], next[k + 1], previous[k + 1]});
            }
            previous = std::move(next);
        }
    }
    return triangles;
}

}  // namespace xqk::cam

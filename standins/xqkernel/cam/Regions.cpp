/*
 * Combines and clips areas bounded by rings, using the Clipper library on an integer grid. Points
 * are scaled up and rounded on the way in and scaled back on the way out, with a grid step derived
 * from the tolerance. Areas are read by the even-odd rule, so nesting and not direction decides
 * what is a hole on input. The functions that split a region into parts or measure it go by the
 * sign of each ring's area instead, with outer rings positive.
 */
#include "standins/xqkernel/cam/Regions.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace xqk::cam {

namespace {

// Lies below 2^53, so a scaled coordinate within it is held exactly as a whole number by a double,
// and converting back loses nothing before the division.
constexpr double kGridLimit = 1e15;

ClipperLib::Path toPath(const std::vector<Vector2D>& points, double scale) {
    ClipperLib::Path path;
    path.reserve(points.size());
    for (const Vector2D& p : points) {
        double x = p.x * scale, y = p.y * scale;
        // The negated form also refuses NaN, which would otherwise reach llround, where its result
        // is unspecified.
        if (!(std::fabs(x) < kGridLimit && std::fabs(y) < kGridLimit)) {
            throw std::out_of_range("A contour point lies too far out for the offset grid.");
        }
        path.emplace_back(std::llround(x), std::llround(y));
    }
    return path;
}

// Rings of fewer than three points enclose no area and are left out.
ClipperLib::Paths toPaths(const std::vector<Ring>& rings, double scale) {
    ClipperLib::Paths paths;
    for (const Ring& ring : rings) {
        if (ring.size() >= 3) {
            paths.push_back(toPath(ring, scale));
        }
    }
    return paths;
}

std::vector<Vector2D> fromPath(const ClipperLib::Path& path, double scale) {
    std::vector<Vector2D> out;
    out.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) {
        out.emplace_back(static_cast<double>(p.X) / scale, static_cast<double>(p.Y) / scale);
    }
    return out;
}

}  // namespace

Regions::Regions(double tolerance) : tolerance_(tolerance) {
    if (!(tolerance > 0) || !std::isfinite(tolerance)) {
        throw std::invalid_argument("The region tolerance must be positive.");
    }
    // One grid step is 1/64 of the tolerance, so rounding stays far below it: a tolerance of 0.01
    // gives 6400 steps per unit and shifts a coordinate by at most 1/12800.
    scale_ = 64.0 / tolerance;
}

namespace {

std::vector<Ring> combine(const std::vector<Ring>& a, const std::vector<Ring>& b, ClipperLib::ClipType type,
                          double scale) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(toPaths(a, scale), ClipperLib::ptSubject, true);
    clipper.AddPaths(toPaths(b, scale), ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    clipper.Execute(type, result, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    std::vector<Ring> out;
    for (const auto& path : result) {
        out.push_back(fromPath(path, scale));
    }
    return out;
}

}  // namespace

std::vector<Ring> Regions::intersection(const std::vector<Ring>& a, const std::vector<Ring>& b) const {
    return combine(a, b, ClipperLib::ctIntersection, scale_);
}

std::vector<Ring> Regions::difference(const std::vector<Ring>& a, const std::vector<Ring>& b) const {
    return combine(a, b, ClipperLib::ctDifference, scale_);
}

std::vector<Ring> Regions::unite(const std::vector<Ring>& a, const std::vector<Ring>& b) const {
    return combine(a, b, ClipperLib::ctUnion, scale_);
}

// The loops are clipped as open paths, since clipping them as closed ones would give areas bounded
// partly by the edge of the region instead of stretches of the loop.
std::vector<PathPiece> Regions::clipLoops(const std::vector<Ring>& loops,
                                          const std::vector<Ring>& region) const {
    std::vector<PathPiece> pieces;
    ClipperLib::Paths clip = toPaths(region, scale_);
    for (const Ring& loop : loops) {
        if (loop.size() < 3) {
            continue;
        }
        ClipperLib::Path path = toPath(loop, scale_);
        // Repeating the first point keeps the closing segment, which an open path would lack.
        path.push_back(path.front());
        ClipperLib::Clipper clipper;
        clipper.AddPath(path, ClipperLib::ptSubject, false);
        clipper.AddPaths(clip, ClipperLib::ptClip, true);
        // Clipper hands back open paths only through a PolyTree; its overload for plain paths
        // refuses them.
        ClipperLib::PolyTree tree;
        clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        ClipperLib::Paths open;
        ClipperLib::OpenPathsFromPolyTree(tree, open);
        // One piece with as many points as the closed path is taken as the whole loop. The loop's
        // own points are passed on, not the ones rounded to the grid.
        if (open.size() == 1 && open.front().size() == path.size()) {
            pieces.push_back({loop, true});  // untouched by the region's edges
            continue;
        }
        for (const auto& piece : open) {
            std::vector<Vector2D> points = fromPath(piece, scale_);
            // Clipper may hand an open path back reversed: keep the loop's direction.
            if (points.size() >= 2) {
                // The loop's segment nearest the piece's first segment gives the way round.
                Vector2D mid = (points[0] + points[1]) * 0.5, along = points[1] - points[0];
                double bestDistance = HUGE_VAL, dot = 1;
                for (size_t k = 0, n = loop.size(); k < n; ++k) {
                    Vector2D a = loop[k], d = loop[(k + 1) % n] - a;
                    double l2 = d.x * d.x + d.y * d.y;
                    // Places the nearest point within the segment; a segment of zero length, from
                    // a repeated point, uses its start.
                    double t =
                        l2 > 0 ? std::clamp(((mid - a).x * d.x + (mid - a).y * d.y) / l2, 0.0, 1.0) : 0;
                    Vector2D q = a + d * t;
                    double distance = std::hypot(mid.x - q.x, mid.y - q.y);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        dot = d.x * along.x + d.y * along.y;
                    }
                }
                // A negative dot product means the piece runs against the loop: a loop segment
                // (10, 0) and a piece going (-3, 0) give -30, so the piece is turned round.
                if (dot < 0) {
                    std::reverse(points.begin(), points.end());
                }
                pieces.push_back({std::move(points), false});
            }
        }
    }
    return pieces;
}

std::vector<std::vector<Ring>> Regions::components(const std::vector<Ring>& region) {
    std::vector<size_t> outers;
    for (size_t k = 0; k < region.size(); ++k) {
        if (ringArea(region[k]) > 0) {
            outers.push_back(k);
        }
    }
    // With the smallest first, the search below can stop at the first outer ring that fits. For an
    // island of area 16 inside a ring of area 100, a hole in the island is tried against the
    // island first.
    std::sort(outers.begin(), outers.end(),
              [&](size_t a, size_t b) { return ringArea(region[a]) < ringArea(region[b]); });
    std::vector<std::vector<Ring>> parts(outers.size());
    for (size_t k = 0; k < outers.size(); ++k) {
        parts[k].push_back(region[outers[k]]);
    }
    for (const Ring& hole : region) {
        if (ringArea(hole) > 0 || hole.empty()) {
            continue;
        }
        // The smallest outer ring round the hole holds it.
        for (size_t k = 0; k < outers.size(); ++k) {
            // One point stands for the whole hole, which is enough as long as the rings don't
            // cross. A hole inside no outer ring is left out of the result.
            if (isInside({region[outers[k]]}, hole.front())) {
                parts[k].push_back(hole);
                break;
            }
        }
    }
    return parts;
}

// Holes count as negative, so they subtract themselves: an outer ring of 100 and a hole of -36
// give 64.
double Regions::area(const std::vector<Ring>& region) {
    double sum = 0;
    for (const Ring& ring : region) {
        sum += ringArea(ring);
    }
    return sum;
}

}  // namespace xqk::cam

/*
 * Turns flat contours into level-by-level toolpaths, clearing their inside or following them to
 * one side. Both entry points check the parameters, flatten the contours to XY and offset them
 * once before any level is cut, so every level repeats the same paths at a new Z. A single
 * PathBuilder gathers the moves and its position carries over from path to path, which in
 * pocketing decides which ring comes next. The height each level is entered from starts at the
 * material top and then follows the level just cut. A stop request gives back an empty toolpath,
 * not a partial one.
 */
#include "standins/xqkernel/cam/Machining2D.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "geometry/Math.h"
#include "standins/xqkernel/cam/Entering.h"
#include "standins/xqkernel/cam/Offsetting.h"

namespace xqk::cam {

namespace {

// Pocket rings per level at most: a stepover far below the pocket's size is refused.
constexpr size_t kMaxRings = 200000;

double length(const Vector2D& v) { return std::hypot(v.x, v.y); }

void validate(const Parameters2D& p, bool pocket) {
    auto finite = [](double v) { return std::isfinite(v); };
    // Written as a negated comparison so that NaN is refused too: it fails every comparison, and a
    // plain <= 0 would let it through.
    if (!(p.toolRadius > 0) || !finite(p.toolRadius)) {
        throw std::invalid_argument("The tool radius must be positive.");
    }
    if (!(p.tolerance > 0) || !finite(p.tolerance)) {
        throw std::invalid_argument("The tolerance must be positive.");
    }
    if (pocket && (!(p.stepover > 0) || !finite(p.stepover))) {
        throw std::invalid_argument("The stepover must be positive.");
    }
    // stockTopZ may be minus infinity, its default, which materialTop then ignores. Radius plus
    // stock is the offset distance and offsetOpen divides by it, so a radius of 3 takes a stock of
    // -1 but not of -3.
    if (!finite(p.stock) || !finite(p.topZ) || !finite(p.bottomZ) || !finite(p.stepdown) ||
        std::isnan(p.stockTopZ) || p.stockTopZ == HUGE_VAL || p.toolRadius + p.stock <= 0) {
        throw std::invalid_argument("The stock and depths must be finite, the stock above minus the radius.");
    }
}

// A contour as a run of XY points without a repeated closing point.
std::vector<Vector2D> flatten(const std::vector<Vector3D>& contour, double tolerance, bool& closed) {
    std::vector<Vector2D> points;
    for (const Vector3D& v : contour) {
        Vector2D p(v.x, v.y);
        // Drops points that nearly repeat the last one kept. offsetOpen divides by segment
        // lengths, so no segment may have length zero.
        if (points.empty() || length(p - points.back()) > tolerance / 64) {
            points.push_back(p);
        }
    }
    // A square given as five points, the last repeating the first, is closed and leaves four;
    // callers get the ring without its closing point.
    closed = points.size() >= 3 && length(points.front() - points.back()) <= tolerance;
    if (closed) {
        points.pop_back();
    }
    return points;
}

// The height the first level is entered from: the top of the material.
double materialTop(const Parameters2D& p) { return std::max(p.topZ, p.stockTopZ); }

// One helix diameter only: the largest.
EntryParameters entryOf(const Parameters2D& p) {
    return {p.entry, p.tolerance, p.rampAngleDegrees, p.helixMaxDiameter, p.helixMaxDiameter, p.climb};
}

size_t nearestPoint(const Ring& ring, const Vector2D& to) {
    size_t best = 0;
    double bestDistance = Math::getInfinity();
    for (size_t i = 0; i < ring.size(); ++i) {
        double d = length(ring[i] - to);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

bool stopRequested(const StopTest& stop) { return stop && stop(); }

// Starts the ring at another of its points and keeps its direction: A B C D with start 2 becomes C
// D A B. The start must not exceed the ring's size.
Ring rotated(const Ring& ring, size_t start) {
    Ring out(ring.begin() + static_cast<std::ptrdiff_t>(start), ring.end());
    out.insert(out.end(), ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(start));
    return out;
}

}  // namespace

Toolpath pocket2D(const std::vector<std::vector<Vector3D>>& contours, const Parameters2D& p,
                  const StopTest& stop) {
    validate(p, true);
    Offsetting offsetting(p.tolerance);
    std::vector<Ring> input;
    for (const auto& contour : contours) {
        bool closed = false;
        Ring ring = flatten(contour, p.tolerance, closed);
        // Open contours bound no area and are left out without an error.
        if (closed) {
            input.push_back(std::move(ring));
        }
    }
    // Rings of every level, outermost first.
    std::vector<std::vector<Ring>> generations;
    std::vector<Ring> current = offsetting.offset(input, -(p.toolRadius + p.stock));
    size_t total = 0;
    while (!current.empty()) {
        total += current.size();
        // Counts rings, not generations, and throws before the next offset is computed, so a tiny
        // stepover cannot fill memory.
        if (total > kMaxRings) {
            throw std::invalid_argument("The stepover is too small for the pocket.");
        }
        generations.push_back(current);
        if (stopRequested(stop)) {
            return {};
        }
        current = offsetting.offset(current, -p.stepover);
    }
    if (!p.climb) {
        for (auto& generation : generations) {
            for (Ring& ring : generation) {
                std::reverse(ring.begin(), ring.end());
            }
        }
    }
    std::vector<Ring> none;
    // The outermost rings bound where the tool centre may go. This refers into generations, which
    // must not change from here on.
    const std::vector<Ring>& allowed = generations.empty() ? none : generations.front();
    Entering entering(entryOf(p), allowed);
    PathBuilder builder(p.heights, materialTop(p));
    double zFrom = materialTop(p);
    for (double z : levelsBetween(p.topZ, p.bottomZ, p.stepdown)) {
        if (stopRequested(stop)) {
            return {};
        }
        bool first = true;
        for (const auto& generation : generations) {
            std::vector<bool> done(generation.size(), false);
            // Greedy order: a generation is finished before the next one inward begins, and each
            // pick starts from where the last ring left the tool.
            for (size_t left = generation.size(); left > 0; --left) {
                // The nearest ring of this generation next.
                Vector2D here(builder.getPosition().x, builder.getPosition().y);
                size_t pick = 0, start = 0;
                double best = Math::getInfinity();
                for (size_t r = 0; r < generation.size(); ++r) {
                    if (!done[r]) {
                        size_t i = nearestPoint(generation[r], here);
                        double d = length(generation[r][i] - here);
                        if (d < best) {
                            best = d, pick = r, start = i;
                        }
                    }
                }
                done[pick] = true;
                Ring ring = rotated(generation[pick], start);
                Vector2D to = ring.front();
                // A link stays down up to one tool diameter, 6 for a radius of 3. A line that
                // crosses no edge could still lie wholly outside the allowed area, so its midpoint
                // is tested as well.
                bool stayDown = !first && !builder.isUp() && best <= 2 * p.toolRadius &&
                                crossesNoEdge(allowed, here, to) && isInside(allowed, (here + to) * 0.5);
                // A step within the tolerance skips those tests, but never for a level's first
                // ring, since the tool has yet to be brought down to this Z.
                if (stayDown || (!first && best <= p.tolerance)) {
                    builder.lineTo(kTransition, Vector3D(to.x, to.y, z));
                } else {
                    builder.retract();
                    entering.enter(builder, ring, true, zFrom, z);
                }
                first = false;
                builder.add(kCutting, ringToMoves(ring, 0, z, p.tolerance));
            }
        }
        // With topZ 0, no higher stock and a stepdown of 2, the first level is entered from 0 and
        // the second from -2.
        zFrom = z;
    }
    return builder.finish();
}

namespace {

// The open path offset to one side: lines parallel to its segments, joined
// round where the path turns away from that side and at the crossing where it
// turns towards it.
std::vector<Vector2D> offsetOpen(const std::vector<Vector2D>& path, double distance, Side side,
                                 double tolerance) {
    std::vector<Vector2D> out;
    double sign = side == Side::kRight ? 1 : -1;
    auto normal = [&](size_t i) {
        Vector2D d = path[i + 1] - path[i];
        double l = length(d);
        // The direction turned clockwise, so it points right: a segment along +X gives (0, -1),
        // and the sign flips it for the left side.
        return Vector2D(d.y / l, -d.x / l) * sign;
    };
    out.push_back(path[0] + normal(0) * distance);
    for (size_t i = 1; i + 1 < path.size(); ++i) {
        Vector2D n0 = normal(i - 1), n1 = normal(i);
        Vector2D d0 = path[i] - path[i - 1], d1 = path[i + 1] - path[i];
        // Positive for a left turn with the tool on the right, or a right turn with it on the
        // left: the tool is then on the outer side of the corner.
        double turn = (d0.x * d1.y - d0.y * d1.x) * sign;
        if (turn > 0) {
            // Away from the side: an arc about the corner.
            double a0 = std::atan2(n0.y, n0.x), a1 = std::atan2(n1.y, n1.x);
            double sweep = a1 - a0;
            // Brings the sweep within half a turn so the arc takes the short way: from 170 to -170
            // degrees the difference of -340 becomes 20.
            while (sweep > Math::getPi())
                sweep -= Math::getTwoPi();
            while (sweep < -Math::getPi())
                sweep += Math::getTwoPi();
            // Each chord strays from the arc by at most a quarter of the tolerance. With tolerance
            // 0.01 and distance 5 the step is about 0.063 radians, so a right-angle corner takes
            // 25 chords. The max keeps acos in its domain when the tolerance is large against the
            // distance.
            double step = 2 * std::acos(std::max(-1.0, 1 - tolerance / (4 * distance)));
            int count = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / step)));
            for (int k = 0; k <= count; ++k) {
                double a = a0 + sweep * k / count;
                out.push_back(path[i] + Vector2D(std::cos(a), std::sin(a)) * distance);
            }
        } else {
            // The sum of two unit normals is twice the cosine of half the turn long, and the
            // offset lines cross at distance / cosHalf along it. For a right angle cosHalf is
            // 0.707 and the crossing lies 1.414 distances from the corner.
            Vector2D bisector = n0 + n1;
            double l = length(bisector);
            double cosHalf = l / 2;
            out.push_back(cosHalf > 0.1 ? path[i] + bisector * (distance / (l * cosHalf))
                                        : path[i] + n0 * distance);
            // When the path nearly doubles back, the crossing would lie ten or more distances
            // away, and an exact reversal would divide by zero. The ends of both offset segments
            // are used instead.
            if (cosHalf <= 0.1) {
                out.push_back(path[i] + n1 * distance);
            }
        }
    }
    out.push_back(path.back() + normal(path.size() - 2) * distance);
    return out;
}

}  // namespace

Toolpath contour2D(const std::vector<std::vector<Vector3D>>& contours, const Parameters2D& p,
                   const StopTest& stop) {
    validate(p, false);
    Offsetting offsetting(p.tolerance);
    double distance = p.toolRadius + p.stock;
    // Each contour's offset paths, with whether they are closed.
    std::vector<std::pair<std::vector<Vector2D>, bool>> paths;
    for (const auto& contour : contours) {
        bool closed = false;
        std::vector<Vector2D> points = flatten(contour, p.tolerance, closed);
        // A single point has no direction to offset along.
        if (points.size() < 2) {
            continue;
        }
        if (!closed) {
            // Open paths keep the contour's own direction; climb does not turn them round.
            paths.push_back({offsetOpen(points, distance, p.side, p.tolerance), false});
            continue;
        }
        // Seen along a counter-clockwise ring the right side is the outside.
        bool outside = (ringArea(points) > 0) == (p.side == Side::kRight);
        // One contour may give several rings or none; each becomes a path of its own.
        for (Ring ring : offsetting.offset({points}, outside ? distance : -distance)) {
            // Climb milling runs clockwise round material inside the path.
            bool clockwise = ringArea(ring) < 0;
            // Outside with climb, or inside without it, must run clockwise; the other two cases
            // run counter-clockwise.
            if (clockwise != (outside == p.climb)) {
                std::reverse(ring.begin(), ring.end());
            }
            paths.push_back({std::move(ring), true});
        }
    }
    // No helix beside a contour: the ring's inside may be the part itself.
    std::vector<Ring> noHelix;
    Entering entering(entryOf(p), noHelix);
    PathBuilder builder(p.heights, materialTop(p));
    double zFrom = materialTop(p);
    for (double z : levelsBetween(p.topZ, p.bottomZ, p.stepdown)) {
        if (stopRequested(stop)) {
            return {};
        }
        for (const auto& [path, closed] : paths) {
            // Every path lifts and is entered anew at each level, with no links kept down, and
            // paths follow the order of the input contours.
            builder.retract();
            entering.enter(builder, path, closed, zFrom, z);
            if (closed) {
                builder.add(kCutting, ringToMoves(path, 0, z, p.tolerance));
            } else {
                builder.add(kCutting, pathToMoves(path, z, p.tolerance));
            }
        }
        zFrom = z;
    }
    return builder.finish();
}

}  // namespace xqk::cam

/*
 * Plans the rings that clear a flat region and feeds them to a PathBuilder as cutting moves.
 * pocketRings and adaptiveRings turn a region into an ordered list of rings, the first by stepping
 * inwards from the edge, the second by growing outwards from the deepest spot. clearRegion takes
 * such a list for one level, turns each ring to start near the tool and either links to it at
 * depth or retracts and lets Entering bring the tool down. The order of the list is the order of
 * cutting.
 */
#include "platform/xqkernel/cam/AreaClearing.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "geometry/Math.h"
#include "platform/xqkernel/cam/PathBuilder.h"
#include "platform/xqkernel/cam/Regions.h"

namespace xqk::cam {

namespace {

// More rings than this for one region is taken for a stepover far too small.
constexpr size_t kMaxRings = 50000;

double length(const Vector2D& v) { return std::hypot(v.x, v.y); }

// Refuses a stepover that is not positive, or so small against the region that
// the rings would be too many to compute.
void checkStepover(const std::vector<Ring>& region, double stepover) {
    if (!(stepover > 0) || !std::isfinite(stepover)) {
        throw std::invalid_argument("The stepover must be positive.");
    }
    // x and y share one lo and hi, so hi - lo is at least the longer side of the region's box.
    // Rings go at most half that deep, hence twice kMaxRings below: a stepover of 0.001 is refused
    // above an extent of 100. An empty region leaves hi below lo and passes.
    double lo = Math::getInfinity(), hi = -lo;
    for (const Ring& ring : region) {
        for (const Vector2D& p : ring) {
            lo = std::min({lo, p.x, p.y});
            hi = std::max({hi, p.x, p.y});
        }
    }
    if (hi > lo && (hi - lo) / stepover > 2.0 * kMaxRings) {
        throw std::invalid_argument("The stepover is too small for the region.");
    }
}

void append(std::vector<Ring>& out, const std::vector<Ring>& rings) {
    out.insert(out.end(), rings.begin(), rings.end());
    // The limit counts what has been gathered so far over all parts, not just the rings added by
    // this call.
    if (out.size() > kMaxRings) {
        throw std::invalid_argument("The stepover is too small for the region.");
    }
}

// Rings of one part with their depth below the part's edge.
struct Generation {
    // 0 is the edge itself, whole multiples of the stepover are the regular rings, and odd halves
    // are the extra rings for spots left between two of them.
    double depth;
    std::vector<Ring> rings;
};

std::vector<Ring> significant(std::vector<Ring> rings, double minimumArea) {
    // The sign of the area is ignored, so a hole is judged like an outer ring. Callers pass
    // tolerance * stepover, 0.03 for 0.01 and 3, which drops the slivers that rounding leaves
    // between two offsets.
    rings.erase(std::remove_if(rings.begin(), rings.end(),
                               [&](const Ring& r) { return std::fabs(ringArea(r)) < minimumArea; }),
                rings.end());
    return rings;
}

}  // namespace

// Offsets each part inwards by whole stepovers until nothing is left, and adds rings where two
// neighbours leave a spot uncut. A square 10 wide with a stepover of 3 has regular rings at depths
// 0 and 3. The offset at 6 is empty, but the one at 4.5 still leaves a 1 by 1 square, which gets
// its own ring.
std::vector<Ring> pocketRings(const std::vector<Ring>& region, double stepover, double tolerance,
                              bool fromInside) {
    checkStepover(region, stepover);
    Offsetting offsetting(tolerance);
    Regions regions(tolerance);
    std::vector<Ring> out;
    double tiny = tolerance * stepover;
    for (const auto& part : Regions::components(region)) {
        std::vector<Generation> generations;
        std::vector<Ring> current = part;
        for (int k = 0; !current.empty(); ++k) {
            generations.push_back({k * stepover, current});
            // Offset from the part and not from the ring before, so that rounding errors do not
            // add up from ring to ring.
            std::vector<Ring> deeper = offsetting.offset(part, -(k + 1) * stepover);
            // Spots deeper than half a stepover past this ring that the next
            // ring does not come within half a stepover of get a ring of their own.
            std::vector<Ring> beyond = offsetting.offset(part, -(k + 0.5) * stepover);
            if (!beyond.empty()) {
                // What the next ring clears on its outer side; the added tolerance closes hairline
                // gaps. With no next ring nothing is reached, and the whole of beyond counts as
                // left over.
                std::vector<Ring> reached =
                    deeper.empty() ? deeper : offsetting.offset(deeper, stepover / 2 + tolerance);
                std::vector<Ring> left = significant(regions.difference(beyond, reached), tiny);
                if (!left.empty()) {
                    generations.push_back({(k + 0.5) * stepover, left});
                }
            }
            current = std::move(deeper);
            if (generations.size() > kMaxRings) {
                throw std::invalid_argument("The stepover is too small for the region.");
            }
        }
        // Parts are finished one after the other; only the order within a part depends on
        // fromInside. Equal depths keep the order they were found in.
        std::stable_sort(generations.begin(), generations.end(),
                         [&](const Generation& a, const Generation& b) {
                             return fromInside ? a.depth > b.depth : a.depth < b.depth;
                         });
        for (const Generation& g : generations) {
            append(out, g.rings);
        }
    }
    return out;
}

// Grows rings from the deepest spot of each part, clipped to the part, so the tool works outwards
// and finishes on the edge. Each ring is the core grown by j stepovers, not the ring before grown
// again.
std::vector<Ring> adaptiveRings(const std::vector<Ring>& region, double stepover, double tolerance) {
    checkStepover(region, stepover);
    Offsetting offsetting(tolerance);
    Regions regions(tolerance);
    std::vector<Ring> out;
    double tiny = tolerance * stepover;
    for (const auto& part : Regions::components(region)) {
        // The deepest spot: the largest inward offset that leaves something.
        double lo = 0, hi = 0;
        // No point of the part is farther from its first vertex than the farthest vertex is, so an
        // inward offset by this distance leaves nothing. That makes it a valid upper end for the
        // search.
        for (const Ring& ring : part) {
            for (const Vector2D& p : ring) {
                hi = std::max(hi, length(p - part.front().front()));
            }
        }
        // Offsetting by lo leaves something and by hi leaves nothing, and each pass halves the
        // gap. From hi = 50 a tolerance of 0.01 takes 13 passes.
        while (hi - lo > tolerance) {
            double mid = (lo + hi) / 2;
            (offsetting.offset(part, -mid).empty() ? hi : lo) = mid;
        }
        // Backing off by the tolerance gives a core with some body, not one on the verge of
        // vanishing. Should it still be empty, the whole part serves as core and only the edge is
        // cut.
        std::vector<Ring> core = offsetting.offset(part, -std::max(lo - tolerance, 0.0));
        if (core.empty()) {
            core = part;
        }
        double partArea = Regions::area(part);
        for (int j = 1;; ++j) {
            std::vector<Ring> grown = regions.intersection(part, offsetting.offset(core, j * stepover));
            // Ends once the grown core fills the part, or misses only slivers. This last ring is
            // not added, because it would cut the edge twice.
            if (Regions::area(grown) >= partArea - tiny ||
                significant(regions.difference(part, grown), tiny).empty()) {
                break;
            }
            append(out, significant(grown, tiny));
        }
        append(out, part);  // the region's edge last
    }
    return out;
}

namespace {

// Points along an open run from distance s0 to s1 (s0 > s1 walks backwards).
std::vector<Vector2D> between(const std::vector<Vector2D>& path, double s0, double s1) {
    // Running length at each vertex. The path needs at least two points, since pointAt picks a
    // side between two of them. On a square of side 10 from the origin, 0 to 15 gives (0,0),
    // (10,0) and (10,5).
    std::vector<double> at(path.size(), 0);
    for (size_t i = 1; i < path.size(); ++i) {
        at[i] = at[i - 1] + length(path[i] - path[i - 1]);
    }
    auto pointAt = [&](double s) {
        size_t i = static_cast<size_t>(std::upper_bound(at.begin(), at.end(), s) - at.begin());
        i = std::clamp<size_t>(i, 1, path.size() - 1);
        double span = at[i] - at[i - 1];
        return path[i - 1] +
               (path[i] - path[i - 1]) * (span > 0 ? std::clamp((s - at[i - 1]) / span, 0.0, 1.0) : 0);
    };
    std::vector<Vector2D> out{pointAt(s0)};
    bool forward = s0 < s1;
    for (size_t n = path.size(), k = 0; k < n; ++k) {
        size_t i = forward ? k : n - 1 - k;
        // Strict comparisons, because both ends are added by pointAt and a vertex lying on one
        // would appear twice.
        if (forward ? (at[i] > s0 && at[i] < s1) : (at[i] < s0 && at[i] > s1)) {
            out.push_back(path[i]);
        }
    }
    out.push_back(pointAt(s1));
    return out;
}

// Brings the tool from above the level down onto a ring at its first point.
class Entering {
public:
    // A slope of 0 stands for a straight plunge, also chosen when the angle is not between 0 and
    // 90 degrees. Both arguments are kept by reference and must outlive this object.
    Entering(const ClearingParameters& p, const std::vector<Ring>& region) : p_(p), region_(region) {
        double angle = p.rampAngleDegrees / Math::DEGREES_PER_RADIAN;
        slope_ = p.entry != Entry::kPlunge && angle > 0 && angle < Math::getHalfPi() ? std::tan(angle) : 0;
    }

    void enter(PathBuilder& builder, const Ring& ring, double zFrom, double z) const {
        Vector2D start = ring.front();
        double drop = zFrom - z;
        if (slope_ > 0 && drop > 0 && ring.size() >= 2) {
            // The length of path on which the drop keeps to the ramp angle. A helix that finds no
            // room falls through to the profile ramp below.
            double needed = drop / slope_;
            if (p_.entry == Entry::kHelix && helix(builder, ring, zFrom, z, needed)) {
                return;
            }
            std::vector<Vector2D> closed(ring.begin(), ring.end());
            closed.push_back(start);
            double total = 0;
            for (size_t i = 1; i < closed.size(); ++i) {
                total += length(closed[i] - closed[i - 1]);
            }
            if (total > p_.tolerance) {
                std::vector<Vector2D> route;
                int kind = kRamp;
                if (p_.entry == Entry::kZigZagRamp) {
                    // An even number of legs brings the tool back to the ring's start. A ring 40
                    // long with 50 needed gives legs of 20; three would do, so four are made. The
                    // 1e-9 keeps rounding from adding a leg.
                    double leg = std::min(needed, total / 2);
                    int legs = static_cast<int>(std::ceil(needed / leg - 1e-9));
                    legs += legs % 2;
                    route.push_back(start);
                    for (int k = 0; k < legs; ++k) {
                        auto part = k % 2 == 0 ? between(closed, 0, leg) : between(closed, leg, 0);
                        // The first point is skipped because it repeats the end of the leg before.
                        route.insert(route.end(), part.begin() + 1, part.end());
                    }
                } else {
                    // Down the ring's last stretch onto its start, whole laps when short.
                    kind = kProfileRamp;
                    // With 100 needed on a ring 40 long this makes 3 laps, from the start back to
                    // the start. The route may be longer than needed, which only makes the ramp
                    // flatter.
                    int laps = static_cast<int>(std::ceil(needed / total - 1e-9));
                    if (laps <= 1) {
                        route = between(closed, total - needed, total);
                    } else {
                        route.push_back(start);
                        for (int lap = 0; lap < laps; ++lap) {
                            route.insert(route.end(), closed.begin() + 1, closed.end());
                        }
                    }
                }
                double walked = 0, all = 0;
                for (size_t i = 1; i < route.size(); ++i) {
                    all += length(route[i] - route[i - 1]);
                }
                std::vector<Move> moves;
                for (size_t i = 1; i < route.size(); ++i) {
                    walked += length(route[i] - route[i - 1]);
                    // Height falls in proportion to the length walked, so the slope is even over
                    // sides of any length and the route ends at z.
                    double h = all > 0 ? zFrom - drop * walked / all : z;
                    moves.push_back({kLine, Vector3D(route[i].x, route[i].y, h), {}});
                }
                builder.approach(Vector3D(route.front().x, route.front().y, zFrom));
                builder.lineTo(kLeadIn, Vector3D(route.front().x, route.front().y, zFrom));
                builder.add(kind, moves);
                return;
            }
        }
        // The plunge, also used when there is no drop or the ring is too short to ramp along.
        builder.approach(Vector3D(start.x, start.y, zFrom));
        builder.lineTo(kLeadIn, Vector3D(start.x, start.y, z));
    }

private:
    // Whole turns on the largest circle through the start, on the region's
    // side, that the region holds (down to the smallest ramp diameter).
    bool helix(PathBuilder& builder, const Ring& ring, double zFrom, double z, double needed) const {
        Vector2D start = ring.front(), along = ring[1] - ring[0];
        double l = length(along);
        if (!(l > 0)) {
            return false;
        }
        Vector2D left(-along.y / l, along.x / l);
        // The inside lies left of a ring in climb direction and right of one that clearRegion has
        // reversed.
        Vector2D inward = p_.climb ? left : left * -1;
        double smallest = std::max(p_.rampMinDiameter / 2, 2 * p_.tolerance);
        // The radius is halved until it fits: diameters of 20 at most and 3 at least try 10, 5 and
        // 2.5. The start may lie on the region's edge, exactly one radius from the centre, so the
        // distance test gives way by the tolerance.
        for (double radius = p_.helixMaxDiameter / 2; radius >= smallest; radius /= 2) {
            Vector2D centre = start + inward * radius;
            if (!isInside(region_, centre) || distanceToRings(region_, centre) < radius - p_.tolerance) {
                continue;
            }
            // A needed length of 57 on a radius of 5 (31.4 round) takes 2 turns, written as 4 half
            // turns between the start and the point opposite. Their even number ends the helix on
            // the ring's start.
            int turns = std::max(1, static_cast<int>(std::ceil(needed / (Math::getTwoPi() * radius))));
            int type = p_.climb ? kHelixCcw : kHelixCw;
            std::vector<Move> moves;
            Vector2D opposite = centre * 2 - start;
            double zNow = zFrom, step = (zFrom - z) / (2 * turns);
            for (int k = 0; k < 2 * turns; ++k) {
                Vector2D end = k % 2 == 0 ? opposite : start;
                moves.push_back(
                    {type, Vector3D(end.x, end.y, zNow - step), Vector3D(centre.x, centre.y, zNow)});
                zNow -= step;
            }
            // Repeated subtraction of step leaves a rounding error, so the last height is set
            // outright.
            moves.back().end.z = z;
            builder.approach(Vector3D(start.x, start.y, zFrom));
            builder.lineTo(kLeadIn, Vector3D(start.x, start.y, zFrom));
            builder.add(kHelixRamp, moves);
            return true;
        }
        return false;
    }

    const ClearingParameters& p_;
    const std::vector<Ring>& region_;
    double slope_ = 0;
};

// Turns the ring to start at its point nearest `to`, on a vertex or within a side.
void startNearest(Ring& ring, const Vector2D& to, double tolerance) {
    // A point within the tolerance of a vertex uses that vertex, which avoids tiny sides.
    // Otherwise it is inserted: a square from (0,0) to (10,10) approached from (4,-3) starts at
    // (4,0). The ring must not be empty.
    size_t best = 0;
    double bestDistance = Math::getInfinity();
    Vector2D bestPoint;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        Vector2D a = ring[i], d = ring[(i + 1) % n] - a;
        double l2 = d.x * d.x + d.y * d.y;
        double t = l2 > 0 ? std::clamp(((to - a).x * d.x + (to - a).y * d.y) / l2, 0.0, 1.0) : 0;
        Vector2D q = a + d * t;
        if (length(q - to) < bestDistance) {
            bestDistance = length(q - to);
            best = i;
            bestPoint = q;
        }
    }
    size_t next = (best + 1) % ring.size();
    if (length(bestPoint - ring[next]) <= tolerance) {
        best = next;
    } else if (length(bestPoint - ring[best]) > tolerance) {
        ring.insert(ring.begin() + static_cast<std::ptrdiff_t>(best + 1), bestPoint);
        ++best;
    }
    std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(best), ring.end());
}

}  // namespace

void clearRegion(PathBuilder& builder, const ClearingParameters& p, const std::vector<Ring>& region,
                 const std::vector<Ring>& rings, double z, double zFrom) {
    if (rings.empty()) {
        return;
    }
    Entering entering(p, region);
    // Links may graze the region's edge by the tolerance: ring starts lie on it.
    std::vector<Ring> linkable = Offsetting(p.tolerance).offset(region, p.tolerance / 2);
    // Links of up to two stepovers stay down even when maxStaydown is smaller.
    double reach = std::max(p.maxStaydown, 2 * p.stepover);
    bool first = true;
    for (Ring ring : rings) {
        if (ring.size() < 2) {
            continue;
        }
        // Must come before startNearest, as reversing afterwards would move the start to another
        // vertex.
        if (!p.climb) {
            std::reverse(ring.begin(), ring.end());
        }
        Vector2D here(builder.getPosition().x, builder.getPosition().y);
        if (builder.hasStarted()) {
            startNearest(ring, here, p.tolerance);
        }
        Vector2D to = ring.front();
        // The first ring of a level is entered from above, since the tool has not yet come down to
        // z. A link that crosses no edge lies wholly inside or wholly outside, so testing its
        // middle settles which.
        bool stayDown = !first && !builder.isUp() && length(to - here) <= reach &&
                        crossesNoEdge(linkable, here, to) && isInside(linkable, (here + to) * 0.5);
        if (stayDown) {
            builder.lineTo(kTransition, Vector3D(to.x, to.y, z));
        } else {
            builder.retract();
            entering.enter(builder, ring, zFrom, z);
        }
        first = false;
        builder.add(kCutting, ringToMoves(ring, 0, z, p.tolerance));
    }
}

}  // namespace xqk::cam

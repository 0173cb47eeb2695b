/*
 * Computes the rings that clear a flat region and links them into a tool path. One layout offsets
 * inward from the edge, the other grows outward from the deepest spot; both work through the
 * region's connected parts one at a time and return rings in cutting order. clearRegion then walks
 * such a list, turning each ring to start near the tool and either staying down or retracting and
 * entering anew. Rings are expected in climb direction, since they are reversed for conventional
 * cutting.
 */
#include "standins/xqkernel/cam/AreaClearing.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "geometry/Math.h"
#include "standins/xqkernel/cam/PathBuilder.h"
#include "standins/xqkernel/cam/Regions.h"

namespace xqk::cam {

namespace {

// More rings than this for one region is taken for a stepover far too small.
constexpr size_t kMaxRings = 50000;

double length(const Vector2D& v) { return std::hypot(v.x, v.y); }

// Refuses a stepover that is not positive, or so small against the region that
// the rings would be too many to compute.
void checkStepover(const std::vector<Ring>& region, double stepover) {
    // The negated comparison also catches NaN, and the second test an infinite stepover.
    if (!(stepover > 0) || !std::isfinite(stepover)) {
        throw std::invalid_argument("The stepover must be positive.");
    }
    double lo = Math::getInfinity(), hi = -lo;
    for (const Ring& ring : region) {
        for (const Vector2D& p : ring) {
            lo = std::min({lo, p.x, p.y});
            hi = std::max({hi, p.x, p.y});
        }
    }
    // A span of 1000 with a stepover of 0.02 is 50,000 steps and passes; 0.005 makes 200,000,
    // above the limit of 100,000. An empty region leaves hi below lo and passes too.
    if (hi > lo && (hi - lo) / stepover > 2.0 * kMaxRings) {
        throw std::invalid_argument("The stepover is too small for the region.");
    }
}

void append(std::vector<Ring>& out, const std::vector<Ring>& rings) {
    out.insert(out.end(), rings.begin(), rings.end());
    // Counts the rings of all parts gathered so far, not just those being added.
    if (out.size() > kMaxRings) {
        throw std::invalid_argument("The stepover is too small for the region.");
    }
}

// Rings of one part with their depth below the part's edge.
struct Generation {
    double depth;
    std::vector<Ring> rings;
};

// Drops slivers left by the region arithmetic. The absolute area is compared, so the direction of
// a ring does not matter.
std::vector<Ring> significant(std::vector<Ring> rings, double minimumArea) {
    rings.erase(std::remove_if(rings.begin(), rings.end(),
                               [&](const Ring& r) { return std::fabs(ringArea(r)) < minimumArea; }),
                rings.end());
    return rings;
}

}  // namespace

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
            // Each depth is offset from the part itself and not from the previous ring, so
            // offsetting errors do not add up.
            std::vector<Ring> deeper = offsetting.offset(part, -(k + 1) * stepover);
            // Spots deeper than half a stepover past this ring that the next
            // ring does not come within half a stepover of get a ring of their own.
            std::vector<Ring> beyond = offsetting.offset(part, -(k + 0.5) * stepover);
            if (!beyond.empty()) {
                // In a round-ended slot 13 wide with a stepover of 4, rings lie at depths 0 and 4.
                // Depth 8 leaves nothing, but depth 6 still leaves a strip 1 wide, which nothing
                // reaches, so it gets a ring at depth 6.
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
        // The list was built in rising depth, so the sort changes the order only when cutting from
        // the inside.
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

std::vector<Ring> adaptiveRings(const std::vector<Ring>& region, double stepover, double tolerance) {
    checkStepover(region, stepover);
    Offsetting offsetting(tolerance);
    Regions regions(tolerance);
    std::vector<Ring> out;
    double tiny = tolerance * stepover;
    for (const auto& part : Regions::components(region)) {
        // The deepest spot: the largest inward offset that leaves something.
        double lo = 0, hi = 0;
        // No point of the part lies farther from its first corner than the farthest vertex does,
        // so an inward offset by that distance leaves nothing: a sure upper bound for the search.
        for (const Ring& ring : part) {
            for (const Vector2D& p : ring) {
                hi = std::max(hi, length(p - part.front().front()));
            }
        }
        // Halves the range while lo leaves something and hi leaves nothing. From 100 down to a
        // tolerance of 0.01 takes 14 rounds.
        while (hi - lo > tolerance) {
            double mid = (lo + hi) / 2;
            (offsetting.offset(part, -mid).empty() ? hi : lo) = mid;
        }
        // Backing off by the tolerance gives the core some area to grow from. Should it still be
        // empty, the part itself serves as core; the loop below then ends at once and only the
        // edge is cut.
        std::vector<Ring> core = offsetting.offset(part, -std::max(lo - tolerance, 0.0));
        if (core.empty()) {
            core = part;
        }
        double partArea = Regions::area(part);
        for (int j = 1;; ++j) {
            // Grown from the core by the whole distance each time, then clipped to the part so
            // that no ring leaves it.
            std::vector<Ring> grown = regions.intersection(part, offsetting.offset(core, j * stepover));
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

// Turns the ring to start at its point nearest `to`, on a vertex or within a side.
void startNearest(Ring& ring, const Vector2D& to, double tolerance) {
    // The ring must not be empty, as the indexes wrap around by its size; clearRegion skips rings
    // of fewer than two points.
    size_t best = 0;
    double bestDistance = Math::getInfinity();
    Vector2D bestPoint;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        Vector2D a = ring[i], d = ring[(i + 1) % n] - a;
        double l2 = d.x * d.x + d.y * d.y;
        // The projection onto the side, held to its ends: from (0, 0) to (10, 0) with `to` at (3,
        // 5), t is 0.3 and the nearest point (3, 0). A side of no length would divide by zero, so
        // its first corner is taken.
        double t = l2 > 0 ? std::clamp(((to - a).x * d.x + (to - a).y * d.y) / l2, 0.0, 1.0) : 0;
        Vector2D q = a + d * t;
        if (length(q - to) < bestDistance) {
            bestDistance = length(q - to);
            best = i;
            bestPoint = q;
        }
    }
    // A vertex within the tolerance of the nearest point is used as the start, which avoids sides
    // too short to matter. Otherwise the point is inserted after the side's first corner; the
    // shape stays the same.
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
    // One Entering serves all rings of the call and is given the region itself, not the slightly
    // grown copy used for links.
    Entering entering(
        {p.entry, p.tolerance, p.rampAngleDegrees, p.helixMaxDiameter, p.rampMinDiameter, p.climb}, region);
    // Links may graze the region's edge by the tolerance: ring starts lie on it.
    std::vector<Ring> linkable = Offsetting(p.tolerance).offset(region, p.tolerance / 2);
    // At least two stepovers, so that neighbouring rings can be linked even with a small or zero
    // staydown distance.
    double reach = std::max(p.maxStaydown, 2 * p.stepover);
    bool first = true;
    for (Ring ring : rings) {
        if (ring.size() < 2) {
            continue;
        }
        if (!p.climb) {
            std::reverse(ring.begin(), ring.end());
        }
        // Read before anything is added, since both the ring's start and the link are judged from
        // where the tool stands now.
        Vector2D here(builder.getPosition().x, builder.getPosition().y);
        if (builder.hasStarted()) {
            startNearest(ring, here, p.tolerance);
        }
        Vector2D to = ring.front();
        // A link that crosses no edge lies wholly inside or wholly outside, so testing its
        // midpoint settles which. The first ring always enters from above, as the tool may stand
        // at another level.
        bool stayDown = !first && !builder.isUp() && length(to - here) <= reach &&
                        crossesNoEdge(linkable, here, to) && isInside(linkable, (here + to) * 0.5);
        if (stayDown) {
            builder.lineTo(kTransition, Vector3D(to.x, to.y, z));
        } else {
            // The tool is raised before the entry, which then leads down from zFrom to z at the
            // ring.
            builder.retract();
            entering.enter(builder, ring, true, zFrom, z);
        }
        // Cleared only after a ring has been entered; rings skipped as too short do not count as
        // the first.
        first = false;
        builder.add(kCutting, ringToMoves(ring, 0, z, p.tolerance));
    }
}

}  // namespace xqk::cam

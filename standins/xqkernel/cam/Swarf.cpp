/*
 * Plans cuts with the side of the tool along ruled walls. swarfWalls joins triangles into strips
 * and turns each strip into paired bottom and top points, the rulings. rulingDeviation measures
 * how far the surface through them strays from the triangles, swarfPath lays the tool against one
 * ruling after another, and clearStretches keeps the parts of a path whose flank stays off other
 * triangles. The code relies on bottom and top having equal size and on a closed wall repeating
 * its first ruling as its last.
 */
#include "standins/xqkernel/cam/Swarf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"

namespace xqk::cam {

namespace {

constexpr double kDegree = M_PI / 180;

// Uses the foot of the perpendicular when it falls within all three edges, otherwise the nearest
// point on an edge. A triangle without area has no normal to project along, so its edges alone
// decide.
double distanceToTriangle(const Vector3D& p, const Triangle& t) {
    Vector3D n = (t.b - t.a).cross(t.c - t.a);
    double area = n.getLength();
    auto segment = [&](const Vector3D& a, const Vector3D& b) {
        Vector3D d = b - a;
        double l2 = d.getSquaredLength();
        double s = l2 > 0 ? std::clamp((p - a).dot(d) / l2, 0.0, 1.0) : 0;
        return (a + d * s - p).getLength();
    };
    if (area > 0) {
        n = n * (1 / area);
        Vector3D q = p - n * (p - t.a).dot(n);
        auto inside = [&](const Vector3D& u, const Vector3D& v) { return (v - u).cross(q - u).dot(n) >= 0; };
        if (inside(t.a, t.b) && inside(t.b, t.c) && inside(t.c, t.a)) {
            return (p - q).getLength();
        }
    }
    return std::min({segment(t.a, t.b), segment(t.b, t.c), segment(t.c, t.a)});
}

// A polyline by the share of its length.
std::vector<double> sharesOf(const std::vector<Vector3D>& points) {
    std::vector<double> s{0};
    for (size_t k = 1; k < points.size(); ++k) {
        s.push_back(s.back() + (points[k] - points[k - 1]).getLength());
    }
    // The total is the last element and is divided last, by itself, so the earlier ones still see
    // the full length. Lengths 0, 2, 6, 8 become 0, 0.25, 0.75, 1.
    for (double& v : s) {
        v = s.back() > 0 ? v / s.back() : 0;
    }
    return s;
}

// Needs at least two points. The clamp puts a share of 1, for which upper_bound finds nothing, on
// the last piece. With shares 0, 0.25, 1 a share of 0.5 lies on the second piece, a third of the
// way along.
Vector3D atShare(const std::vector<Vector3D>& points, const std::vector<double>& shares, double share) {
    auto it = std::upper_bound(shares.begin(), shares.end(), share);
    size_t k = static_cast<size_t>(
        std::clamp<std::ptrdiff_t>(it - shares.begin(), 1, static_cast<std::ptrdiff_t>(shares.size()) - 1));
    double span = shares[k] - shares[k - 1];
    double t = span > 0 ? std::clamp((share - shares[k - 1]) / span, 0.0, 1.0) : 0;
    return points[k - 1] + (points[k] - points[k - 1]) * t;
}

// The ruling at a share t between rulings i and i + 1 (the surface a twisted
// quad of two rulings sweeps).
std::pair<Vector3D, Vector3D> rulingAt(const SwarfWall& w, size_t i, double t) {
    return {w.bottom[i] + (w.bottom[i + 1] - w.bottom[i]) * t, w.top[i] + (w.top[i + 1] - w.top[i]) * t};
}

// The wall's normal at a ruling, (along the bottom) x (up the ruling).
Vector3D sideOf(const SwarfWall& w, size_t i, double t) {
    auto [b, top] = rulingAt(w, i, t);
    Vector3D up = (top - b).normalized();
    // Both edges are summed so that a fan, where one of them stands still at a point, still has a
    // direction. Only `up` changes with t.
    Vector3D along = (w.bottom[i + 1] - w.bottom[i]) + (w.top[i + 1] - w.top[i]);
    Vector3D n = along.cross(up);
    return n.normalized();
}

// Whether the tool's flank at a position comes nearer to the triangles than
// the radius less half the tolerance: balls round points along the axis, close
// enough together that they cover the flank within a quarter of the tolerance
// (so a position found clear keeps the whole tolerance's shrunk tool off them).
bool cutsInto(const SwarfPosition& at, const std::vector<Triangle>& triangles, double radius, double top,
              double tolerance) {
    // Between two neighbouring balls the covered radius dips to `inner` at the least, which fixes
    // the gap between their centres. A radius of 5 with a tolerance of 0.1 gives a reach of 4.95,
    // an inner radius of 4.925 and a gap of about 0.99.
    const double reach = std::max(radius - tolerance / 2, 0.0);
    const double inner = std::max(reach - tolerance / 4, 0.0);
    const double gap = std::max(2 * std::sqrt(reach * reach - inner * inner), 1e-3);
    // The flank is followed from the tip up to the height `top`. The floor of 0.1 keeps the length
    // bounded for an axis that lies almost flat, and a tip above `top` gives length 0, which
    // leaves the balls at the tip.
    const double length = std::clamp((top - at.tip.z) / std::max(at.axis.z, 0.1), 0.0, 1e4);
    const int count = std::max(1, static_cast<int>(std::min(1e5, std::ceil(length / gap))));
    const Vector3D end = at.tip + at.axis * length;
    const Vector3D low(std::min(at.tip.x, end.x) - reach, std::min(at.tip.y, end.y) - reach,
                       std::min(at.tip.z, end.z) - reach);
    const Vector3D high(std::max(at.tip.x, end.x) + reach, std::max(at.tip.y, end.y) + reach,
                        std::max(at.tip.z, end.z) + reach);
    // Comparing boxes first spares most of the work, as the distance is otherwise taken for each
    // ball along the axis.
    for (const Triangle& t : triangles) {
        if (std::max({t.a.x, t.b.x, t.c.x}) < low.x || std::min({t.a.x, t.b.x, t.c.x}) > high.x ||
            std::max({t.a.y, t.b.y, t.c.y}) < low.y || std::min({t.a.y, t.b.y, t.c.y}) > high.y ||
            std::max({t.a.z, t.b.z, t.c.z}) < low.z || std::min({t.a.z, t.b.z, t.c.z}) > high.z) {
            continue;
        }
        for (int k = 0; k <= count; ++k) {
            if (distanceToTriangle(at.tip + at.axis * (length * k / count), t) < reach) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::vector<SwarfWall> swarfWalls(const std::vector<Triangle>& mesh, double tolerance) {
    // Corners welded on a grid far below the tolerance.
    const double grid = std::max(tolerance, 1e-9) / 1000;
    std::map<std::tuple<int64_t, int64_t, int64_t>, uint32_t> ids;
    std::vector<Vector3D> points;
    auto idOf = [&](const Vector3D& p) {
        auto key =
            std::make_tuple(std::llround(p.x / grid), std::llround(p.y / grid), std::llround(p.z / grid));
        // emplace leaves an existing key alone, so the first corner met in a grid cell stands for
        // the later ones. Ids are handed out in step with `points`, which makes an id the index of
        // its point.
        auto [it, added] = ids.emplace(key, static_cast<uint32_t>(points.size()));
        if (added) {
            points.push_back(p);
        }
        return it->second;
    };
    std::vector<std::array<uint32_t, 3>> corners;
    std::vector<Triangle> kept;
    for (const Triangle& t : mesh) {
        std::array<uint32_t, 3> c{idOf(t.a), idOf(t.b), idOf(t.c)};
        // With two corners welded, the triangle would be entered twice on its one remaining edge,
        // and that edge would then seem to be shared by too many. Skipping it here also keeps
        // `corners` and `kept` parallel.
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) {
            continue;
        }
        corners.push_back(c);
        kept.push_back(t);
    }
    // Edges and the triangles on them.
    std::map<std::pair<uint32_t, uint32_t>, std::vector<size_t>> edges;
    for (size_t k = 0; k < corners.size(); ++k) {
        for (int e = 0; e < 3; ++e) {
            uint32_t a = corners[k][e], b = corners[k][(e + 1) % 3];
            // The smaller id goes first, so two neighbours that run along the edge in opposite
            // directions find the same entry.
            edges[{std::min(a, b), std::max(a, b)}].push_back(k);
        }
    }
    // Strips: triangles joined across shared edges.
    std::vector<int> strip(corners.size(), -1);
    int strips = 0;
    for (size_t start = 0; start < corners.size(); ++start) {
        if (strip[start] >= 0) {
            continue;
        }
        // A flood fill with its own stack, so that long strips do not deepen the call stack.
        // Triangles are marked when pushed, which keeps one from being pushed twice.
        std::vector<size_t> stack{start};
        strip[start] = strips;
        while (!stack.empty()) {
            size_t k = stack.back();
            stack.pop_back();
            for (int e = 0; e < 3; ++e) {
                uint32_t a = corners[k][e], b = corners[k][(e + 1) % 3];
                for (size_t m : edges[{std::min(a, b), std::max(a, b)}]) {
                    if (strip[m] < 0) {
                        strip[m] = strips;
                        stack.push_back(m);
                    }
                }
            }
        }
        ++strips;
    }

    std::vector<SwarfWall> walls;
    for (int s = 0; s < strips; ++s) {
        SwarfWall wall;
        std::map<uint32_t, std::vector<uint32_t>> border;
        double low = HUGE_VAL, high = -HUGE_VAL;
        for (size_t k = 0; k < corners.size(); ++k) {
            if (strip[k] != s) {
                continue;
            }
            wall.triangles.push_back(kept[k]);
            for (int e = 0; e < 3; ++e) {
                uint32_t a = corners[k][e], b = corners[k][(e + 1) % 3];
                low = std::min(low, points[a].z);
                high = std::max(high, points[a].z);
                const auto& on = edges[{std::min(a, b), std::max(a, b)}];
                if (on.size() > 2) {
                    throw std::invalid_argument(
                        "The swarf wall has an edge shared by more than two triangles");
                }
                // An edge with a single triangle is on the border. It is noted from both ends,
                // because neighbouring triangles need not be wound alike.
                if (on.size() == 1) {
                    border[a].push_back(b);
                    border[b].push_back(a);
                }
            }
        }
        // The border as loops: one for an open strip, a bottom and a top one
        // for a closed ring.
        if (border.empty()) {
            throw std::invalid_argument("The swarf wall is closed: it has no bottom and top edge");
        }
        // Two neighbours at each border corner make the walk below unambiguous. Two loops touching
        // at a corner would give it four and are refused.
        for (const auto& [v, next] : border) {
            if (next.size() != 2) {
                throw std::invalid_argument(
                    "The swarf wall's border is neither one loop nor a bottom and a top loop");
            }
        }
        std::vector<std::vector<uint32_t>> loops;
        std::set<uint32_t> walked;
        for (const auto& [start, next] : border) {
            if (walked.count(start) != 0) {
                continue;
            }
            std::vector<uint32_t> loop{start};
            uint32_t previous = start;
            uint32_t at = next.front();
            // Each step goes to the neighbour it did not come from, until the walk is back at its
            // start. The size check bounds it.
            while (at != start && loop.size() <= border.size()) {
                loop.push_back(at);
                const auto& around = border[at];
                uint32_t to = around[0] == previous ? around[1] : around[0];
                previous = at;
                at = to;
            }
            walked.insert(loop.begin(), loop.end());
            loops.push_back(std::move(loop));
        }
        if (loops.size() > 2) {
            throw std::invalid_argument(
                "The swarf wall's border is neither one loop nor a bottom and a top loop");
        }
        const double middle = (low + high) / 2;
        std::vector<Vector3D> bottom, top;
        if (loops.size() == 1) {
            // Split at mid-height: one run below, one above.
            const std::vector<uint32_t>& loop = loops.front();
            const size_t n = loop.size();
            // A corner exactly at mid-height counts as top. Indices may run past the end of the
            // loop and wrap round.
            auto below = [&](size_t k) { return points[loop[k % n]].z < middle; };
            size_t first = n;
            for (size_t k = 0; k < n; ++k) {
                // `first` is where the loop passes from above to below; adding n - 1 looks one
                // corner back without going under zero. A second such place means the wall dips
                // twice and cannot be split into one bottom and one top.
                if (below(k) && !below(k + n - 1)) {
                    if (first != n) {
                        throw std::invalid_argument("The swarf wall has more than one bottom edge");
                    }
                    first = k;
                }
            }
            if (first == n) {
                throw std::invalid_argument("The swarf wall has no bottom and top edge");
            }
            // For corner heights 20, 0, 0, 20 the middle is 10 and `first` is 1: the bottom takes
            // corners 1 and 2, the top takes 3 and 0. The loop runs back along the top, so
            // reversing gives 0 and 3, each above its partner. Both loops end because `first` has
            // a corner below and one above next to it.
            size_t k = first;
            for (; below(k); ++k) {
                bottom.push_back(points[loop[k % n]]);
            }
            for (; !below(k); ++k) {
                top.push_back(points[loop[k % n]]);
            }
            std::reverse(top.begin(), top.end());
        } else {
            auto allBelow = [&](const std::vector<uint32_t>& loop) {
                return std::all_of(loop.begin(), loop.end(),
                                   [&](uint32_t v) { return points[v].z < middle; });
            };
            auto allAbove = [&](const std::vector<uint32_t>& loop) {
                return std::none_of(loop.begin(), loop.end(),
                                    [&](uint32_t v) { return points[v].z < middle; });
            };
            // Which loop was walked first depends on the corner ids, so the lower one is moved to
            // the front.
            if (allAbove(loops[0]) && allBelow(loops[1])) {
                std::swap(loops[0], loops[1]);
            }
            if (!allBelow(loops[0]) || !allAbove(loops[1])) {
                throw std::invalid_argument("The swarf wall has no bottom and top edge");
            }
            for (uint32_t v : loops[0]) {
                bottom.push_back(points[v]);
            }
            for (uint32_t v : loops[1]) {
                top.push_back(points[v]);
            }
            // The top loop from the point nearest the bottom's first, the same way round.
            size_t nearest = 0;
            for (size_t k = 1; k < top.size(); ++k) {
                if ((top[k] - bottom[0]).getLength() < (top[nearest] - bottom[0]).getLength()) {
                    nearest = k;
                }
            }
            std::rotate(top.begin(), top.begin() + static_cast<std::ptrdiff_t>(nearest), top.end());
            const Vector3D along = bottom[1] - bottom[0];
            // The top neighbour that goes further in the direction of the bottom's first edge has
            // to come second. Reversing from the second point on leaves the start matched to
            // bottom[0].
            if (along.dot(top.back() - top[0]) > along.dot(top[1] - top[0])) {
                std::reverse(top.begin() + 1, top.end());
            }
            // The first point is repeated, so the stretch that closes the ring is an ordinary
            // segment for the loops over rulings.
            bottom.push_back(bottom.front());
            top.push_back(top.front());
            wall.closed = true;
        }
        if (bottom.size() < 2 || top.size() < 2) {
            throw std::invalid_argument("The swarf wall's bottom or top edge has a single point");
        }
        // Equal counts are paired corner by corner in order, without comparing lengths.
        if (bottom.size() == top.size()) {
            wall.bottom = bottom;
            wall.top = top;
        } else {
            // Rulings at equal shares of both edges' lengths, at every corner of either.
            std::vector<double> sb = sharesOf(bottom), st = sharesOf(top);
            // Bottom shares 0, 0.5, 1 and top shares 0, 0.3, 1 give rulings at 0, 0.3, 0.5 and 1,
            // so neither edge loses a corner. Shares closer than 1e-12 are merged, which avoids
            // stretches of no width.
            std::vector<double> all = sb;
            all.insert(all.end(), st.begin(), st.end());
            std::sort(all.begin(), all.end());
            all.erase(std::unique(all.begin(), all.end(), [](double a, double b) { return b - a < 1e-12; }),
                      all.end());
            for (double share : all) {
                wall.bottom.push_back(atShare(bottom, sb, share));
                wall.top.push_back(atShare(top, st, share));
            }
        }
        // Which way the triangles turn against the wall's own side: each
        // triangle, by its area, against the stretch between rulings nearest it.
        double agreement = 0;
        for (const Triangle& t : wall.triangles) {
            Vector3D normal = (t.b - t.a).cross(t.c - t.a);
            if (normal.getLength() <= 0) {
                continue;
            }
            Vector3D centre = (t.a + t.b + t.c) * (1.0 / 3);
            size_t nearest = 0;
            double best = HUGE_VAL;
            for (size_t i = 0; i + 1 < wall.bottom.size(); ++i) {
                Vector3D middle =
                    (wall.bottom[i] + wall.bottom[i + 1] + wall.top[i] + wall.top[i + 1]) * 0.25;
                double distance = (middle - centre).getLength();
                if (distance < best) {
                    best = distance;
                    nearest = i;
                }
            }
            // The cross product's length is twice the triangle's area, so slivers with unsteady
            // normals hardly count.
            agreement += normal.dot(sideOf(wall, nearest, 0.5));
        }
        // swarfPath multiplies the rulings' normal by this to get the side the mesh faces.
        wall.winding = agreement >= 0 ? 1 : -1;
        walls.push_back(std::move(wall));
    }
    return walls;
}

// The largest distance from sampled points of the ruled surface to the nearest triangle, measured
// in that direction only. Each stretch is sampled at four rulings and five heights; t stops at
// 0.75 because the next stretch begins with the ruling at 1.
double rulingDeviation(const SwarfWall& wall) {
    double worst = 0;
    for (size_t i = 0; i + 1 < wall.bottom.size(); ++i) {
        for (double t : {0.0, 0.25, 0.5, 0.75}) {
            auto [b, top] = rulingAt(wall, i, t);
            for (double s : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                Vector3D p = b + (top - b) * s;
                double nearest = HUGE_VAL;
                for (const Triangle& tri : wall.triangles) {
                    nearest = std::min(nearest, distanceToTriangle(p, tri));
                }
                worst = std::max(worst, nearest);
            }
        }
    }
    return worst;
}

// Finds the joins at the turns first, since they decide how much of each segment is usable, then
// walks the segments in order and finally reverses the path if the cutting direction asks for it.
// Ruling j is reached either as the end of segment j - 1 or as the start of segment j. A null
// `floor` leaves the tips where the wall puts them.
std::vector<SwarfPosition> swarfPath(const SwarfWall& w, const SwarfParameters& p, const DropCutter* floor) {
    std::vector<SwarfPosition> out;
    const size_t rulings = w.bottom.size();
    if (rulings < 2) {
        return out;
    }
    const size_t segments = rulings - 1;
    // The ruling at a share t of segment i, from its lower end up.
    struct Ruling {
        Vector3D base;
        Vector3D up;
    };
    auto ruling = [&](size_t i, double t) {
        auto [b, top] = rulingAt(w, i, t);
        Vector3D up = (top - b).normalized();
        // A ruling that points down is taken from its other end, so the tool axis never points
        // below the horizontal.
        return up.z < 0 ? Ruling{top, up * -1} : Ruling{b, up};
    };
    // The unit direction across the ruling towards the tool.
    auto sideAt = [&](size_t i, double t, const Vector3D& up) {
        // Winding turns the ruling's normal to the side the triangles face. Each false flag flips
        // it once, so two of them cancel.
        Vector3D facing = sideOf(w, i, t) * static_cast<double>(w.winding);
        if (!p.leftNormals) {
            facing = facing * -1;
        }
        Vector3D side = p.normalSide ? facing : facing * -1;
        // Removing the part along `up` keeps the offset square to the axis, so that a radius times
        // it is the true distance from axis to ruling.
        return (side - up * side.dot(up)).normalized();
    };
    // The tool on a ruling with its axis `offset` from it, lifted along
    // the axis off the floor.
    auto place = [&](const Ruling& r, const Vector3D& offset) {
        SwarfPosition at{r.base + offset + r.up * p.axialOffset, r.up};
        // Lifting along a tilted axis also shifts the tip sideways, where the floor can have
        // another height, so the check is repeated up to three times. A tip 1 too low with up.z at
        // 0.8 moves 1.25 along the axis, which raises it by 1.
        if (floor) {
            // The end's lowest point: the ball's bottom, or the rim of the flat end.
            for (int round = 0; round < 3; ++round) {
                const Vector3D& up = at.axis;
                // Straight down, flattened into the plane of the tool's end: it points to the
                // lowest spot of the rim. For an upright axis it vanishes and the tip itself is
                // taken.
                Vector3D down = Vector3D(0, 0, -1) - up * Vector3D(0, 0, -1).dot(up);
                Vector3D lowest =
                    p.ball ? at.tip + up * p.radius + Vector3D(0, 0, -p.radius)
                           : at.tip + (down.getLength() > 1e-9 ? down.normalized() * p.radius : Vector3D());
                double z = floor->getTipZ(lowest.x, lowest.y);
                // An axis lying flat cannot gain height by sliding along itself, and the division
                // by up.z would blow up.
                if (z == kNoContact || lowest.z >= z - p.tolerance / 8 || up.z <= 1e-6) {
                    break;
                }
                at.tip = at.tip + up * ((z - lowest.z) / up.z);
            }
        }
        return at;
    };
    auto position = [&](size_t i, double t) {
        Ruling r = ruling(i, t);
        return place(r, sideAt(i, t, r.up) * p.radius);
    };
    // The unit direction along segment i across its rulings, and how far its
    // tool moves along it.
    auto along = [&](size_t i, const Vector3D& up) {
        Vector3D d = ruling(i, 1).base - ruling(i, 0).base;
        // Only movement square to the ruling counts; sliding along it brings the tool no further
        // along the wall.
        d = d - up * d.dot(up);
        double length = d.getLength();
        return std::pair{length > 1e-12 ? d * (1 / length) : Vector3D(), length};
    };

    // Where the wall turns between two segments: the tool's offsets from the
    // ruling between them, and how far each segment is cut short.
    std::vector<double> from(segments, 0.0), to(segments, 1.0);
    std::vector<std::vector<Vector3D>> turns(rulings);
    // The rulings inside the wall, and a closed ring's first (also its last).
    for (size_t j = w.closed ? 0 : 1; j < segments && segments > 1; ++j) {
        // In a closed ring the segment before the first ruling is the last one.
        const size_t before = j == 0 ? segments - 1 : j - 1;
        const size_t after = j;
        const Ruling r = ruling(after, 0);
        const Vector3D a = sideAt(before, 1, r.up), b = sideAt(after, 0, r.up);
        const auto [alongBefore, lengthBefore] = along(before, r.up);
        const auto [alongAfter, lengthAfter] = along(after, r.up);
        const double cosine = std::clamp(a.dot(b), -1.0, 1.0);
        // The wall runs straight on here: `turns` stays empty and both segments keep their full
        // length at this ruling.
        if (cosine > 1 - 1e-12) {
            continue;
        }
        // The sum is positive when the offsets lean over the neighbouring segments, which makes an
        // inside corner. Going along +x and then +y with the tool on the left, a is (0, 1) and b
        // is (-1, 0), which gives 1 + 1 = 2.
        if (a.dot(alongAfter) - b.dot(alongBefore) > 0) {
            // Towards the tool: where the tool touches both sides.
            Vector3D miter = (a + b) * (1 / std::max(1 + cosine, 1e-6));
            // In that corner the miter is (-1, 1), a radius away from both walls. With radius 5
            // and segments of length 20, the first then ends at share 0.75 and the second starts
            // at 0.25, so the tool does not run into the other wall.
            turns[j].push_back(miter * p.radius);
            if (lengthBefore > 0) {
                to[before] = std::min(to[before], 1 + (miter - a).dot(alongBefore) * p.radius / lengthBefore);
            }
            if (lengthAfter > 0) {
                from[after] = std::max(from[after], (miter - b).dot(alongAfter) * p.radius / lengthAfter);
            }
        } else {
            // Away from the tool: round the ruling within the tolerance.
            const double turn = std::acos(cosine);
            // The chord between two positions on the arc may leave it by half the tolerance.
            // Radius 5 and tolerance 0.01 allow about 0.0894 radians a step, so a right angle
            // takes 18 steps and 19 offsets.
            const double step =
                std::max(1e-3, 2 * std::acos(std::clamp(1 - p.tolerance / (2 * p.radius), -1.0, 1.0)));
            const int steps = std::max(1, static_cast<int>(std::min(1e5, std::ceil(turn / step))));
            // The part of b square to a; with it the cosine and sine below run from a exactly to
            // b. When the wall doubles back, b is -a and nothing is left, so a direction square to
            // the ruling is used.
            Vector3D across = b - a * cosine;
            across = across.getLength() > 1e-12 ? across.normalized() : r.up.cross(a);
            for (int k = 0; k <= steps; ++k) {
                double angle = turn * k / steps;
                turns[j].push_back((a * std::cos(angle) + across * std::sin(angle)) * p.radius);
            }
        }
    }

    auto add = [&](const SwarfPosition& at) {
        // Both tip and axis are compared, because a move that only tilts the tool has to stay in
        // the path.
        if (out.empty() || (out.back().tip - at.tip).getLength() > 1e-9 ||
            (out.back().axis - at.axis).getLength() > 1e-9) {
            out.push_back(at);
        }
    };
    auto addTurn = [&](size_t j) {
        const Ruling r = ruling(j, 0);
        for (const Vector3D& offset : turns[j]) {
            add(place(r, offset));
        }
    };
    // The turn at a ruling comes before the segment that starts there. The one at ruling 0 is left
    // until the end, where it closes a ring.
    for (size_t i = 0; i < segments; ++i) {
        if (i > 0) {
            addTurn(i);
        }
        if (from[i] >= to[i]) {
            // The turns on both sides leave no room along this segment.
            continue;
        }
        SwarfPosition a = position(i, from[i]), b = position(i, to[i]);
        int steps = 1;
        // The stricter limit decides: 7.5 of travel with a maximum of 2 needs 4 steps, and so does
        // a 10 degree tilt with a maximum of 3 degrees. A limit of zero or less is not applied.
        if (p.maxSegment > 0) {
            steps = std::max(steps, static_cast<int>(std::ceil((b.tip - a.tip).getLength() / p.maxSegment)));
        }
        if (p.maxAxisChange > 0) {
            double turn = std::acos(std::clamp(a.axis.dot(b.axis), -1.0, 1.0));
            steps = std::max(steps, static_cast<int>(std::ceil(turn / (p.maxAxisChange * kDegree))));
        }
        steps = std::min(steps, 100000);
        for (int k = 0; k <= steps; ++k) {
            add(position(i, from[i] + (to[i] - from[i]) * k / steps));
        }
    }
    if (w.closed) {
        // Round the first ruling back to the start.
        addTurn(0);
        // Repeats the first position, so the closed path ends where it began.
        if (from[0] < to[0]) {
            add(position(0, from[0]));
        }
    }
    if (out.size() < 2) {
        return out;
    }
    // Climb: the wall on the tool's right going along (judged on the longest segment).
    size_t longest = 0;
    for (size_t i = 1; i < segments; ++i) {
        if (along(i, ruling(i, 0.5).up).second > along(longest, ruling(longest, 0.5).up).second) {
            longest = i;
        }
    }
    const Ruling middle = ruling(longest, 0.5);
    const Vector3D ahead = along(longest, middle.up).first;
    // ahead x up points to the right: for ahead +x and up +z it is -y. The side vector leads to
    // the tool, so its negative leads to the wall. Only the order of the positions changes when
    // the result does not match `climb`.
    const bool wallOnRight = ahead.cross(middle.up).dot(sideAt(longest, 0.5, middle.up) * -1) > 0;
    if (wallOnRight != p.climb) {
        std::reverse(out.begin(), out.end());
    }
    return out;
}

// Splits the path at blocked positions and sets each cut as near to the obstacle as the search
// below allows. A stretch needs two positions to be a move, so shorter ones are dropped.
std::vector<std::vector<SwarfPosition>> clearStretches(const std::vector<SwarfPosition>& path,
                                                       const std::vector<Triangle>& others, double radius,
                                                       double top, double tolerance) {
    std::vector<std::vector<SwarfPosition>> stretches;
    if (others.empty()) {
        if (path.size() >= 2) {
            stretches.push_back(path);
        }
        return stretches;
    }
    auto cuts = [&](const SwarfPosition& at) { return cutsInto(at, others, radius, top, tolerance); };
    // The last position clear of the others on the move from a clear one to one that is not.
    auto lastClear = [&](const SwarfPosition& clear, const SwarfPosition& blocked) {
        // Halves the move and keeps only positions that were tested clear, so the answer is never
        // an untested midpoint. Tips 1 apart with a tolerance of 0.16 take 7 halvings to come
        // within 0.01. When only the axis differs the loop does not run and the clear end is
        // returned.
        SwarfPosition good = clear;
        double in = 0, out = 1;
        for (int round = 0; round < 40 && (blocked.tip - clear.tip).getLength() * (out - in) > tolerance / 16;
             ++round) {
            const double u = (in + out) / 2;
            SwarfPosition at{clear.tip + (blocked.tip - clear.tip) * u,
                             (clear.axis + (blocked.axis - clear.axis) * u).normalized()};
            if (cuts(at)) {
                out = u;
            } else {
                in = u;
                good = at;
            }
        }
        return good;
    };
    // The moves looked at in steps of a quarter of the radius, so that a
    // clear stretch between two blocked positions is found; only the path's
    // own positions and the stretches' ends are kept.
    const double step = std::max(radius / 4, 1e-3);
    // The flag marks the path's own positions. With radius 6 the step is 1.5, so a move of 6 gets
    // three positions in between, used for testing only.
    std::vector<std::pair<SwarfPosition, bool>> steps;
    for (size_t k = 0; k < path.size(); ++k) {
        if (k > 0) {
            const SwarfPosition& a = path[k - 1];
            const SwarfPosition& b = path[k];
            const int count = static_cast<int>(std::min(1e5, std::ceil((b.tip - a.tip).getLength() / step)));
            for (int j = 1; j < count; ++j) {
                const double u = static_cast<double>(j) / count;
                steps.push_back(
                    {{a.tip + (b.tip - a.tip) * u, (a.axis + (b.axis - a.axis) * u).normalized()}, false});
            }
        }
        steps.push_back({path[k], true});
    }
    std::vector<SwarfPosition> stretch;
    bool wasClear = false;
    for (size_t k = 0; k < steps.size(); ++k) {
        const auto& [at, own] = steps[k];
        const bool clear = !cuts(at);
        // Coming out of an obstacle: the search starts from the clear side and goes back towards
        // the blocked one. At the first position there is nothing to search back to.
        if (clear && !wasClear && k > 0) {
            stretch.push_back(lastClear(at, steps[k - 1].first));
        }
        if (!clear && wasClear) {
            // Going into an obstacle: the stretch is ended at the last clear spot before it is
            // stored.
            stretch.push_back(lastClear(steps[k - 1].first, at));
            if (stretch.size() >= 2) {
                stretches.push_back(std::move(stretch));
            }
            // Needed for a stretch too short to keep, and it puts a moved-from vector back into a
            // known empty state.
            stretch.clear();
        }
        if (clear && own && (stretch.empty() || (stretch.back().tip - at.tip).getLength() > 1e-9)) {
            stretch.push_back(at);
        }
        wasClear = clear;
    }
    // A path that ends clear leaves its last stretch open, so it is stored here.
    if (stretch.size() >= 2) {
        stretches.push_back(std::move(stretch));
    }
    return stretches;
}

}  // namespace xqk::cam

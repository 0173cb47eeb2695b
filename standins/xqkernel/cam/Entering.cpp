#include "standins/xqkernel/cam/Entering.h"

#include <algorithm>
#include <cmath>

#include "geometry/Math.h"
#include "standins/xqkernel/cam/PathBuilder.h"

namespace xqk::cam {

namespace {

double length(const Vector2D& v) { return std::hypot(v.x, v.y); }

double pathLength(const std::vector<Vector2D>& path) {
    double sum = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        sum += length(path[i] - path[i - 1]);
    }
    return sum;
}

// Points of `path` from distance s0 to s1 along it (s0 > s1 walks backwards).
std::vector<Vector2D> stretch(const std::vector<Vector2D>& path, double s0, double s1) {
    std::vector<double> at(path.size(), 0);
    for (size_t i = 1; i < path.size(); ++i) {
        at[i] = at[i - 1] + length(path[i] - path[i - 1]);
    }
    auto pointAt = [&](double s) {
        size_t i = static_cast<size_t>(std::upper_bound(at.begin(), at.end(), s) - at.begin());
        i = std::clamp<size_t>(i, 1, path.size() - 1);
        double span = at[i] - at[i - 1];
        double t = span > 0 ? std::clamp((s - at[i - 1]) / span, 0.0, 1.0) : 0.0;
        return path[i - 1] + (path[i] - path[i - 1]) * t;
    };
    std::vector<Vector2D> out{pointAt(s0)};
    if (s0 < s1) {
        for (size_t i = 0; i < path.size(); ++i) {
            if (at[i] > s0 && at[i] < s1) {
                out.push_back(path[i]);
            }
        }
    } else {
        for (size_t i = path.size(); i-- > 0;) {
            if (at[i] < s0 && at[i] > s1) {
                out.push_back(path[i]);
            }
        }
    }
    out.push_back(pointAt(s1));
    return out;
}

// Lines along 2D points descending linearly from zFrom to zTo over their length.
std::vector<Move> descend(const std::vector<Vector2D>& points, double zFrom, double zTo) {
    std::vector<Move> moves;
    double total = pathLength(points), walked = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        walked += length(points[i] - points[i - 1]);
        double z = total > 0 ? zFrom + (zTo - zFrom) * walked / total : zTo;
        moves.push_back({kLine, Vector3D(points[i].x, points[i].y, z), {}});
    }
    return moves;
}

}  // namespace

Entering::Entering(const EntryParameters& p, const std::vector<Ring>& allowed) : p_(p), allowed_(allowed) {
    double angle = p.rampAngleDegrees / Math::DEGREES_PER_RADIAN;
    slope_ = p.entry != Entry::kPlunge && angle > 0 && angle < Math::getHalfPi() ? std::tan(angle) : 0;
}

void Entering::enter(PathBuilder& builder, const std::vector<Vector2D>& path, bool closed, double zFrom,
                     double z) const {
    const Vector2D& start = path.front();
    double drop = zFrom - z;
    if (slope_ <= 0 || drop <= 0 || path.size() < 2) {
        plunge(builder, start, zFrom, z);
        return;
    }
    double needed = drop / slope_;
    if (closed && p_.entry == Entry::kHelix && helix(builder, path, zFrom, z, needed)) {
        return;
    }
    std::vector<Vector2D> ring = path;
    if (closed) {
        ring.push_back(start);
    }
    double total = pathLength(ring);
    if (total <= p_.tolerance) {
        plunge(builder, start, zFrom, z);
        return;
    }
    std::vector<Vector2D> route;
    int kind = kRamp;
    if (closed && p_.entry != Entry::kZigZagRamp) {
        // Along the ring up to its start: the last stretch, or whole laps.
        kind = kProfileRamp;
        if (needed <= total) {
            route = stretch(ring, total - needed, total);
        } else {
            route.push_back(start);
            int laps = static_cast<int>(std::ceil(needed / total));
            for (int lap = 0; lap < laps; ++lap) {
                route.insert(route.end(), ring.begin() + 1, ring.end());
            }
        }
    } else {
        // Forth and back along the path's beginning, an even number of legs.
        double leg = std::min(needed, closed ? total / 2 : total);
        int legs = static_cast<int>(std::ceil(needed / leg - 1e-9));
        legs += legs % 2;
        route.push_back(start);
        for (int k = 0; k < legs; ++k) {
            auto part = k % 2 == 0 ? stretch(ring, 0, leg) : stretch(ring, leg, 0);
            route.insert(route.end(), part.begin() + 1, part.end());
        }
    }
    builder.approach(Vector3D(route.front().x, route.front().y, zFrom));
    builder.lineTo(kLeadIn, Vector3D(route.front().x, route.front().y, zFrom));
    builder.add(kind, descend(route, zFrom, z));
}

void Entering::plunge(PathBuilder& builder, const Vector2D& at, double zFrom, double z) const {
    builder.approach(Vector3D(at.x, at.y, zFrom));
    builder.lineTo(kLeadIn, Vector3D(at.x, at.y, z));
}

// Whole turns on the largest circle through the start, on the region's
// side of the path, that stays among the allowed tool positions (halving
// the diameter down to the smallest one). Where the path turns at its start
// (a corner of the ring) no such circle fits: the circle then sits in the
// corner, touching both of its sides, and the tool goes straight from the
// helix's end to the start.
bool Entering::helix(PathBuilder& builder, const std::vector<Vector2D>& path, double zFrom, double z,
                     double needed) const {
    Vector2D start = path.front();
    auto inwardOf = [&](const Vector2D& along) {
        double l = length(along);
        Vector2D left(-along.y / l, along.x / l);
        return p_.climb ? left : -left;
    };
    Vector2D along = path[1] - path[0];
    if (!(length(along) > 0)) {
        return false;
    }
    const Vector2D inward = inwardOf(along);
    // The corner's bisector into the region, and how far along it a circle
    // of radius 1 touching both sides has its centre (none at a reflex turn).
    Vector2D bisector = inward;
    double perRadius = 0;
    Vector2D before = path[0] - path.back();
    if (length(before) > 0) {
        Vector2D sum = inwardOf(before) + inward;
        double l = length(sum);
        double cosine = l > 0 ? (sum / l).dot(inward) : 0;
        if (cosine > 0.1) {
            bisector = sum / l;
            perRadius = 1 / cosine;
        }
    }
    auto fits = [&](const Vector2D& centre, double radius) {
        return isInside(allowed_, centre) && distanceToRings(allowed_, centre) >= radius - p_.tolerance;
    };
    double radius = p_.helixMaxDiameter / 2;
    double smallest = std::min(radius, std::max(p_.helixMinDiameter / 2, 2 * p_.tolerance));
    for (; radius > 2 * p_.tolerance && radius >= smallest; radius /= 2) {
        Vector2D centre = start + inward * radius;
        Vector2D entry = start;
        if (!fits(centre, radius)) {
            centre = start + bisector * (radius * perRadius);
            entry = centre - bisector * radius;
            if (!(perRadius > 0) || !fits(centre, radius)) {
                continue;
            }
        }
        int turns = std::max(1, static_cast<int>(std::ceil(needed / (Math::getTwoPi() * radius))));
        int type = p_.climb ? kHelixCcw : kHelixCw;
        std::vector<Move> moves;
        Vector2D opposite = centre * 2 - entry;
        double zNow = zFrom, step = (zFrom - z) / (2 * turns);
        for (int k = 0; k < 2 * turns; ++k) {
            Vector2D end = k % 2 == 0 ? opposite : entry;
            moves.push_back({type, Vector3D(end.x, end.y, zNow - step), Vector3D(centre.x, centre.y, zNow)});
            zNow -= step;
        }
        moves.back().end.z = z;
        if (length(entry - start) > 0) {
            moves.push_back({kLine, Vector3D(start.x, start.y, z), {}});
        }
        builder.approach(Vector3D(entry.x, entry.y, zFrom));
        builder.lineTo(kLeadIn, Vector3D(entry.x, entry.y, zFrom));
        builder.add(kHelixRamp, moves);
        return true;
    }
    return false;
}

}  // namespace xqk::cam

#include "standins/xqkernel/cam/Facing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace xqk::cam {

namespace {

constexpr double kMaxPasses = 1e6;

// Where the line v = const crosses the ring edges, in u.
std::vector<double> crossings(const std::vector<Ring>& rings, double v, double c, double s) {
    std::vector<double> us;
    for (const Ring& ring : rings) {
        for (size_t i = 0, n = ring.size(), j = n - 1; i < n; j = i++) {
            double ua = ring[i].x * c + ring[i].y * s, va = -ring[i].x * s + ring[i].y * c;
            double ub = ring[j].x * c + ring[j].y * s, vb = -ring[j].x * s + ring[j].y * c;
            if ((va > v) != (vb > v)) {
                us.push_back(ua + (ub - ua) * (v - va) / (vb - va));
            }
        }
    }
    std::sort(us.begin(), us.end());
    return us;
}

}  // namespace

std::vector<std::vector<Vector3D>> facingCuts(const std::vector<Ring>& region, const FacingParameters& p,
                                              double z) {
    if (!(p.toolRadius > 0)) {
        throw std::invalid_argument("The cutter radius must be greater than 0.");
    }
    if (!(p.stepover > 0)) {
        throw std::invalid_argument("The stepover must be greater than 0.");
    }
    if (p.stepover > 2 * p.toolRadius) {
        throw std::invalid_argument("The stepover must not exceed the cutter's diameter.");
    }
    // Every point of the region lies within half a stepover of a pass; the
    // passes are taken over the region grown by that much.
    Offsetting offsetting(p.tolerance);
    std::vector<Ring> grown = offsetting.offset(region, p.stepover / 2);
    double angle = p.angleDegrees * std::numbers::pi / 180;
    double c = std::cos(angle), s = std::sin(angle);
    double vMin = HUGE_VAL, vMax = -HUGE_VAL;
    for (const Ring& ring : region) {
        for (const Vector2D& q : ring) {
            double v = -q.x * s + q.y * c;
            vMin = std::min(vMin, v);
            vMax = std::max(vMax, v);
        }
    }
    std::vector<std::vector<Vector3D>> cuts;
    if (vMin > vMax) {
        return cuts;
    }
    // The first and last passes put the tool's edge the overlap past the region's sides.
    double first = vMin - p.overlapAcross + p.toolRadius, last = vMax + p.overlapAcross - p.toolRadius;
    std::vector<double> vs;
    if (p.pattern == FacingPattern::kOnePath || last <= first) {
        vs.push_back((vMin + vMax) / 2);
    } else {
        double count = std::ceil((last - first) / p.stepover - 1e-9);
        if (count > kMaxPasses) {
            throw std::invalid_argument("The stepover is too small for the region.");
        }
        for (int k = 0; k <= static_cast<int>(count); ++k) {
            vs.push_back(first + (last - first) * k / std::max(count, 1.0));
        }
    }
    // Stepping across towards +v, climb milling runs the passes towards -u.
    bool forward = !p.climb;
    double reach = p.toolRadius + p.overlapAlong;
    auto world = [&](double u, double v) { return Vector3D(u * c - v * s, u * s + v * c, z); };
    std::vector<Vector3D> zigzag;
    for (double v : vs) {
        // The passes span the region along the line, past its ends by the overlap.
        std::vector<double> us = crossings(grown, v, c, s);
        if (us.size() < 2) {
            us = crossings(region, (vMin + vMax) / 2, c, s);
            if (us.size() < 2) {
                continue;
            }
        }
        double u0 = us.front() - reach, u1 = us.back() + reach;
        Vector3D a = world(forward ? u0 : u1, v), b = world(forward ? u1 : u0, v);
        if (p.pattern == FacingPattern::kZigZag) {
            zigzag.push_back(a);
            zigzag.push_back(b);
            forward = !forward;
        } else {
            cuts.push_back({a, b});
        }
    }
    if (!zigzag.empty()) {
        cuts.push_back(std::move(zigzag));
    }
    return cuts;
}

}  // namespace xqk::cam

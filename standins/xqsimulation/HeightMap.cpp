#include "standins/xqsimulation/HeightMap.h"

#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "geometry/DoubleLanes.h"
#include "geometry/Math.h"
#include "standins/xqsimulation/CutterProfile.h"

namespace xqs {

using namespace Math;

namespace {

// Comparisons give masks kept as doubles, a lane of all ones where true, so
// that they stay in the doubles' own registers.
DoubleLanes splat(double v) { return DoubleLanes{v, v}; }

DoubleLanes below(DoubleLanes a, DoubleLanes b) {
#if defined(__SSE2__)
    return _mm_cmplt_pd(a, b);
#else
    return std::bit_cast<DoubleLanes>(a < b);
#endif
}

DoubleLanes atMost(DoubleLanes a, DoubleLanes b) {
#if defined(__SSE2__)
    return _mm_cmple_pd(a, b);
#else
    return std::bit_cast<DoubleLanes>(a <= b);
#endif
}

DoubleLanes both(DoubleLanes where, DoubleLanes also) {
#if defined(__SSE2__)
    return _mm_and_pd(where, also);
#else
    return std::bit_cast<DoubleLanes>(std::bit_cast<LaneMask>(where) & std::bit_cast<LaneMask>(also));
#endif
}

DoubleLanes pick(DoubleLanes where, DoubleLanes yes, DoubleLanes no) {
#if defined(__SSE2__)
    return _mm_or_pd(_mm_and_pd(where, yes), _mm_andnot_pd(where, no));
#else
    LaneMask mask = std::bit_cast<LaneMask>(where);
    return std::bit_cast<DoubleLanes>((std::bit_cast<LaneMask>(yes) & mask) |
                                      (std::bit_cast<LaneMask>(no) & ~mask));
#endif
}

bool any(DoubleLanes where) {
#if defined(__SSE2__)
    return _mm_movemask_pd(where) != 0;
#else
    LaneMask bits = std::bit_cast<LaneMask>(where);
    return (bits[0] | bits[1]) != 0;
#endif
}

DoubleLanes magnitude(DoubleLanes v) { return pick(below(v, splat(0)), -v, v); }

// std::min(a, b) lane by lane: a where b is not below it, so also where b is
// NaN, as a square root of a negative number is.
DoubleLanes least(DoubleLanes a, DoubleLanes b) {
#if defined(__SSE2__)
    return _mm_min_pd(b, a);
#else
    return pick(below(b, a), b, a);
#endif
}

// Lowers the cells [i0, i1] of a row two at a time (the last may pair with
// itself) to the heights `lowest` gives for their centres' X, passing over
// pairs both at or below `floor`, which the move cannot lower. A height that
// is NaN or infinite leaves its cell as it is.
template <class Lowest>
void lowerPairs(float* cells, int i0, int i1, double x0, double dx, float floor, Lowest lowest) {
    for (int i = i0; i <= i1; i += 2) {
        int next = std::min(i + 1, i1);
        if (cells[i] <= floor && cells[next] <= floor)
            continue;
        DoubleLanes best =
            lowest(x0 + (DoubleLanes{static_cast<double>(i), static_cast<double>(next)} + 0.5) * dx);
        cells[next] = std::min(cells[next], static_cast<float>(best[1]));
        cells[i] = std::min(cells[i], static_cast<float>(best[0]));
    }
}

// The range [lo, hi] of x on the line y = `y` within `reach` of the segment
// from a to b in XY; false when the line misses. `length` is the segment's
// length and (ux, uy) its direction (zero for a point).
bool spanOnRow(const Vector3D& a, const Vector3D& b, double ux, double uy, double length, double reach,
               double y, double& lo, double& hi) {
    lo = getInfinity();
    hi = -getInfinity();
    for (const Vector3D* p : {&a, &b}) {
        double dy = y - p->y;
        if (std::abs(dy) <= reach) {
            double half = std::sqrt(reach * reach - dy * dy);
            lo = std::min(lo, p->x - half);
            hi = std::max(hi, p->x + half);
        }
    }
    if (length > 0) {
        // The band beside the segment: |cross| <= reach, 0 <= along <= length,
        // both linear in X = x - a.x.
        double Y = y - a.y;
        double bandLo = -getInfinity(), bandHi = getInfinity();
        auto limit = [&](double k, double c, double from, double to) {
            // from <= k X + c <= to
            if (std::abs(k) < getEpsilon()) {
                if (c < from || c > to)
                    bandHi = -getInfinity();
                return;
            }
            double x1 = (from - c) / k, x2 = (to - c) / k;
            bandLo = std::max(bandLo, std::min(x1, x2));
            bandHi = std::min(bandHi, std::max(x1, x2));
        };
        limit(uy, -Y * ux, -reach, reach);
        limit(ux, Y * uy, 0, length);
        if (bandLo <= bandHi) {
            lo = std::min(lo, a.x + bandLo);
            hi = std::max(hi, a.x + bandHi);
        }
    }
    return lo <= hi;
}

}  // namespace

HeightMap::HeightMap(const GridFrame& frame)
    : frame_(frame),
      heights_(new float[static_cast<size_t>(frame.columns) * static_cast<size_t>(frame.rows)]) {}

void HeightMap::cut(const Vector3D& a, const Vector3D& b, const CutterProfile& tool, int row0, int row1) {
    const GridFrame& f = frame_;
    double reach = tool.getReach();
    double vx = b.x - a.x, vy = b.y - a.y, vz = b.z - a.z;
    double length = std::hypot(vx, vy);
    bool point = length < getEpsilon();
    double ux = point ? 0 : vx / length, uy = point ? 0 : vy / length;
    double lowY = std::min(a.y, b.y) - reach, highY = std::max(a.y, b.y) + reach;
    int j0 = std::max(row0, static_cast<int>(std::ceil((lowY - f.y0) / f.dy - 0.5)));
    int j1 = std::min(row1 - 1, static_cast<int>(std::floor((highY - f.y0) / f.dy - 0.5)));
    bool level = std::abs(vz) < getEpsilon();
    double reach2 = reach * reach;
    const bool ball = tool.isBall();
    for (int j = j0; j <= j1; ++j) {
        double cy = centreY(j);
        double lo, hi;
        if (!spanOnRow(a, b, ux, uy, point ? 0 : length, reach, cy, lo, hi))
            continue;
        int i0 = std::max(0, static_cast<int>(std::ceil((lo - f.x0) / f.dx - 0.5)));
        int i1 = std::min(f.columns - 1, static_cast<int>(std::floor((hi - f.x0) / f.dx - 0.5)));
        float* cells = row(j);
        double wy = cy - a.y;
        if (point || level) {
            double z = point ? std::min(a.z, b.z) : a.z;
            if (tool.isFlat()) {
                // The whole span sees the flat underside at the tip's height.
                float h = static_cast<float>(z);
                for (int i = i0; i <= i1; ++i)
                    cells[i] = std::min(cells[i], h);
                continue;
            }
            if (ball) {
                cutLevelBall(a, ux, uy, point ? 0 : length, z, i0, i1, j, reach);
                continue;
            }
            for (int i = i0; i <= i1; ++i) {
                double wx = centreX(i) - a.x;
                double t = point ? 0 : std::clamp(wx * ux + wy * uy, 0.0, length);
                double d2 = square(wx - t * ux) + square(wy - t * uy);
                if (d2 > reach2)
                    continue;
                double lift = tool.heightAt(std::sqrt(d2));
                cells[i] = std::min(cells[i], static_cast<float>(z + lift));
            }
            continue;
        }
        if (tool.isBall()) {
            cutSlopedBall(a, b, i0, i1, j, reach);
            continue;
        }
        // A sloped move: the tip's height and the underside's height along the
        // move are both convex in the move's parameter, so their sum has one
        // minimum within the stretch [t0, t1] where the cell is in reach.
        for (int i = i0; i <= i1; ++i) {
            double wx = centreX(i) - a.x;
            double along = wx * ux + wy * uy;
            double across2 = wx * wx + wy * wy - along * along;
            if (across2 > reach2)
                continue;
            double half = std::sqrt(reach2 - across2);
            double t0 = std::max(0.0, along - half), t1 = std::min(length, along + half);
            if (t0 > t1)
                continue;
            auto height = [&](double t) {
                double d = std::sqrt(std::max(0.0, square(wx - t * ux) + square(wy - t * uy)));
                return a.z + vz * (t / length) + tool.heightAt(std::min(d, reach));
            };
            double best;
            if (tool.isFlat()) {
                best = a.z + vz * (std::min(vz > 0 ? t0 : t1, length) / length);
            } else {
                // Golden-section search; the ends are candidates too.
                constexpr double kRatio = 0.6180339887498949;
                double x0 = t0, x1 = t1;
                double m1 = x1 - kRatio * (x1 - x0), m2 = x0 + kRatio * (x1 - x0);
                double h1 = height(m1), h2 = height(m2);
                for (int k = 0; k < 24; ++k) {
                    if (h1 <= h2) {
                        x1 = m2, m2 = m1, h2 = h1;
                        m1 = x1 - kRatio * (x1 - x0);
                        h1 = height(m1);
                    } else {
                        x0 = m1, m1 = m2, h1 = h2;
                        m2 = x0 + kRatio * (x1 - x0);
                        h2 = height(m2);
                    }
                }
                best = std::min({h1, h2, height(t0), height(t1)});
            }
            float h = static_cast<float>(best);
            cells[i] = std::min(cells[i], h);
        }
    }
}

// A ball moving level, or standing (a `length` of zero), at the height `z`:
// above each cell its lowest point is over the nearest point of the move.
// Two cells at a time, each lane doing the IEEE operations one cell would.
void HeightMap::cutLevelBall(const Vector3D& a, double ux, double uy, double length, double z, int i0, int i1,
                             int j, double radius) {
    double wy = centreY(j) - a.y, wyuy = wy * uy, r2 = radius * radius;
    // The ball's underside rises from its tip, so a cell at or below the tip
    // keeps its height.
    lowerPairs(row(j), i0, i1, frame_.x0, frame_.dx, static_cast<float>(z), [&](DoubleLanes cx) {
        DoubleLanes wx = cx - a.x;
        // std::clamp(along, 0, length), which is max first, then min.
        DoubleLanes t = splat(0);
        if (length > 0) {
            DoubleLanes along = wx * ux + wyuy;
            t = pick(below(along, splat(0)), splat(0), along);
            t = pick(below(splat(length), t), splat(length), t);
        }
        DoubleLanes across = wx - t * ux, up = wy - t * uy;
        DoubleLanes d2 = across * across + up * up;
        // A ball needs no distance, only its square. Beyond its reach the
        // root is NaN.
        return z + (radius - laneSquareRoot(r2 - d2));
    });
}

// The ball's centre sweeps a segment, so the ball sweeps a capsule: the
// lowest point above a cell is on one of the end spheres or on the lower side
// of the cylinder between them, where its foot lies within the segment. Two
// cells at a time, each lane doing the IEEE operations one cell would.
void HeightMap::cutSlopedBall(const Vector3D& a, const Vector3D& b, int i0, int i1, int j, double radius) {
    double vx = b.x - a.x, vy = b.y - a.y, vz = b.z - a.z;
    double across2 = vx * vx + vy * vy, length2 = across2 + vz * vz, r2 = radius * radius;
    double wy = centreY(j) - a.y, ey = centreY(j) - b.y;
    double wy2 = wy * wy, ey2 = ey * ey, wyvy = wy * vy;
    double topA = a.z + radius, topB = b.z + radius;
    // No point of the capsule lies below its lower tip, and the heights
    // worked out here fall short of the exact ones by rounding only, far less
    // than `slack`: a cell at or below `floor` keeps its height.
    double length = std::sqrt(across2);
    double slack = 1e-12 * (1 + std::abs(a.z) + std::abs(b.z) + radius + length * (1 + length / radius));
    float floor = static_cast<float>(std::min(a.z, b.z) - slack);
    // The foot t on the segment of the cylinder's lower side above a cell
    // is where across2 t = k + (the side's height below the axis there) vz,
    // that height between 0 and r: a cell whose k is beyond [kLow, kHigh]
    // by far more than rounding could ever take it meets the cylinder beyond
    // the segment's ends.
    double reachUp = radius * std::abs(vz), rounding = reachUp + across2 + std::abs(vz) * length;
    double kLow = vz > 0 ? 0 : -reachUp, kHigh = vz > 0 ? across2 + reachUp : across2;
    const DoubleLanes none = splat(getInfinity()), zero = splat(0), one = splat(1);
    // Broadcast once: the loop has more of them than there are registers.
    const DoubleLanes ax = splat(a.x), bx = splat(b.x), wy2s = splat(wy2), ey2s = splat(ey2), r2s = splat(r2);
    const DoubleLanes topAs = splat(topA), topBs = splat(topB), vxs = splat(vx), vzs = splat(vz),
                      wyvys = splat(wyvy);
    const DoubleLanes across2s = splat(across2), length2s = splat(length2), roundings = splat(rounding);
    const DoubleLanes kLows = splat(kLow), kHighs = splat(kHigh);
    lowerPairs(row(j), i0, i1, frame_.x0, frame_.dx, floor, [&](DoubleLanes cx) {
        DoubleLanes wx = cx - ax, ex = cx - bx;
        DoubleLanes w2 = wx * wx + wy2s, e2 = ex * ex + ey2s;
        // Beyond an end sphere's reach its root is NaN, which least() passes
        // over.
        DoubleLanes best = least(none, topAs - laneSquareRoot(r2s - w2));
        best = least(best, topBs - laneSquareRoot(r2s - e2));
        DoubleLanes k = wx * vxs + wyvys;
        DoubleLanes spare = 1e-6 * (magnitude(k) + roundings);
        if (any(both(atMost(kLows - spare, k), atMost(k, kHighs + spare)))) {
            // Heights s above the start's centre where the vertical through
            // the cell meets the cylinder: across2 s^2 - 2 k vz s + c = 0.
            DoubleLanes c = length2s * (w2 - r2s) - k * k;
            DoubleLanes quarter = k * k * vzs * vzs - across2s * c;
            DoubleLanes s = (k * vzs - laneSquareRoot(quarter)) / across2s;
            DoubleLanes t = (k + s * vzs) / length2s;
            DoubleLanes ahead = both(atMost(zero, quarter), both(atMost(zero, t), atMost(t, one)));
            best = least(best, pick(ahead, topAs + s, none));
        }
        // Where no part of the ball is above a cell its lane holds infinity.
        return best;
    });
}

}  // namespace xqs

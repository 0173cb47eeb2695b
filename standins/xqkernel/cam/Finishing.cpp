/*
 * Lays out plan paths as rays, a spiral or given curves and drops them onto the part with
 * dropAlong, spread over threads by parallelFor. Each job writes to its own slot of parts, so the
 * slot order, not the order of finishing, gives the machining order. Rays and curves are then
 * strung together as they are, while the spiral's runs are rejoined where its chunks meet.
 */
#include "standins/xqkernel/cam/Finishing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/Parallel.h"

namespace xqk::cam {

namespace {

constexpr double kMaxPaths = 1e6;

// The comparisons are negated so that NaN fails them too; an inner radius of 0 passes.
void requireRadii(double inner, double outer, double stepover, double tolerance) {
    if (!(tolerance > 0)) {
        throw std::invalid_argument("The tolerance must be greater than 0.");
    }
    if (!(stepover > 0)) {
        throw std::invalid_argument("The stepover must be greater than 0.");
    }
    if (!(inner >= 0) || !(outer > inner) || !std::isfinite(outer)) {
        throw std::invalid_argument("The outer radius must be greater than the inner radius.");
    }
}

// Moves the runs out, so the caller must not read them in parts afterwards.
std::vector<std::vector<Vector3D>> flatten(std::vector<std::vector<std::vector<Vector3D>>>& parts) {
    std::vector<std::vector<Vector3D>> out;
    for (auto& runs : parts) {
        for (auto& run : runs) {
            out.push_back(std::move(run));
        }
    }
    return out;
}

}  // namespace

std::vector<std::vector<Vector3D>> radialCuts(const DropCutter& cutter, const RadialParameters& p,
                                              unsigned threads, const StopTest& stop) {
    requireRadii(p.innerRadius, p.outerRadius, p.stepover, p.tolerance);
    // fmod keeps the sign of its first operand, so a sweep through zero comes out negative and
    // gains a turn: 350 to 10 gives -340, then 20.
    double span = std::fmod(p.toDegrees - p.fromDegrees, 360.0);
    if (span <= 1e-9) {
        span += 360;
    }
    bool full = span >= 360 - 1e-9;
    double sweep = span * std::numbers::pi / 180;
    // Spacing is arc length at the outer radius: radius 10, stepover 2 and a quarter circle give
    // 15.71 / 2, rounded up to 8 intervals. The small subtraction keeps rounding noise from adding
    // another.
    double intervals = std::ceil(sweep * p.outerRadius / p.stepover - 1e-9);
    if (intervals > kMaxPaths) {
        throw std::invalid_argument("The stepover is too small for the radius.");
    }
    // A partial sweep needs a ray at both ends, 9 for 8 intervals; on a full circle the last would
    // fall on the first.
    size_t rays = static_cast<size_t>(std::max(intervals, 1.0)) + (full ? 0 : 1);
    double step = sweep / std::max(intervals, 1.0);
    std::vector<std::vector<std::vector<Vector3D>>> parts(rays);
    bool finished = parallelFor(rays, threads, stop, [&](size_t i) {
        double a = p.fromDegrees * std::numbers::pi / 180 + step * static_cast<double>(i);
        Vector2D d(std::cos(a), std::sin(a));
        Vector2D inner = p.centre + d * p.innerRadius, outer = p.centre + d * p.outerRadius;
        std::vector<Vector2D> ray =
            p.outward ? std::vector<Vector2D>{inner, outer} : std::vector<Vector2D>{outer, inner};
        parts[i] = dropAlong(cutter, ray, p.tolerance, p.limits);
    });
    return finished ? flatten(parts) : std::vector<std::vector<Vector3D>>{};
}

std::vector<std::vector<Vector3D>> spiralCuts(const DropCutter& cutter, const SpiralParameters& p,
                                              unsigned threads, const StopTest& stop) {
    requireRadii(p.innerRadius, p.outerRadius, p.stepover, p.tolerance);
    // r = inner + stepover * turn angle / 2 pi, laid out in chunks of a quarter turn.
    double totalAngle = 2 * std::numbers::pi * (p.outerRadius - p.innerRadius) / p.stepover;
    double chunkAngle = std::numbers::pi / 2;
    // Inner 2, outer 10 and stepover 3 make 2.67 turns, so 11 chunks, the last one shorter.
    double chunksNeeded = std::ceil(totalAngle / chunkAngle);
    if (chunksNeeded > kMaxPaths) {
        throw std::invalid_argument("The stepover is too small for the radius.");
    }
    size_t chunks = static_cast<size_t>(std::max(chunksNeeded, 1.0));
    double sign = p.counterClockwise ? 1 : -1;
    auto point = [&](double angle) {
        // t is measured from the inner end, so an inward pass takes the same curve from its outer
        // end.
        double t = p.outward ? angle : totalAngle - angle;
        double r = p.innerRadius + p.stepover * t / (2 * std::numbers::pi);
        return p.centre + Vector2D(std::cos(sign * t), std::sin(sign * t)) * r;
    };
    auto chunkEnd = [&](size_t i) { return std::min(totalAngle, chunkAngle * static_cast<double>(i + 1)); };
    std::vector<std::vector<std::vector<Vector3D>>> parts(chunks);
    bool finished = parallelFor(chunks, threads, stop, [&](size_t i) {
        double a0 = chunkAngle * static_cast<double>(i), a1 = chunkEnd(i);
        // Points close enough that the chords stay within the tolerance of the curve.
        double angleStep = 2 * std::acos(std::max(-1.0, 1 - p.tolerance / (2 * p.outerRadius)));
        // Sag grows with the radius, so the step is taken at the outer one: radius 10 and
        // tolerance 0.1 give about 0.2 radians, 8 chords to a quarter turn.
        int count = std::clamp(static_cast<int>(std::ceil((a1 - a0) / angleStep)), 1, 1 << 20);
        std::vector<Vector2D> path;
        for (int k = 0; k <= count; ++k) {
            path.push_back(point(a0 + (a1 - a0) * k / count));
        }
        parts[i] = dropAlong(cutter, path, p.tolerance, p.limits);
    });
    if (!finished) {
        return {};
    }
    // A run that reaches the end of its chunk goes on with the next chunk's first run.
    std::vector<std::vector<Vector3D>> out;
    bool open = false;
    for (size_t i = 0; i < chunks; ++i) {
        double a0 = chunkAngle * static_cast<double>(i);
        Vector2D start = point(a0);
        for (size_t r = 0; r < parts[i].size(); ++r) {
            auto& run = parts[i][r];
            // A run that begins past the chunk's start follows a gap and stays a cut of its own.
            bool continues = open && r == 0 && run.front().x == start.x && run.front().y == start.y;
            if (continues) {
                // Leaves out the first point, which the previous chunk already ended on.
                out.back().insert(out.back().end(), run.begin() + 1, run.end());
            } else {
                out.push_back(std::move(run));
            }
        }
        Vector2D end = point(chunkEnd(i));
        // A chunk without runs breaks the chain. Moving runs out above leaves the size of parts[i]
        // unchanged, so empty() still tells.
        open =
            !out.empty() && !parts[i].empty() && out.back().back().x == end.x && out.back().back().y == end.y;
    }
    return out;
}

std::vector<std::vector<Vector3D>> projectedCuts(const DropCutter& cutter,
                                                 const std::vector<std::vector<Vector2D>>& curves,
                                                 double tolerance, const DropLimits& limits, unsigned threads,
                                                 const StopTest& stop) {
    if (!(tolerance > 0)) {
        throw std::invalid_argument("The tolerance must be greater than 0.");
    }
    std::vector<std::vector<std::vector<Vector3D>>> parts(curves.size());
    bool finished = parallelFor(curves.size(), threads, stop, [&](size_t i) {
        // Runs of different curves stay separate even where the curves meet.
        parts[i] = dropAlong(cutter, curves[i], tolerance, limits);
    });
    return finished ? flatten(parts) : std::vector<std::vector<Vector3D>>{};
}

}  // namespace xqk::cam

/*
 * Translates a job's surfaces, contours and parameters into the forms the cam code takes. Surfaces
 * become triangle lists or mesh indexes, contours become point lists with their arcs broken into
 * chords, and the settings become cutter, height and raster parameters. Part and check surfaces
 * are put together throughout, while the stock surface stays apart in StockSurface, with a cutter
 * that leaves no stock allowance.
 */
#include "standins/xqkernel/MachiningInputs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/XQKernel.h"

namespace xqk {

namespace {

constexpr int kFlat = 1;
constexpr int kBall = 2;
// Retract type 0: every retract goes up to the clearance height.
constexpr int kFullRetract = 0;

// Rounds down, so it agrees with addTriangles, which ignores corners left over at the end: eight
// corners make two triangles.
size_t triangleCount(const Surface* surface) { return surface ? surface->size() / 3 : 0; }

// The caller reserves room for them all: a part of millions of triangles is
// copied once, not again each time a growing vector doubles. Read where the
// corners lie, so that a surface kept in floats is not made in doubles first.
void addTriangles(const Surface* surface, std::vector<cam::Triangle>& out) {
    if (!surface) {
        return;
    }
    for (size_t k = 0; k + 2 < surface->size(); k += 3) {
        out.push_back({surface->corner(k), surface->corner(k + 1), surface->corner(k + 2)});
    }
}

// The index over the corners of two surfaces (either may be null), in floats
// where both keep them so.
cam::MeshIndex indexOver(const Surface* first, const Surface* second, double reach) {
    // A null surface counts as floats, so it does not force the other into doubles. A single
    // surface kept in doubles takes both there, as the two spans handed to the index share one
    // type.
    auto inFloats = [](const Surface* s) { return !s || s->inFloats(); };
    if (inFloats(first) && inFloats(second)) {
        auto floats = [](const Surface* s) { return s ? s->floatCorners() : std::span<const Vector3F>(); };
        return cam::MeshIndex(floats(first), floats(second), reach);
    }
    auto doubles = [](const Surface* s) {
        return s ? std::span<const Vector3D>(s->mesh()) : std::span<const Vector3D>();
    };
    return cam::MeshIndex(doubles(first), doubles(second), reach);
}

}  // namespace

cam::Cutter cutterOf(const StrategyParameters& p) {
    // A flat tool has no corner radius, a ball's equals its radius, and other types use the given
    // one. The clamp keeps it within the cutter: radius 5 with corner 8 gives 5. The inner max
    // keeps the upper bound from falling below zero, which std::clamp does not allow.
    double corner = p.toolType == kFlat ? 0 : p.toolType == kBall ? p.cutterRadius : p.cornerRadius;
    return {p.cutterRadius, std::clamp(corner, 0.0, std::max(p.cutterRadius, 0.0)), p.radialStock,
            p.axialStock};
}

std::vector<cam::Triangle> trianglesOf(const Surface* surface) {
    std::vector<cam::Triangle> triangles;
    triangles.reserve(triangleCount(surface));
    addTriangles(surface, triangles);
    return triangles;
}

// Part triangles come first and check triangles after them, with no mark to tell them apart, so a
// cutter over this list stays off both alike.
std::vector<cam::Triangle> trianglesOf(const StrategyJob& job) {
    const Surface* part = job.findSurface(XQ_INPUT_SURFACE_TYPE_ORIGINAL);
    const Surface* check = job.findSurface(XQ_INPUT_SURFACE_TYPE_CHECK);
    std::vector<cam::Triangle> triangles;
    triangles.reserve(triangleCount(part) + triangleCount(check));
    addTriangles(part, triangles);
    addTriangles(check, triangles);
    return triangles;
}

// Covers the same two surfaces as trianglesOf, but indexes their corners directly instead of
// building a triangle list first.
cam::MeshIndex partIndex(const StrategyJob& job, double reach) {
    return indexOver(job.findSurface(XQ_INPUT_SURFACE_TYPE_ORIGINAL),
                     job.findSurface(XQ_INPUT_SURFACE_TYPE_CHECK), reach);
}

StockSurface::StockSurface(const StrategyJob& job) {
    const Surface* stock = job.findSurface(XQ_INPUT_SURFACE_TYPE_STOCK);
    cam::Cutter plain = cutterOf(job.parameters);
    plain.radialStock = plain.axialStock = 0;  // the stock as it stands
    // Without stock triangles or a cutter radius both members stay null; that is how callers learn
    // that there is no stock.
    if (triangleCount(stock) == 0 || !(plain.radius > 0)) {
        return;
    }
    mesh_ = std::make_unique<cam::MeshIndex>(indexOver(stock, nullptr, plain.radius));
    cutter_ = std::make_unique<cam::DropCutter>(*mesh_, plain);
}

StockSurface::~StockSurface() = default;

// Both corners read the mesh, so they may be asked for only when the job gave a usable stock,
// which LevelMachining tests through getCutter.
const Vector3D& StockSurface::getMinimum() const { return mesh_->getMinimum(); }
const Vector3D& StockSurface::getMaximum() const { return mesh_->getMaximum(); }

cam::Heights heightsOf(const StrategyParameters& p) {
    cam::Heights h;
    // A height not given becomes minus infinity, which any real height exceeds.
    h.clearance = p.hasClearanceHeight ? p.clearanceHeight : -HUGE_VAL;
    h.retract = p.hasRetractHeight ? p.retractHeight : -HUGE_VAL;
    h.safeDistance = std::max(p.safeDistance, 0.0);
    h.fullRetract = p.retractType == kFullRetract;
    return h;
}

// Gives one point list for each contour of a wanted type; contours without moves are skipped. The
// first move supplies only its end as the start point, whatever its type.
std::vector<std::vector<Vector3D>> contourPoints(const StrategyJob& job, std::initializer_list<int> types,
                                                 double tolerance) {
    std::vector<std::vector<Vector3D>> out;
    for (const InputContour& contour : job.contours) {
        if (std::find(types.begin(), types.end(), contour.type) == types.end() || contour.moves.empty()) {
            continue;
        }
        std::vector<Vector3D> points{contour.moves.front().end};
        for (size_t k = 1; k < contour.moves.size(); ++k) {
            const cam::Move& m = contour.moves[k];
            Vector3D from = points.back();
            bool arc = m.type == cam::kArcCcw || m.type == cam::kArcCw || m.type == cam::kHelixCcw ||
                       m.type == cam::kHelixCw;
            double radius = std::hypot(from.x - m.centre.x, from.y - m.centre.y);
            // An arc no larger than the tolerance is replaced by a straight line to its end.
            if (arc && radius > tolerance) {
                bool ccw = m.type == cam::kArcCcw || m.type == cam::kHelixCcw;
                double a0 = std::atan2(from.y - m.centre.y, from.x - m.centre.x);
                double a1 = std::atan2(m.end.y - m.centre.y, m.end.x - m.centre.x);
                // The angle is measured in the arc's own direction, and atan2 jumps at 180
                // degrees: counter-clockwise from 170 to -170 gives -340, which the loop turns
                // into 20.
                double sweep = ccw ? a1 - a0 : a0 - a1;
                while (sweep <= 0) {
                    sweep += 2 * std::numbers::pi;  // a closed circle when the ends meet
                }
                // The widest step whose chord strays from the arc by no more than the tolerance.
                // Radius 10 at 0.01 gives about 0.0894 radians, so a full circle takes 71 chords.
                double step = 2 * std::acos(std::max(-1.0, 1 - tolerance / radius));
                // At least two chords keep a short arc from collapsing into a line, and the upper
                // bound limits the points of a huge arc at a fine tolerance.
                int count = std::clamp(static_cast<int>(std::ceil(sweep / step)), 2, 100000);
                // Stops before the last point, which is added below as the exact end, so rounding
                // cannot open a closed contour. Z rises evenly with the angle, which suits a helix
                // and leaves a level arc level.
                for (int i = 1; i < count; ++i) {
                    double a = a0 + (ccw ? 1 : -1) * sweep * i / count;
                    points.emplace_back(m.centre.x + radius * std::cos(a), m.centre.y + radius * std::sin(a),
                                        from.z + (m.end.z - from.z) * i / count);
                }
            }
            points.push_back(m.end);
        }
        out.push_back(std::move(points));
    }
    return out;
}

cam::RasterParameters rasterParameters(const StrategyJob& job, double stepover) {
    const StrategyParameters& p = job.parameters;
    cam::RasterParameters r;
    r.tolerance = p.tolerance;
    r.stepover = stepover;
    r.angleDegrees = p.machiningAngle;
    // Type 2 goes back and forth, 1 and 4 run in reverse, and all others forward.
    r.direction = p.millingType == 2                         ? cam::RasterDirection::kZigZag
                  : p.millingType == 1 || p.millingType == 4 ? cam::RasterDirection::kReverse
                                                             : cam::RasterDirection::kForward;
    r.depthLimits = p.depthLimits;
    // Start and end depth may come in either order.
    r.topZ = std::max(p.startDepth, p.endDepth);
    r.bottomZ = std::min(p.startDepth, p.endDepth);
    // Handed over as drawn, with the offset beside them; LevelMachining grows its boundaries
    // itself.
    r.boundaries = contourPoints(job, {XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY}, p.tolerance);
    r.boundaryOffset = p.boundaryOffset;
    r.heights = heightsOf(p);
    r.leadInRadius = p.leadInHorizontalRadius;
    r.leadInLength = p.leadInLinearDistance;
    r.leadOutRadius = p.leadOutHorizontalRadius;
    r.leadOutLength = p.leadOutLinearDistance;
    r.maxStaydown = p.maxStaydownDistance;
    r.restOffset = std::max(p.restOffset, 0.0);
    return r;
}

}  // namespace xqk

/*
 * Routes cutting moves and arcs through the optimisation core and sends everything else around it.
 * Data enters at move and arc, is handed to add as an OptimizationRecord and comes back through
 * emitSegment, possibly several calls later. Because of that delay the other operations flush
 * first, and stop without forwarding if the flush is refused. lastPosition follows what was sent,
 * while lastInput follows what arrived; the two differ while the core holds points. Call configure
 * before the first move, since the tolerances it sets are read as arcs arrive.
 */
#include "nc/ToolpathStreamOptimizationFilter.h"

#include <algorithm>
#include <cmath>

#include "geometry/Arc3D.h"
#include "geometry/Math.h"

namespace {

constexpr int CUTTING = 2;
constexpr int CUTTING_ALTERNATE = 15;
// An arriving arc ending this close (squared, times T^2) to the last input is dropped.
constexpr double DROPPED_ARC_FACTOR = 0.01;
// Arriving arcs of a smaller sweep become chords of 0.1 T.
constexpr double LINEARISED_SWEEP = 0.005;
constexpr double LINEARISED_CHORD_FACTOR = 0.1;
constexpr double INCHES_TO_MILLIMETRES = 25.4;
// Used as it stands, in millimetres; configure scales the radii by the unit but not this length.
constexpr double MINIMUM_ARC_LENGTH = 1.0;
constexpr int STRATEGY_2D_CONTOUR = 10;
constexpr int STRATEGY_SCALLOP = 3;
constexpr int STRATEGY_SPIRAL = 7;

// Infinite coordinates mark a position that is not known; emitArc recognises them with isFinite.
Vector3D unknownPosition() {
    double inf = Math::getInfinity();
    return Vector3D(inf, inf, inf);
}

bool isFinite(const Vector3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Contour, pocket, horizontal clearing, adaptive clearing, 2D adaptive clearing,
// 2D contour and 2D pocket: their arcs lie in horizontal planes.
bool isHorizontalStrategy(int strategy) {
    switch (strategy) {
        case 0:
        case 1:
        case 2:
        case 8:
        case 9:
        case 10:
        case 11:
            return true;
        default:
            return false;
    }
}

}  // namespace

ArcFilterChoice chooseArcFilter(int arcFittingMode, bool betaMode, int arcFilterPreference,
                                const OptimizationParameters& p) {
    if (arcFittingMode == 0 || !betaMode || p.strategy == STRATEGY_2D_CONTOUR ||
        (p.noArcsXY && p.noArcsXZ && p.noArcsYZ))
        return ArcFilterChoice::NONE;
    if (arcFilterPreference == 0)
        return ArcFilterChoice::INTEGRATED;
    return arcFilterPreference == 1 ? ArcFilterChoice::HOST : ArcFilterChoice::NONE;
}

ToolpathStreamOptimizationFilter::ToolpathStreamOptimizationFilter(ToolpathStream* next)
    : ToolpathStreamFilter(next), lastPosition(unknownPosition()) {}

void ToolpathStreamOptimizationFilter::configure(const OptimizationParameters& p) {
    reducePoints = true;
    fitArcs = true;
    keepArcs = true;
    cuttingOnly = true;
    fitVertical = false;
    // Everything after this works in millimetres: a tolerance of 0.001 inches becomes t = 0.0254.
    double scale = p.unit == 0 ? INCHES_TO_MILLIMETRES : 1.0;
    double t = p.tolerance * scale;
    tolerance = t;
    toleranceSquared = t * t;
    planeTolerance = 0.01 * t;
    reductionTolerance = 0.01 * t;
    reductionToleranceSquared = reductionTolerance * reductionTolerance;
    // The step is 1000 t, capped at 5 mm but never below 10 t. For t = 0.001 it is 1 mm, for t =
    // 0.025 the cap gives 5 mm, and for t = 1 the lower bound wins with 10 mm.
    double step = std::max(std::min(1000 * t, 5.0), 10 * t);
    maximumStepSquared = step * step;
    minimumRadius = p.minimumRadius * scale;
    maximumRadius = p.maximumRadius * scale;
    minimumArcLength = MINIMUM_ARC_LENGTH;
    bool horizontal = isHorizontalStrategy(p.strategy);
    // Horizontal strategies get XY arcs only, scallop and spiral may use all three planes, and the
    // remaining strategies only XZ and YZ. The operation's own exclusions apply on top, so a
    // horizontal strategy with noArcsXY ends up with no plane at all.
    arcsXY = !p.noArcsXY && (horizontal || p.strategy == STRATEGY_SCALLOP || p.strategy == STRATEGY_SPIRAL);
    arcsXZ = !p.noArcsXZ && !horizontal;
    arcsYZ = !p.noArcsYZ && !horizontal;
    arcPlanes = arcsXY || arcsXZ || arcsYZ;
}

bool ToolpathStreamOptimizationFilter::emitArc(const OptimizationRecord& record, const Vector3D& start,
                                               const Vector3D& normal) {
    // Nothing known about the start: the arc cannot be divided.
    if (!isFinite(start))
        return ToolpathStreamFilter::arc(record.center, record.position, normal, record.movementType);
    // Removing the part along the normal, which must have unit length for this, leaves the chord
    // within the arc's plane. If that is zero and the sweep is too, only a straight line along the
    // normal remains and a move is sent. A full circle has the same zero chord but a large sweep,
    // so it stays an arc.
    Vector3D chord = record.position - start;
    chord -= normal * chord.dot(normal);
    if (!chord.isNonZero() && record.sweep > -Math::getEpsilon() && record.sweep < Math::getEpsilon())
        return ToolpathStreamFilter::move(record.position, record.movementType);
    double sweep = record.sweep;
    // Rounds up to the number of pieces that keeps each within maximumSweep: a sweep of 3.5 with a
    // limit of 1.5 truncates to 2, and as 3.5 exceeds 3 it becomes 3. The cap of 1e6 keeps the
    // quotient within the range of int before the cast.
    auto pieces = static_cast<int>(std::min(sweep / maximumSweep, 1e6));
    if (pieces == 0 || sweep > pieces * maximumSweep)
        ++pieces;
    if (pieces <= 1)
        return ToolpathStreamFilter::arc(record.center, record.position, normal, record.movementType);
    Arc3D whole(record.center, start, record.position, sweep, normal);
    // The centre moves along with the advance, so each piece of a helical arc gets a centre at its
    // own height. The last piece ends at the recorded position instead of a computed point, which
    // keeps rounding out of the path.
    for (int j = 1; j < pieces; ++j) {
        double t = static_cast<double>(j) / pieces;
        if (!ToolpathStreamFilter::arc(whole.center + whole.advanceVector * t, whole.getPoint(t), normal,
                                       record.movementType))
            return false;
    }
    return ToolpathStreamFilter::arc(whole.center + whole.advanceVector, record.position, normal,
                                     record.movementType);
}

// Calls are qualified so that they reach the next stream; an unqualified move or arc would feed
// the segment back into the core. The old position is saved before it is overwritten because
// emitArc needs it as the start. Kinds 6 and 8 reverse the normal, since the stream interface
// knows only counter-clockwise arcs. Kinds 7 and 8 go out whole, without the division done by
// emitArc.
bool ToolpathStreamOptimizationFilter::emitSegment(const OptimizationRecord& record, int) {
    Vector3D start = lastPosition;
    lastPosition = record.position;
    switch (record.kind) {
        case 1:
        case 2:
            return ToolpathStreamFilter::move(record.position, record.movementType);
        case 3:
        case 4:
            return ToolpathStreamFilter::move5D(record.position, record.direction, record.movementType);
        case 5:
            return emitArc(record, start, record.normal);
        case 6:
            return emitArc(record, start, -record.normal);
        case 7:
            return ToolpathStreamFilter::arc(record.center, record.position, record.normal,
                                             record.movementType);
        case 8:
            return ToolpathStreamFilter::arc(record.center, record.position, -record.normal,
                                             record.movementType);
        default:
            return false;
    }
}

bool ToolpathStreamOptimizationFilter::passesBy(const Vector3D& to, int type) {
    if (firstMove) {
        firstMove = false;
        currentPosition = to;
        lastDirection = Vector3D();
    }
    return inGroup || (cuttingOnly && type != CUTTING && type != CUTTING_ALTERNATE);
}

bool ToolpathStreamOptimizationFilter::move(const Vector3D& to, int type) {
    if (passesBy(to, type)) {
        // Held points must leave before this move to keep the order. lastPosition is set by hand
        // because emitSegment does not run for a move that passes by.
        if (!flush() || !ToolpathStreamFilter::move(to, type))
            return false;
        restartAt(to);
        lastPosition = to;
        return true;
    }
    OptimizationRecord record;
    record.kind = 2;
    record.position = to;
    record.movementType = type;
    return add(record);
}

bool ToolpathStreamOptimizationFilter::arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                                           int type) {
    if (passesBy(to, type)) {
        if (!flush() || !ToolpathStreamFilter::arc(center, to, normal, type))
            return false;
        restartAt(to);
        lastPosition = to;
        return true;
    }
    // Comparing squares, 0.01 T squared means a distance of 0.1 T: 0.0025 mm for T = 0.025.
    if ((to - lastInput).getSquaredLength() < DROPPED_ARC_FACTOR * toleranceSquared)
        return true;
    Arc3D arriving(center, lastInput, to, normal, Arc3D::ARC_CCW);
    // The chord points go through this class's own move, so the core can thin them like other
    // input. The arc object was built beforehand, so its start stays fixed while these moves
    // advance the last input. The final move uses the exact end point.
    if (arriving.sweep < LINEARISED_SWEEP) {
        int n = arriving.getSegmentCount(LINEARISED_CHORD_FACTOR * tolerance);
        for (int i = 1; i < n; ++i)
            if (!move(arriving.getPoint(static_cast<double>(i) / n), type))
                return false;
        return move(to, type);
    }
    OptimizationRecord record;
    record.kind = 5;
    record.position = to;
    record.center = center;
    record.normal = normal;
    record.movementType = type;
    record.sweep = arriving.sweep;
    return add(record);
}

bool ToolpathStreamOptimizationFilter::begin() {
    // Clears a group left open by a toolpath that stopped early, which would otherwise keep the
    // next one's moves out of the core.
    inGroup = false;
    lastPosition = unknownPosition();
    return ToolpathStreamFilter::begin();
}

bool ToolpathStreamOptimizationFilter::progress(uint64_t done, uint64_t total) {
    // No flush here: progress adds nothing to the path, and delivering the held points would cut a
    // run short.
    return ToolpathStreamFilter::progress(done, total);
}

bool ToolpathStreamOptimizationFilter::toolChange() { return flush() && ToolpathStreamFilter::toolChange(); }

bool ToolpathStreamOptimizationFilter::beginPass() { return flush() && ToolpathStreamFilter::beginPass(); }

bool ToolpathStreamOptimizationFilter::dwell(double seconds) {
    return flush() && ToolpathStreamFilter::dwell(seconds);
}

bool ToolpathStreamOptimizationFilter::move5D(const Vector3D& to, const Vector3D& direction, int type) {
    return flush() && ToolpathStreamFilter::move5D(to, direction, type);
}

bool ToolpathStreamOptimizationFilter::reserved8(uintptr_t first, uintptr_t second) {
    return flush() && ToolpathStreamFilter::reserved8(first, second);
}

bool ToolpathStreamOptimizationFilter::beginGroup(const char* id) {
    if (!flush())
        return false;
    inGroup = true;
    return ToolpathStreamFilter::beginGroup(id);
}

bool ToolpathStreamOptimizationFilter::endGroup() {
    if (!flush() || !ToolpathStreamFilter::endGroup())
        return false;
    // Cleared only once the next stream has accepted the end; after a refusal, moves still pass by
    // the core.
    inGroup = false;
    return true;
}

bool ToolpathStreamOptimizationFilter::setIntegerParameter(const char* name, int value) {
    return flush() && ToolpathStreamFilter::setIntegerParameter(name, value);
}

bool ToolpathStreamOptimizationFilter::setFloatParameter(const char* name, double value) {
    return flush() && ToolpathStreamFilter::setFloatParameter(name, value);
}

bool ToolpathStreamOptimizationFilter::setStringParameter(const char* name, const char* value) {
    return flush() && ToolpathStreamFilter::setStringParameter(name, value);
}

bool ToolpathStreamOptimizationFilter::setWideStringParameter(const char* name, const char16_t* value) {
    return flush() && ToolpathStreamFilter::setWideStringParameter(name, value);
}

bool ToolpathStreamOptimizationFilter::reserved15(uint32_t code) {
    return flush() && ToolpathStreamFilter::reserved15(code);
}

bool ToolpathStreamOptimizationFilter::end() { return flush() && ToolpathStreamFilter::end(); }

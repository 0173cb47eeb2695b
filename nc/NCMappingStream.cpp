/*
 * Rewrites tool moves for the next stream: positions are scaled and shifted, rapids may become
 * feed moves, and arcs stay arcs or become short lines. Clockwise arcs turn into counter-clockwise
 * ones about the opposite normal. Refused rapids and the pieces of linearised arcs go through
 * linear, which updates position, chain state and counters for them. The last position stays in
 * input coordinates, because displacements and arcs are worked out before mapping. beginSection
 * drops it, so an arc needs an earlier move in its section.
 */
#include "nc/NCMappingStream.h"

#include <cmath>

#include "geometry/Arc3D.h"
#include "geometry/Math.h"
#include "nc/NCMoveFlags.h"

namespace {

// NO_PLANE covers a tilted normal as well as a plane whose arcs are disabled; both lead to
// linearisation.
enum Plane { NO_PLANE, XY_PLANE, XZ_PLANE, YZ_PLANE };

// An arc whose start and end radius differ by more than this is a spiral and
// never stays an arc (unscaled units).
constexpr double MAXIMUM_RADIUS_DRIFT = 0.001;
// A downward rapid whose split point would lie less than this above its start
// becomes one feed move.
constexpr double MINIMUM_RAPID_PART = 0.001;

// The opposite direction, with zero components kept +0 so that the program
// written downstream shows no "-0".
Vector3D opposite(const Vector3D& v) { return Vector3D() - v; }

}  // namespace

bool NCMappingStream::isRapidAllowed(const Vector3D& d) const {
    bool zeroX = Math::isZero(d.x);
    bool zeroY = Math::isZero(d.y);
    bool zeroZ = Math::isZero(d.z);
    bool vertical = zeroX && zeroY;
    switch (rapidFilter) {
        case 0:
            return true;
        case 1:
            return vertical || zeroZ;
        case 2:
            return vertical;
        case 3:
            return zeroZ;
        case 4:
            // A move along one axis leaves two coordinates at zero. A displacement of nothing
            // leaves three and is allowed too.
            return (zeroX ? 1 : 0) + (zeroY ? 1 : 0) + (zeroZ ? 1 : 0) >= 2;
        default:
            return false;
    }
}

Vector3D NCMappingStream::map(const Vector3D& p) const {
    // The offset is added after scaling and so is in output units: scale 0.5 and offset 10 take
    // (2, 4, 6) to (1, 2, 13).
    return Vector3D(scale * p.x, scale * p.y, scale * p.z + axisOffset);
}

Vector3D NCMappingStream::map(const Vector3D& p, const Vector3D& direction) const {
    return p * scale + direction * axisOffset;
}

void NCMappingStream::moveTo(const Vector3D& p) {
    lastPosition_ = p;
    noPosition_ = false;
}

bool NCMappingStream::toolChange() {
    ++stats.toolChanges;
    inChain_ = false;
    return FilterNCStream::toolChange();
}

bool NCMappingStream::beginSection() {
    // Rapids and linear moves are still accepted without a position; their displacement is then
    // measured from the origin.
    noPosition_ = true;
    inChain_ = false;
    lastPosition_ = Vector3D();
    return FilterNCStream::beginSection();
}

bool NCMappingStream::rapid(const Vector3D& to, uint32_t flags) {
    Vector3D d = to - lastPosition_;
    if (rapidPlungeDistance > 0 && d.z < 0) {
        // The plunge distance is in output units, while the coordinates compared here are not yet
        // scaled.
        double height = rapidPlungeDistance / scale;
        if (lastPosition_.z - (to.z + height) < MINIMUM_RAPID_PART)
            return linear(to, plungeFeed, flags);
        // The point on the rapid `height` above its target.
        double length = -height / std::sin(std::atan2(d.z, std::hypot(d.x, d.y)));
        // From (0, 0, 10) to (8, 0, 2) with height 2, `length` is 2.83 of 11.31, so the split lies
        // a quarter of the way back, at (6, 0, 4).
        Vector3D split = to - d * (length / d.getLength());
        if (!isRapidAllowed(split - lastPosition_))
            return linear(split, highFeedRate, 0) && linear(to, plungeFeed, flags);
        ++stats.rapidMoves;
        if (!target().rapid(map(split), flags))
            return false;
        inChain_ = false;
        // The plunge that follows starts at the split point.
        moveTo(split);
        return linear(to, plungeFeed, flags);
    }
    // The replacement drops the rapid's flags, so it cannot open or close a chain.
    if (!isRapidAllowed(d))
        return linear(to, highFeedRate, 0);
    ++stats.rapidMoves;
    inChain_ = false;
    moveTo(to);
    return target().rapid(map(to), flags);
}

// The filter looks at the displacement of the point alone; a change of tool axis plays no part,
// and there is no plunge split.
bool NCMappingStream::rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t flags) {
    if (!isRapidAllowed(to - lastPosition_))
        return linear5D(to, direction, highFeedRate, 0);
    ++stats.rapidMoves;
    inChain_ = false;
    moveTo(to);
    return target().rapid5D(map(to, direction), direction, flags);
}

bool NCMappingStream::linear(const Vector3D& to, double feed, uint32_t flags) {
    if (flags & NCMoveFlags::START) {
        inChain_ = true;
    } else if (!inChain_) {
        Vector3D d = to - lastPosition_;
        if (to.z < lastPosition_.z) {
            // The strict drop in z keeps the length above zero. A displacement of (3, 0, -4) has
            // length 5 and gives 53.1 degrees.
            double angle = std::asin(-d.z / d.getLength()) * Math::DEGREES_PER_RADIAN;
            if (angle > stats.maximumPlungeAngle)
                stats.maximumPlungeAngle = angle;
        }
        ++stats.leadMoves;
    }
    ++stats.linearMoves;
    // Cleared after counting, so a move that carries both START and END is not a lead move.
    if (flags & NCMoveFlags::END)
        inChain_ = false;
    moveTo(to);
    return target().linear(map(to), feed, flags);
}

bool NCMappingStream::linear5D(const Vector3D& to, const Vector3D& direction, double feed, uint32_t flags) {
    ++stats.linearMoves;
    inChain_ = false;
    moveTo(to);
    return target().linear5D(map(to, direction), direction, feed, flags);
}

bool NCMappingStream::arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                            uint32_t flags) {
    return arcCCW(center, to, opposite(normal), feed, flags);
}

bool NCMappingStream::arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                             uint32_t flags) {
    if (flags & NCMoveFlags::START)
        inChain_ = true;
    if (noPosition_)
        return false;
    Arc3D arc(center, lastPosition_, to, normal, Arc3D::ARC_CCW);
    // The radius and chord limits are in output units, but the arc itself is computed unscaled.
    double radius = arc.endRadius * scale;
    double chord = (to - lastPosition_).getLength() * scale;
    // The negated comparison also catches a NaN sweep.
    if (!(arc.sweep > Math::getEpsilon()))
        return true;

    // With `arcMaximumRadius` at its default of 0, no arc of positive radius is kept.
    bool keep = arcMinimumRadius <= radius && radius <= arcMaximumRadius && chord >= arcMinimumChord &&
                std::fabs(arc.endRadius - arc.startRadius) <= MAXIMUM_RADIUS_DRIFT;
    if (linearizeHelicalArcs && arc.advanceVector.getLength() >= Math::getEpsilon())
        keep = false;
    Plane plane = NO_PLANE;
    if (!disableXYArcs && Math::isZero(normal.x) && Math::isZero(normal.y))
        plane = XY_PLANE;
    else if (!disableXZArcs && Math::isZero(normal.x) && Math::isZero(normal.z))
        plane = XZ_PLANE;
    else if (!disableYZArcs && Math::isZero(normal.y) && Math::isZero(normal.z))
        plane = YZ_PLANE;

    if (keep && plane != NO_PLANE) {
        if (!keepArc(center, to, normal, feed, flags, plane, radius, arc.sweep, chord))
            return false;
    } else {
        // With three pieces the points lie at 1/3 and 2/3 of the arc, then at `to` itself, so
        // rounding cannot shift the end. START stays on the first piece and END on the last.
        int count = arc.getSegmentCount(linearizeTolerance);
        uint32_t pieceFlags = flags & ~NCMoveFlags::END;
        for (int i = 1; i < count; ++i) {
            if (!linear(arc.getPoint(static_cast<double>(i) / count), feed, pieceFlags))
                return false;
            pieceFlags &= ~NCMoveFlags::START;
        }
        uint32_t lastFlags = count > 1 ? flags & ~NCMoveFlags::START : flags;
        if (!linear(to, feed, lastFlags))
            return false;
    }
    if (!inChain_)
        ++stats.leadMoves;
    if (flags & NCMoveFlags::END)
        inChain_ = false;
    moveTo(to);
    return true;
}

bool NCMappingStream::keepArc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                              uint32_t flags, int plane, double radius, double sweep, double chord) {
    double axis = plane == XY_PLANE ? normal.z : plane == XZ_PLANE ? normal.y : normal.x;
    // Passed on about the positive axis of the plane: a negative axis turns the
    // arc into the clockwise arc about the opposite normal.
    bool clockwise = axis < 0;
    // The base class is named explicitly because this class's own arcCW leads back through arcCCW
    // to here and would recurse without end. A normal of (0, 0, -1) goes out as arcCW about (0, 0,
    // 1).
    bool sent = clockwise ? FilterNCStream::arcCW(map(center), map(to), opposite(normal), feed, flags)
                          : FilterNCStream::arcCCW(map(center), map(to), normal, feed, flags);
    if (!sent)
        return false;
    ++(clockwise ? stats.clockwiseArcs : stats.counterClockwiseArcs);
    ++(plane == XY_PLANE ? stats.xyPlaneArcs : plane == XZ_PLANE ? stats.xzPlaneArcs : stats.yzPlaneArcs);
    // The first kept arc seeds the extremes; otherwise the minima would stay at their initial 0.
    // The counter may therefore rise only after this test.
    if (stats.keptArcs == 0) {
        stats.minimumArcRadius = stats.maximumArcRadius = radius;
        stats.minimumArcSweep = stats.maximumArcSweep = sweep;
        stats.minimumArcChord = chord;
    } else {
        stats.minimumArcRadius = std::fmin(stats.minimumArcRadius, radius);
        stats.maximumArcRadius = std::fmax(stats.maximumArcRadius, radius);
        stats.minimumArcSweep = std::fmin(stats.minimumArcSweep, sweep);
        stats.maximumArcSweep = std::fmax(stats.maximumArcSweep, sweep);
        stats.minimumArcChord = std::fmin(stats.minimumArcChord, chord);
    }
    ++stats.keptArcs;
    return true;
}

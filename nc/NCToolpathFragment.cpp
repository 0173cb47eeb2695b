// Building and reading the fragments of an NCToolpath.

#include <cmath>

#include "geometry/Arc3D.h"
#include "geometry/Math.h"
#include "nc/NCToolpath.h"

using Fragment = NCToolpath::Fragment;
using Move = NCToolpath::Move;

// Adds the move with its length and bounds but leaves `directions` to the callers. The length is
// measured between the rounded single-precision points, the same ones lengthTo() and locate()
// measure; the bounds take the unrounded point.
void Fragment::store(const Vector3D& point, float feed, int32_t moveFlags) {
    Move move;
    move.flags = moveFlags;
    move.x = static_cast<float>(point.x);
    move.y = static_cast<float>(point.y);
    move.z = static_cast<float>(point.z);
    move.feed = feed;
    // The first point replaces the bounds, since extending the zeros left by reset() would pull
    // the origin into the box.
    if (moves.empty()) {
        minimum = point;
        maximum = point;
    } else {
        minimum = Vector3D::minimum(minimum, point);
        maximum = Vector3D::maximum(maximum, point);
        length += static_cast<double>(moves.back().point().distanceTo(move.point()));
    }
    moves.push_back(move);
}

// Axes are either absent or one per move. When the first move with an axis follows plain ones,
// those get the default axis here.
void Fragment::fitDirections(size_t count) { directions.resize(count, DEFAULT_TOOL_AXIS_F); }

void Fragment::addMove(const Vector3D& point, float feed) { addMove(point, feed, 0); }

void Fragment::addMove(const Vector3D& point, float feed, int moveFlags) {
    store(point, feed, moveFlags);
    flags |= static_cast<uint32_t>(moveFlags) & HAS_INTERMEDIATE;
    if (!directions.empty())
        directions.push_back(DEFAULT_TOOL_AXIS_F);
}

void Fragment::addMove5D(const Vector3D& point, const Vector3D& axis, float feed) {
    fitDirections(moves.size());
    store(point, feed, 0);
    directions.emplace_back(axis);
}

// This overload does not pad, so `directions` must already be as long as `moves`; addRapid5D()
// sees to that first.
void Fragment::addMove5D(const Vector3D& point, const Vector3D& axis, float feed, int moveFlags) {
    store(point, feed, moveFlags);
    flags |= static_cast<uint32_t>(moveFlags) & HAS_INTERMEDIATE;
    directions.emplace_back(axis);
}

// The negative feed is what marks a rapid; exportTo() and TimeRule::minutes() tell it by that.
void Fragment::addRapid(const Vector3D& point, int moveFlags) { addMove(point, -1.0f, moveFlags); }

void Fragment::addRapid5D(const Vector3D& point, const Vector3D& axis, int moveFlags) {
    fitDirections(moves.size());
    addMove5D(point, axis, -1.0f, moveFlags);
}

// The arc's start is not added, so it must already be the last move. With 4 segments the points at
// 0.25, 0.5 and 0.75 are intermediate and the one at 1.0 ends the motion, which lets stepping
// treat the arc as one.
void Fragment::addArc(const Arc3D& arc, float feed, double tolerance, int moveFlags) {
    int base = moveFlags | Move::ARC;
    if (std::fabs(arc.endRadius - arc.startRadius) > 1e-4)
        base |= Move::SPIRAL;
    if (std::fabs(arc.advance) > 1e-6)
        base |= Move::HELICAL;
    int count = arc.getSegmentCount(tolerance);
    // More than half a turn in fewer than three chords would cut across the circle.
    double step = 1.0 / count;
    if (arc.sweep > Math::getPi() && count < 3) {
        count = 3;
        step = 1.0 / 3.0;
    }
    for (int i = 1; i < count; ++i)
        addMove(arc.getPoint(i * step), feed, base | Move::INTERMEDIATE);
    addMove(arc.getPoint(1.0), feed, base);
}

Vector3D Fragment::firstPoint() const {
    return moves.empty() ? Vector3D() : moves.front().point().toVector3D();
}

Vector3D Fragment::lastPoint() const {
    return moves.empty() ? Vector3D() : moves.back().point().toVector3D();
}

Vector3D Fragment::firstAxis() const {
    return directions.empty() ? DEFAULT_TOOL_AXIS : directions.front().toVector3D();
}

Vector3D Fragment::lastAxis() const {
    return directions.empty() ? DEFAULT_TOOL_AXIS : directions.back().toVector3D();
}

// Sums from the front on each call, so the cost grows with n. An n past the last move gives the
// stored length.
double Fragment::lengthTo(size_t n) const {
    if (moves.empty())
        return 0;
    if (n >= moves.size())
        return length;
    double sum = 0;
    for (size_t i = 1; i <= n; ++i)
        sum += static_cast<double>(moves[i - 1].point().distanceTo(moves[i].point()));
    return sum;
}

Vector3D Fragment::directionAt(size_t n) const {
    if (directions.empty())
        return DEFAULT_TOOL_AXIS;
    return directions[std::min(n, directions.size() - 1)].toVector3D();
}

void Fragment::moveAt(size_t n, Vector3D& point, Vector3D& axis) const {
    if (moves.empty()) {
        point = Vector3D();
        axis = DEFAULT_TOOL_AXIS;
        return;
    }
    size_t i = std::min(n, moves.size() - 1);
    point = moves[i].point().toVector3D();
    axis = directionAt(i);
}

// Gives the move at which the motion holding move n starts: with moves 1 and 2 intermediate, n = 3
// goes back to 0. For n above 0 the fragment must have moves, which motionBoundingBox() checks
// beforehand.
uint32_t Fragment::previousMotionEnd(uint32_t n) const {
    if (n == 0)
        return 0;
    uint32_t j = std::min<uint32_t>(n, getMoveCount()) - 1;
    while (j > 0 && (moves[j].flags & Move::INTERMEDIATE) != 0)
        --j;
    return j;
}

// A fragment that breaks off inside an arc has no proper end there, so its last move serves as
// one.
uint32_t Fragment::motionEnd(uint32_t n) const {
    if (moves.empty())
        return 0;
    uint32_t last = getMoveCount() - 1;
    uint32_t j = std::min(n, last);
    while (j < last && (moves[j].flags & Move::INTERMEDIATE) != 0)
        ++j;
    return j;
}

// The ordinal -1 stands for not yet numbered by buildDistanceIndex().
void Fragment::reset() {
    ordinal = -1;
    section = 0;
    movementType = 2;
    moves.clear();
    directions.clear();
    minimum = Vector3D();
    maximum = Vector3D();
    length = 0;
    flags = 0;
}

/*
 * Thins a stream of motion records by replacing runs of short moves with longer lines or arcs.
 * add() queues records that share movement type and attribute in a ring, while arcs it keeps
 * bypass the queue. step() takes records from the head, as an arc or as a line that keeps the
 * skipped points in tolerance. Results go through emitRecord(), which holds one record back in
 * pending so that it can still be extended, before emitSegment() gets it. Reductions are measured
 * from currentPosition. The input must end with finish(true), or the held record is not passed on.
 */
#include "nc/CommonOptimizationFilter.h"

#include <algorithm>
#include <cmath>

#include "geometry/Arc3D.h"
#include "geometry/Math.h"

namespace {

constexpr uint32_t WINDOW_SLOTS = 4097;
// A line nearly parallel to a coordinate plane gets the corner check.
constexpr double CORNER_AXIS_DIFFERENCE = 0.001;
// Squared deviation factor (0.001 T)^2 of the intake's long-point rule and of the merge.
constexpr double COLLINEAR_FACTOR = 1e-6;

// A reductionSquared of 0 switches off the first limit only. With toleranceSquared = 0.0001 the
// second limit is 0.0001 * 1e-6 = 1e-10, a deviation of 0.00001.
bool withinReduction(double squaredDeviation, double reductionSquared, double toleranceSquared) {
    return (reductionSquared == 0 || squaredDeviation < reductionSquared) &&
           squaredDeviation < toleranceSquared * COLLINEAR_FACTOR;
}

}  // namespace

// The cross product's length is base times height, so dividing its square by the squared base
// leaves the squared distance to the endless line: p = (5, 2, 0) against (0, 0, 0) to (10, 0, 0)
// gives 400 / 100 = 4. When a and b nearly coincide, the distance to a avoids dividing by about
// zero.
double CommonOptimizationFilter::squaredDistanceToLine(const Vector3D& p, const Vector3D& a,
                                                       const Vector3D& b) {
    Vector3D line = b - a;
    double lengthSquared = line.getSquaredLength();
    Vector3D offset = p - a;
    if (lengthSquared <= Math::getSquaredEpsilon())
        return offset.getSquaredLength();
    return offset.cross(line).getSquaredLength() / lengthSquared;
}

CommonOptimizationFilter::CommonOptimizationFilter() : window(WINDOW_SLOTS) {
    points.reserve(WINDOW_SLOTS + 1);
}

// Does not check for a full ring, so callers use makeRoom() first.
void CommonOptimizationFilter::append(const OptimizationRecord& record) {
    window[(head + count) % window.size()] = record;
    ++count;
}

// Moves the head without clearing slots: from 4095, dropping 3 gives 4098 % 4097 = 1. n must not
// exceed count, which is unsigned.
void CommonOptimizationFilter::dropHead(uint32_t n) {
    head = static_cast<uint32_t>((head + n) % window.size());
    count -= n;
}

// Caps the queue at 4096 records even for a larger capacity; at the limit one step() has to free
// space, and its failure is passed on.
bool CommonOptimizationFilter::makeRoom() {
    uint32_t limit = std::min<uint32_t>(capacity, static_cast<uint32_t>(window.size() - 1));
    return count < limit || step();
}

void CommonOptimizationFilter::resetRun() {
    runMovementType = -1;
    runAttribute = -2.0;
}

bool CommonOptimizationFilter::drain() {
    while (count > 0)
        if (!step())
            return false;
    return true;
}

void CommonOptimizationFilter::restartAt(const Vector3D& point) {
    currentPosition = point;
    lastInput = point;
    // With nothing pending, emitRecord() takes pendingStart from pending.position, so the restart
    // point has to be put there too.
    if (pending.kind == 0)
        pending.position = point;
    startKnown = true;
}

bool CommonOptimizationFilter::add(const OptimizationRecord& record) {
    if (firstRecord) {
        firstRecord = false;
        lastInput = record.position;
        if (!emitRecord(record))
            return false;
        // Set after emitRecord(), which clears the flag. A first line whose start is unknown must
        // not be merged, because pendingStart is then no real start point.
        pendingFromUnknown = !startKnown;
        return true;
    }
    if (record.movementType != runMovementType ||
        (runMovementType != -1 && std::fabs(runAttribute - record.attribute) >= Math::getEpsilon())) {
        if (!drain())
            return false;
        resetRun();
    }
    if (keepArcs && record.isArc()) {
        if (count > 0 && (record.kind == 5 || record.kind == 6)) {
            // Short arcs join the reduction as one to three lines.
            Arc3D arc(record.center, at(count - 1).position, record.position, record.normal,
                      record.kind == 5 ? Arc3D::ARC_CCW : Arc3D::ARC_CW);
            int n = arc.getSegmentCount(tolerance / 100);
            if (n < 4) {
                if (n < 1)
                    return true;
                for (int i = 1; i <= n; ++i) {
                    // Copying the record keeps movement type and attribute, so the lines stay in
                    // the current run. With n = 3 they end at the arc parameters 1/3, 2/3 and 1.
                    OptimizationRecord line = record;
                    line.kind = 2;
                    line.position = arc.getPoint(static_cast<double>(i) / n);
                    if (!makeRoom())
                        return false;
                    append(line);
                }
                lastInput = record.position;
                return true;
            }
        }
        // finish(false) empties the window first to keep the order, and clears the run, which is
        // why the run is set again below.
        if (!finish(false) || !emitRecord(record))
            return false;
        runMovementType = record.movementType;
        runAttribute = record.attribute;
        lastInput = record.position;
        return true;
    }
    if (count > 0) {
        const OptimizationRecord& last = at(count - 1);
        if ((record.position - last.position).getSquaredLength() < toleranceSquared / 10000)
            return true;
        if (count >= 2 && last.isLinear() && record.isLinear()) {
            const Vector3D& before = at(count - 2).position;
            if ((last.position - before).getSquaredLength() > 5 * tolerance &&
                (record.position - last.position).getSquaredLength() > 5 * tolerance &&
                withinReduction(squaredDistanceToLine(last.position, before, record.position),
                                reductionToleranceSquared, toleranceSquared)) {
                // The middle point lies close enough to the line, so the new record takes over its
                // slot and count stays the same.
                at(count - 1) = record;
                lastInput = record.position;
                return true;
            }
        }
    } else {
        runMovementType = record.movementType;
        runAttribute = record.attribute;
    }
    if (!makeRoom())
        return false;
    append(record);
    lastInput = record.position;
    return true;
}

bool CommonOptimizationFilter::step() {
    if (count == 0)
        return true;
    const OptimizationRecord& first = at(0);
    if (first.kind == 2 && first.movementType != 0 && arcPlanes) {
        // 0 means failure and 2 means the step is done; other results fall through to the line
        // reduction.
        int found = tryArc();
        if (found == 0)
            return false;
        if (found == 2)
            return true;
    }
    // reduceHead() returns less than count, so at least one record remains after the drop; it is
    // the line's end and is emitted next.
    if (reducePoints && (at(0).kind == 1 || at(0).kind == 2))
        dropHead(reduceHead());
    return emitHead();
}

// The number of head records that the line from currentPosition to a later
// record replaces.
uint32_t CommonOptimizationFilter::reduceHead() {
    const Vector3D c = currentPosition;
    // Longest line by bisection.
    uint32_t lo = 0;
    uint32_t hi = count;
    while (lo != hi) {
        // mid is the trial end, and the records before it must lie close to the line. With count =
        // 5 and every trial passing, mid runs 2, 3, 4, then equals lo and stops at 4, so four
        // records are replaced.
        uint32_t mid = lo + (hi - lo) / 2;
        if (mid == lo)
            break;
        const Vector3D& end = at(mid).position;
        bool passes = true;
        for (uint32_t i = 0; i < mid && passes; ++i)
            passes = squaredDistanceToLine(at(i).position, c, end) <= reductionToleranceSquared;
        (passes ? lo : hi) = mid;
    }
    uint32_t e = lo;

    // Corner check: a short step past the middle of the line that starts a curve
    // ends the line before it.
    Vector3D end = at(e).position;
    Vector3D span = end - c;
    if (e > 0 && (std::fabs(span.x) < CORNER_AXIS_DIFFERENCE || std::fabs(span.y) < CORNER_AXIS_DIFFERENCE ||
                  std::fabs(span.z) < CORNER_AXIS_DIFFERENCE)) {
        double length = span.getLength();
        double largest = 0;
        double sum = 0;
        Vector3D previous = c;
        for (uint32_t r = 0; r < e; ++r) {
            const Vector3D& p = at(r).position;
            double stepLength = (p - previous).getLength();
            previous = p;
            sum += stepLength;
            // For a line of length 10, only steps under 2.5 that end beyond 5 of travelled length
            // are examined.
            if (!(stepLength < 0.25 * length && sum > 0.5 * length))
                continue;
            double deviation = squaredDistanceToLine(p, c, end);
            // r > 0 also keeps r - 1 below from wrapping, since r is unsigned.
            if (deviation > 5 * largest && r > 0) {
                bool corner = false;
                if (arcPlanes) {
                    for (const Plane& plane : PLANES)
                        if (this->*plane.enabled) {
                            double radius = circleThroughRest(plane, r).radius;
                            if (radius > 0 && radius < 0.5 * maximumRadius) {
                                corner = true;
                                break;
                            }
                        }
                } else {
                    corner = squaredDistanceToLine(at(r + 1).position, c, end) > 5 * largest;
                }
                if (corner) {
                    e = r - 1;
                    break;
                }
            }
            largest = std::max(largest, deviation);
        }
    }

    // End adjustment: a short last step after a long line ends the line one record early.
    if (e >= 2) {
        const Vector3D& f = at(e - 1).position;
        // These are squared lengths, so the factor 100 means ten times as long: 50 against a step
        // of 4 gives 2500 > 1600, and e drops by one.
        if ((f - c).getSquaredLength() > 100 * (f - at(e - 2).position).getSquaredLength())
            e = e - 1;
    }
    return e;
}

bool CommonOptimizationFilter::emitHead() {
    OptimizationRecord record = at(0);
    // The head is dropped only after it was passed on, so a failure leaves it in the window.
    if (!emitRecord(record))
        return false;
    dropHead(1);
    return true;
}

bool CommonOptimizationFilter::finish(bool emitPending) {
    if (!drain())
        return false;
    resetRun();
    if (emitPending && pending.kind != 0) {
        if (!emitSegment(pending, 0))
            return false;
        pending.kind = 0;
    }
    return true;
}

bool CommonOptimizationFilter::emitRecord(const OptimizationRecord& record) {
    // A held line is extended while its end lies close to the line from pendingStart to the new
    // point. pendingStart stays as it is, so later tests still begin at the line's origin.
    if (pending.kind != 0 && !pendingFromUnknown && pending.isLinear() && record.isLinear() &&
        pending.movementType == record.movementType && pending.attribute == record.attribute &&
        withinReduction(squaredDistanceToLine(pending.position, pendingStart, record.position),
                        reductionToleranceSquared, toleranceSquared)) {
        pending = record;
        Vector3D direction = record.position - currentPosition;
        if (direction.isNonZero())
            lastDirection = direction.normalized();
        return true;
    }
    // The held record leaves only now because emitSegment() also receives the movement type of its
    // successor.
    if (pending.kind != 0 && !emitSegment(pending, record.movementType))
        return false;
    pendingStart = pending.position;
    pending = record;
    pendingFromUnknown = false;

    Vector3D direction;
    if (record.isLinear()) {
        direction = record.position - currentPosition;
    } else if (record.isArc()) {
        // Kinds 6 and 8 get the opposite normal so that one counterclockwise construction covers
        // both senses.
        Vector3D normal = record.kind == 6 || record.kind == 8 ? -record.normal : record.normal;
        Arc3D arc(record.center, currentPosition, record.position, normal, Arc3D::ARC_CCW);
        direction = record.kind <= 6 ? arc.endTangent() : arc.perpendicular;
    }
    if (direction.isNonZero())
        lastDirection = direction.normalized();
    // Moved last, since the direction above is measured from the old position.
    currentPosition = record.position;
    return true;
}

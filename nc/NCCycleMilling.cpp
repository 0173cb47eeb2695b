// The milling expansions of NCCycle: helices, thread and bore milling, the
// circular pocket, thread turning and the NURBS placeholder.

#include <algorithm>
#include <cmath>

#include "geometry/Arc3D.h"
#include "geometry/Math.h"
#include "nc/NCCycle.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCStream.h"

namespace {

// Marks a move that is a whole cutting chain by itself. When helix has to split such a move, the
// two bits end up on its first and last segment.
constexpr uint32_t CHAIN = NCMoveFlags::START | NCMoveFlags::END;
// Up to 355 degrees a helix is one arc; beyond, segments of at most 270 degrees.
constexpr double SINGLE_ARC_SWEEP = 6.19591884457987;
constexpr double SEGMENT_SWEEP = 4.71238898038469;

// `center` moved by the radius in the direction `angle`, in x and y.
Vector3D onCircle(const Vector3D& center, double radius, double angle) {
    return Vector3D(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle), center.z);
}

// The passes of thread and bore milling grow outward by twice the stepover; the
// last cuts the full diameter.
double passDiameter(double diameter, uint32_t steps, double stepover, uint32_t pass) {
    // With diameter 10, 3 steps and a stepover of 0.5 the passes are 8, 9 and 10. `pass` must stay
    // below `steps`, because the unsigned difference would otherwise wrap or give more than the
    // full diameter.
    return diameter - (2.0 * (steps - pass) - 2) * stepover;
}

bool tooManySteps(double span, double step) {
    // Written as a negated comparison so that NaN also counts as too many, as do an infinite span
    // and a positive span over a zero step. A negative step would pass, so callers reject it
    // first.
    return !(std::isfinite(span) && span / step <= NCCycle::MAXIMUM_STEPS);
}

}  // namespace

// Moves from `position` to `end` around the axis through `center` along `n`, turning by `sweep`
// radians, negative for clockwise. `n` must have unit length, since heights along it are taken as
// dot products. Start and end may differ in height and radius; a split helix interpolates both
// evenly, and `position` follows each accepted segment.
bool NCCycle::helix(const Vector3D& center, const Vector3D& end, const Vector3D& n, double sweep, double feed,
                    uint32_t flags) {
    if (nativeHelix) {
        // The centre is moved along the normal to the height of the end point, whereas the arcs
        // below begin with a centre at the height of the start.
        if (!out().circular(center + n * (end - center).dot(n), end, n, sweep, feed, flags))
            return false;
        position = end;
        return true;
    }
    const Vector3D start = position;
    const Vector3D rise = n * (end - start).dot(n);
    // The centre is projected into the plane of the start point so that `r0` is a pure radius
    // without any height in it. `endOffset` drops the rise for the same reason.
    const Vector3D origin = center + n * (start - center).dot(n);
    const double r0 = (start - origin).getLength();
    const Vector3D endOffset = end - rise - origin;
    const double r1 = endOffset.getLength();
    const Vector3D u =
        endOffset.getSquaredLength() < Math::getSquaredEpsilon() ? Vector3D(0, 0, 1) : endOffset * (1 / r1);
    // `u` points from the axis to the end point and `v` a quarter turn further in the direction of
    // travel, so a negative angle is a point the tool passes before the end. Reversing `v` lets
    // one formula serve both directions.
    const Vector3D v = n.cross(u) * (sweep >= 0 ? 1.0 : -1.0);
    const double magnitude = std::fabs(sweep);
    // Two full turns are 12.57 radians; divided by 4.71 that is 2.67, so three segments of 240
    // degrees are asked for.
    const int count = magnitude <= SINGLE_ARC_SWEEP
                          ? 1
                          : Arc3D::boundSegmentCount(1 + std::floor(magnitude / SEGMENT_SWEEP));
    if (count == 1)
        return sweep >= 0 ? arcCCWTo(origin, end, n, feed, flags) : arcCWTo(origin, end, n, feed, flags);
    for (int i = 1; i <= count; ++i) {
        double t = static_cast<double>(i) / count;
        // Angles count back from the end point: two turns in three segments give -480, -240 and 0
        // degrees. The start angle follows from the sweep and is not read from `position`, so the
        // caller must pass a sweep that fits both points.
        double theta = -(1 - t) * magnitude;
        double rho = (1 - t) * r0 + t * r1;
        Vector3D segmentCenter = origin + rise * t;
        // The last segment ends exactly at the end point.
        Vector3D segmentEnd =
            i == count ? end : segmentCenter + u * (rho * std::cos(theta)) + v * (rho * std::sin(theta));
        // The chain opens on the first segment and closes on the last, so a split helix still
        // reads as one chain.
        uint32_t segmentFlags = i == 1 ? flags : flags & ~NCMoveFlags::START;
        if (i < count)
            segmentFlags = (segmentFlags & ~NCMoveFlags::END) | NCMoveFlags::SEGMENT_MARK;
        bool ok = sweep >= 0 ? out().arcCCW(segmentCenter, segmentEnd, n, feed, segmentFlags)
                             : out().arcCW(segmentCenter, segmentEnd, n, feed, segmentFlags);
        if (!ok)
            return false;
        position = segmentEnd;
    }
    return true;
}

bool NCCycle::arcTo(const Vector3D& center, const Vector3D& end, const Vector3D& normal, double feed,
                    uint32_t flags) {
    // The sweep is measured from the current position, so the tool must already stand at the start
    // of the arc.
    double sweep = Arc3D(center, position, end, normal, Arc3D::ARC_CCW).sweep;
    return helix(center, end, normal, sweep, feed, flags);
}

// Checks what thread and bore milling share and settles who offsets the path. Computer
// compensation draws the path in by the tool radius and sets no bits; control compensation leaves
// the path on the contour, with a tool diameter of 0; the wear modes combine a path already drawn
// in with a compensation bit. The out parameters are meaningful only when the answer is true.
bool NCCycle::setUpMillingPass(double pitch, int compensation, int direction, uint32_t& bits,
                               double& toolDiameter, bool& computer) {
    if (pitch <= 0) {
        onError(NCCycleError::PITCH);
        return false;
    }
    if (turning) {
        onError(NCCycleError::TURNING_MODE);
        return false;
    }
    const bool conventional = direction != 0;
    computer = forceComputerCompensation || compensation == NCCompensation::COMPUTER;
    if (computer) {
        bits = 0;
        toolDiameter = tool.getEffectiveDiameter();
        return true;
    }
    const uint32_t left = NCMoveFlags::COMPENSATION_LEFT;
    const uint32_t right = NCMoveFlags::COMPENSATION_RIGHT;
    switch (compensation) {
        case NCCompensation::CONTROL:
        case NCCompensation::WEAR:
            // A climb cut runs counter-clockwise inside the hole, which puts the cutter to the
            // left of the wall it follows. A conventional cut runs the other way round and takes
            // the right side; inverse wear swaps the two.
            bits = conventional ? right : left;
            toolDiameter = compensation == NCCompensation::WEAR ? tool.getEffectiveDiameter() : 0;
            return true;
        case NCCompensation::INVERSE_WEAR:
            bits = conventional ? left : right;
            toolDiameter = tool.getEffectiveDiameter();
            return true;
        default:
            return false;
    }
}

// The milling passes send their circles counter-clockwise about this normal, so turning it over is
// what makes a conventional cut run clockwise.
Vector3D NCCycle::millingNormal(int direction) const {
    // Subtracted from zero so that no coordinate reads -0.
    return direction == 0 ? getAxisVector() : Vector3D() - getAxisVector();
}

// Comes down over `a` in stages: with clearance 10, retract 2 and stock 0 it goes to height 10,
// rapids to 2 and feeds to 0. A stage whose heights are equal or reversed is left out, which still
// counts as success.
bool NCCycle::approach(const Vector3D& a, double clearance, double retract, double stock, double feed) {
    if (!positionAt(a, clearance))
        return false;
    if (clearance > retract && !rapidTo(withHeight(a, retract)))
        return false;
    Vector3D atStock = withHeight(a, stock);
    return !(retract > stock && atStock != position) || linearDirect(atStock, feed, 0);
}

// Goes straight up before any sideways move, so the tool has risen when it crosses to the centre.
// `startHeight` is the height from before the approach, which is why the passes read it ahead of
// their first move.
bool NCCycle::leaveHole(const Vector3D& center, uint32_t options, double clearance, double startHeight,
                        bool lastPoint) {
    double height = finalHeight(options, clearance, startHeight);
    if (!rapidTo(withHeight(position, height)))
        return false;
    return !lastPoint || rapidTo(withHeight(center, height));
}

// Cuts the thread as one helix between the bottom and the stock height. A bottom-up pass goes down
// the centre, feeds out to the wall and climbs; a top-down pass comes down directly over the start
// of the helix and returns to the centre at the bottom.
bool NCCycle::threadMillingPass(const Vector3D& p, double clearance, double retract, double stock,
                                double depth, double diameter, double pitch, double feed, double dwell,
                                int direction, int compensation, bool lastPoint, uint32_t options,
                                bool rightHand) {
    uint32_t bits = 0;
    double toolDiameter = 0;
    bool computer = false;
    if (!setUpMillingPass(pitch, compensation, direction, bits, toolDiameter, computer))
        return false;
    const double rho = std::max(diameter - toolDiameter, 0.0) / 2;
    // Holds radians, not a number of turns: depth 10 at pitch 2 is 5 turns, so 31.4. The negated
    // test that follows also stops a NaN.
    const double turns = depth / pitch * Math::getTwoPi();
    if (!(turns <= maximumTurns * Math::getTwoPi())) {
        onError(NCCycleError::TOO_MANY_TURNS);
        return false;
    }
    // Right-hand conventional and left-hand climb cut from the top down.
    const bool topDown = rightHand == (direction != 0);
    const double phi = topDown ? -turns : turns;
    const double bottom = stock - depth;
    const Vector3D c = withHeight(p, bottom);
    const Vector3D n = millingNormal(direction);
    const Vector3D threadStart = withHeight(onCircle(c, rho, 0), bottom);
    const Vector3D threadEnd = withHeight(onCircle(p, rho, phi), stock);
    const Vector3D a = withHeight(topDown ? onCircle(p, rho, phi) : p, clearance);

    const double startHeight = heightOf(position);
    if (!approach(a, clearance, retract, stock, feed))
        return false;
    // A cutter as wide as the thread leaves no circle to follow; unlike bore milling, the pass
    // does not fall back to a plunge.
    if (rho <= Math::getEpsilon())
        return false;
    if (!topDown) {
        if (c != position && !linearDirect(c, feed, 0))
            return false;
        // With compensation by the control, this line from the centre to the wall already carries
        // the side bit, so the offset is requested before the helix begins.
        if (!feedTo(threadStart, feed, bits))
            return false;
    }
    if (!helix(c, topDown ? threadStart : threadEnd, n, turns, feed, bits | CHAIN) || !dwellFor(dwell))
        return false;
    if (topDown) {
        // Back to the centre without compensation bits, so that the rapid out of the hole does not
        // run along the finished thread.
        if (position != c && !linearDirect(c, feed, 0))
            return false;
    } else if (!computer) {
        // Lead out to the centre at the top of the thread.
        Vector3D top = withHeight(c, stock);
        if (top != position && !linearDirect(top, feed, 0))
            return false;
    }
    return leaveHole(c, options, clearance, startHeight, lastPoint);
}

bool NCCycle::threadMilling(const Vector3D& p, double clearance, double retract, double stock, double depth,
                            uint32_t numberOfSteps, double stepover, double diameter, double pitch,
                            double feed, double dwell, int direction, int compensation, bool lastPoint,
                            uint32_t options, bool rightHand) {
    // Zero steps is a success with nothing cut, while a diameter of zero or less is a failure.
    if (diameter <= 0 || numberOfSteps == 0)
        return diameter > 0;
    // With a positive stepover the first pass is the smallest, so testing it alone rejects an
    // impossible series before any move is sent: diameter 4 with 3 steps of 1 would begin at 0.
    if (passDiameter(diameter, numberOfSteps, stepover, 0) <= 0)
        return false;
    // The repeat is done here by running the last pass a second time, approach and retract
    // included, so the bit is not handed to the pass itself.
    const uint32_t passOptions = options & ~REPEAT_PASS;
    for (uint32_t i = 0; i < numberOfSteps; ++i) {
        bool repeat = i + 1 == numberOfSteps && (options & REPEAT_PASS) != 0;
        for (int run = repeat ? 2 : 1; run > 0; --run) {
            if (!threadMillingPass(p, clearance, retract, stock, depth,
                                   passDiameter(diameter, numberOfSteps, stepover, i), pitch, feed, dwell,
                                   direction, compensation, lastPoint, passOptions, rightHand))
                return false;
        }
    }
    return true;
}

// Winds down to the bottom, finishes it with a full circle, returns to the centre and retracts.
// When the tool leaves no room to circle, it feeds straight down the centre instead.
bool NCCycle::boreMillingPass(const Vector3D& p, double clearance, double retract, double stock, double depth,
                              double diameter, double pitch, double feed, int direction, int compensation,
                              bool lastPoint, uint32_t options) {
    uint32_t bits = 0;
    double toolDiameter = 0;
    bool computer = false;
    if (!setUpMillingPass(pitch, compensation, direction, bits, toolDiameter, computer))
        return false;
    const double rho = std::max(diameter - toolDiameter, 0.0) / 2;
    const double bottom = stock - depth;
    const Vector3D c = withHeight(p, bottom);
    const Vector3D n = millingNormal(direction);
    const Vector3D helixEnd = withHeight(onCircle(c, rho, 0), bottom);
    const double turns = depth / pitch * Math::getTwoPi();
    if (!(turns <= maximumTurns * Math::getTwoPi())) {
        onError(NCCycleError::TOO_MANY_TURNS);
        return false;
    }
    const Vector3D helixStart = withHeight(onCircle(p, rho, -turns), clearance);
    // Computer compensation approaches directly over the wall path. The other modes come down at
    // the centre, because they need the feed out to the wall to bring in the compensation bits.
    const Vector3D a = computer ? helixStart : withHeight(p, clearance);

    const double startHeight = heightOf(position);
    if (!approach(a, clearance, retract, stock, feed))
        return false;
    if (rho > Math::getEpsilon()) {
        const bool repeat = (options & REPEAT_PASS) != 0;
        if (!computer && !feedTo(withHeight(helixStart, stock), feed, bits))
            return false;
        // The chain opened here is closed by the last bottom circle, so helix and circles form one
        // cut.
        if (!helix(c, helixEnd, n, turns, feed, bits | NCMoveFlags::START))
            return false;
        // A full circle at the bottom, twice with the repeat bit.
        if (!out().circleCCW(c, helixEnd, n, feed, repeat ? bits : bits | NCMoveFlags::END))
            return false;
        if (repeat && !out().circleCCW(c, helixEnd, n, feed, bits | NCMoveFlags::END))
            return false;
        if (computer) {
            // A half circle leaves the wall tangentially: with the centre at 0 and the wall path
            // at 4, it turns about 2 with radius 2 and ends at 0.
            if (!out().arcCCW((helixEnd + c) * 0.5, c, n, feed, 0))
                return false;
        } else if (position != c && !out().linear(c, feed, 0)) {
            return false;
        }
        // The moves to the centre went straight to out(), so the position is set here for
        // leaveHole, which rises from it.
        position = c;
    } else if (!linearDirect(c, feed, CHAIN)) {
        return false;
    }
    return leaveHole(c, options, clearance, startHeight, lastPoint);
}

// Each diameter is a complete pass with its own approach and retract. Unlike in thread milling, a
// repeat adds a second bottom circle and not a second pass.
bool NCCycle::boreMilling(const Vector3D& p, double clearance, double retract, double stock, double depth,
                          uint32_t numberOfSteps, double stepover, double diameter, double pitch, double feed,
                          int direction, int compensation, bool lastPoint, uint32_t options) {
    if (diameter <= 0 || numberOfSteps == 0)
        return diameter > 0;
    if (passDiameter(diameter, numberOfSteps, stepover, 0) <= 0)
        return false;
    for (uint32_t i = 0; i < numberOfSteps; ++i) {
        // Only the last diameter gets the repeat circle.
        uint32_t passOptions = i + 1 == numberOfSteps ? options : options & ~REPEAT_PASS;
        if (!boreMillingPass(p, clearance, retract, stock, depth,
                             passDiameter(diameter, numberOfSteps, stepover, i), pitch, feed, direction,
                             compensation, lastPoint, passOptions))
            return false;
    }
    return true;
}

// Clears the pocket level by level: plunge at the centre, widen with pocketLevel, return to the
// centre, go deeper. A tool that leaves no radius to mill drills the hole instead.
bool NCCycle::circularPocketMilling(const Vector3D& p, double clearance, double retract, double stock,
                                    double depth, double incrementalDepth, double stepover, double diameter,
                                    double feed, double plungeFeed, int direction, uint32_t options) {
    if (incrementalDepth <= 0) {
        onError(NCCycleError::INCREMENTAL_DEPTH);
        return false;
    }
    if (diameter <= 0) {
        onError(NCCycleError::DIAMETER);
        return false;
    }
    if (stepover <= 0) {
        onError(NCCycleError::STEPOVER);
        return false;
    }
    const double rho = std::max(diameter - tool.getEffectiveDiameter(), 0.0) / 2;
    if (rho <= Math::getEpsilon())
        return drilling(p, clearance, retract, stock, depth, plungeFeed, 0);
    // Each half circle of a level widens the reach by half a stepover, so a level takes about 2 *
    // rho / stepover of them: radius 10 at stepover 4 gives 5.
    if (tooManySteps(depth, incrementalDepth) || tooManySteps(2 * rho, stepover)) {
        onError(NCCycleError::TOO_MANY_STEPS);
        return false;
    }
    const double bottom = stock - depth;
    const double startHeight = heightOf(position);
    if (!approach(p, clearance, retract, stock, plungeFeed))
        return false;
    double level = stock;
    for (int count = 0;; ++count) {
        // The step count was checked above; this still ends the loop when a step is too small to
        // change `level` in floating point.
        if (count > MAXIMUM_STEPS + 1) {
            onError(NCCycleError::TOO_MANY_STEPS);
            return false;
        }
        level -= incrementalDepth;
        // The tolerance lets a depth that is a multiple of the step end without an extra sliver.
        // From stock 0, depth 5 in steps of 2 gives levels -2, -4 and -5.
        const bool last = level < bottom + Math::getEpsilon();
        if (last)
            level = bottom;
        const Vector3D center = withHeight(p, level);
        if (center != position && !linearDirect(center, plungeFeed, 0))
            return false;
        if (!pocketLevel(center, stepover, diameter, feed, direction, last ? options & REPEAT_PASS : 0))
            return false;
        // The level ends at the wall, and the next plunge has to start from the centre or it would
        // cut a slanted line.
        if (center != position && !linearDirect(center, feed, 0))
            return false;
        if (last)
            break;
    }
    return rapidTo(withHeight(p, finalHeight(options, clearance, startHeight)));
}

// Widens from where the tool stands out to the pocket radius, at the tool's present height; the
// height of `levelCenter` is not used.
bool NCCycle::pocketLevel(const Vector3D& levelCenter, double stepover, double diameter, double feed,
                          int direction, uint32_t options) {
    if (stepover <= 0) {
        onError(NCCycleError::STEPOVER);
        return false;
    }
    const double rho = std::max(diameter - tool.getEffectiveDiameter(), 0.0) / 2;
    if (rho <= 0) {
        onError(NCCycleError::NO_ROOM);
        return false;
    }
    if (tooManySteps(2 * rho, stepover)) {
        onError(NCCycleError::TOO_MANY_STEPS);
        return false;
    }
    const Vector3D n = millingNormal(direction);
    const Vector3D c = withHeight(levelCenter, heightOf(position));
    const Vector3D offset = position - c;
    const double w = offset.getLength();
    const Vector3D e =
        offset.getSquaredLength() < Math::getSquaredEpsilon() ? Vector3D(1, 0, 0) : offset.normalized();
    const bool repeat = (options & REPEAT_PASS) != 0;
    if (w < rho) {
        // A tool standing off the centre first cuts a full circle at its own distance. That circle
        // then opens the chain in place of the first half circle.
        bool circled = 2 * w > Math::getEpsilon();
        if (circled && !out().circleCCW(c, position, n, feed, NCMoveFlags::START))
            return false;
        // Half circles outward, alternating sides, up to the pocket radius.
        for (int k = 1;; ++k) {
            // With stepover 2, pocket radius 3 and a start at the centre, the targets lie at +1,
            // -2 and +3 along `e`. Each half circle turns about the midpoint between position and
            // target.
            double reach = (k * stepover + 2 * w) / 2;
            double radius = std::min(reach, rho);
            Vector3D target = c + e * (k % 2 == 1 ? radius : -radius);
            uint32_t flags = k == 1 && !circled ? NCMoveFlags::START : 0;
            if (!out().arcCCW((target + position) * 0.5, target, n, feed, flags))
                return false;
            position = target;
            if (reach >= rho || k > MAXIMUM_STEPS)
                break;
        }
        // The half circles meet the pocket radius only at their last target, so a full circle is
        // needed to finish the wall. It closes the chain unless a repeat circle follows.
        if (!circleCCWAt(c, position, n, feed, repeat ? 0 : NCMoveFlags::END))
            return false;
    }
    return !repeat || out().circleCCW(c, position, n, feed, NCMoveFlags::END);
}

bool NCCycle::threadTurning(const Vector3D& p, double xClearance, double incrementalX, double incrementalZ,
                            double feed) {
    // The increments are measured back from `p` to the start of the cut: an end at z -30 with
    // `incrementalZ` -30 starts at z 0. The single feed move is the cut; the && chain stops at the
    // first refused move, and the last rapid returns to `b`, ready for another pass.
    const Vector3D a(position.x, position.y, p.z - incrementalZ);
    const Vector3D b(xClearance, a.y, a.z);
    return rapidTo(a) && rapidTo(b) && rapidTo(Vector3D(p.x - incrementalX, b.y, b.z)) &&
           feedTo(p, feed, CHAIN) && rapidTo(Vector3D(xClearance, p.y, p.z)) && rapidTo(b);
}

bool NCCycle::nurbs(const NCCycleCurve& curve, double t0, double t1, double feed, uint32_t flags) {
    // Points are one parameter unit apart, so the range itself is the step count. An empty or
    // reversed range skips this check and sends a group without moves.
    if (t1 > t0 && tooManySteps(t1 - t0, 1)) {
        onError(NCCycleError::TOO_MANY_STEPS);
        return false;
    }
    std::string group = std::string(NAMESPACE_BASE) + "/namespace/nc/cycle/nurbs";
    if (!out().beginGroup(group.c_str()))
        return false;
    for (int i = 0; t0 + i < t1 && i <= MAXIMUM_STEPS; ++i) {
        if (!linearDirect(curve.pointAt(t0 + i), feed, flags | NCMoveFlags::SEGMENT_MARK))
            return false;
    }
    return out().endGroup();
}

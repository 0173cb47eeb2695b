/*
 * Shifts an NC path sideways by the tool radius in XY and passes the result on through
 * FilterNCStream. Moves that carry a compensation side become entities in a ring, where the newest
 * can still change: the entity after it may move the approach end, trim an inside corner or add a
 * connector arc. computeOffset turns the requested state into the side and radius that addEntity
 * applies. lastInput follows the programmed path, lastOutput the compensated path, and lastEmitted
 * what was sent on. Calls that must keep their place among the moves flush the ring first.
 */
#include "nc/NCSimpleRadiusCompensationStream.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "base/Exception.h"
#include "base/ReportOnce.h"
#include "geometry/Arc3D.h"
#include "geometry/Circle2D.h"
#include "geometry/Line2D.h"
#include "geometry/Math.h"
#include "geometry/Unit.h"
#include "nc/NCMoveFlags.h"

namespace {

constexpr uint32_t COMPENSATION_BITS = NCMoveFlags::COMPENSATION_MASK;
// Turns whose sine stays within this (one degree, taken as a sine) are tangent.
constexpr double TANGENT_SINE = 0.017453292519943295;
// A partial arc sweeping more than 0.999 of a turn is sent as a line.
constexpr double MAXIMUM_ARC_SWEEP = 6.276902121872407;
// Infinity marks a position not yet known; emitEntity tests lastEmitted.x with isfinite and leaves
// out its sweep check while this value stands.
constexpr double UNKNOWN = Math::getInfinity();

// The side a flags word asks for: 1 left, 2 right, 0 none (both bits read as none).
int requestedSideOf(uint32_t flags) {
    uint32_t bits = flags & COMPENSATION_BITS;
    return bits == NCMoveFlags::COMPENSATION_LEFT ? 1 : bits == NCMoveFlags::COMPENSATION_RIGHT ? 2 : 0;
}

// The unit vector of an XY difference; zero below a length of 1e-9.
struct Direction2D {
    double x = 0;
    double y = 0;
    bool isMissing() const { return x * x + y * y < Math::getSquaredEpsilon(); }
};

Direction2D unitXY(const Vector3D& from, const Vector3D& to) {
    double dx = to.x - from.x;
    double dy = to.y - from.y;
    double length = std::sqrt(dx * dx + dy * dy);
    if (length < Math::getEpsilon())
        return {};
    return {dx / length, dy / length};
}

double squaredDistance(const Vector3D& a, const Vector3D& b) { return (a - b).getSquaredLength(); }

bool hasFlag(uint32_t flags, uint32_t flag) { return (flags & flag) != 0; }

// These flags sit at namespace scope, so all stream objects in the process share them.
std::atomic<bool> invalidModeReported{false};
std::atomic<bool> invalidKindReported{false};

bool isNamed(const char* name, const char* expected) {
    return name != nullptr && std::strcmp(name, expected) == 0;
}

Vector2D xy(const Vector3D& p) { return Vector2D(p.x, p.y); }

// A full circle starts and ends at the same point but is no zero-length move.
bool isFullCircle(const NCSimpleRadiusCompensationStream::CompensationEntity& e) {
    return e.kind == NCSimpleRadiusCompensationStream::ARC && e.fullCircle;
}

// The sweep from `from` to `to` about `center` in the arc's direction, in [0, 2pi).
double sweepTo(const Vector2D& center, const Vector2D& from, const Vector2D& to, bool counterClockwise) {
    // The raw difference can lie outside one turn, so it is negated for clockwise arcs and then
    // wrapped. From -10 to 10 degrees gives 20 counter-clockwise; clockwise it is -20, which wraps
    // to 340.
    double a = (to - center).angle() - (from - center).angle();
    if (!counterClockwise)
        a = -a;
    while (a < 0)
        a += Math::getTwoPi();
    while (a >= Math::getTwoPi())
        a -= Math::getTwoPi();
    return a;
}

// Where point p lies along the compensated path of a held line or partial arc,
// 0 at its start and 1 at its end; below 0 or above 1 when p is off it. The
// point is known to lie on the line or circle that carries the entity.
double positionOn(const NCSimpleRadiusCompensationStream::CompensationEntity& e, const Vector2D& p) {
    if (e.kind == NCSimpleRadiusCompensationStream::LINE)
        return Line2D::through(xy(e.start), xy(e.end)).getParameter(p);
    const Vector2D center = xy(e.center);
    const double sweep = sweepTo(center, xy(e.start), xy(e.end), e.counterClockwise);
    // An arc without sweep cannot be divided by; -1 reads as off the entity, so the crossing is
    // refused.
    if (sweep < Math::getEpsilon())
        return -1;
    double along = sweepTo(center, xy(e.start), p, e.counterClockwise);
    // A point just before the start reads as almost a full turn.
    if (along > sweep && Math::getTwoPi() - along < Math::getEpsilon())
        along = 0;
    return along / sweep;
}

// The crossings of the line or circle that carries each of two compensated entities.
CircleIntersection crossings(const NCSimpleRadiusCompensationStream::CompensationEntity& a,
                             const NCSimpleRadiusCompensationStream::CompensationEntity& b) {
    auto circle = [](const NCSimpleRadiusCompensationStream::CompensationEntity& e) {
        // The compensated start fixes the radius, so this is the offset circle and not the
        // programmed one.
        return Circle2D(xy(e.center), xy(e.start));
    };
    auto line = [](const NCSimpleRadiusCompensationStream::CompensationEntity& e) {
        return Line2D::through(xy(e.start), xy(e.end));
    };
    using Kind = NCSimpleRadiusCompensationStream::EntityKind;
    if (a.kind == Kind::LINE && b.kind == Kind::LINE) {
        const LineIntersection point = line(a).intersect(line(b));
        CircleIntersection result;
        if (point.valid) {
            result.count = 1;
            result.first = point.point;
        }
        return result;
    }
    if (a.kind == Kind::ARC && b.kind == Kind::ARC)
        return intersectCircles(circle(a), circle(b));
    return a.kind == Kind::ARC ? intersectCircleLine(circle(a), line(b))
                               : intersectCircleLine(circle(b), line(a));
}

}  // namespace

// Derives active, side and radius from the requested state, the mode and the offsets. Entities
// already in the ring keep their geometry, since addEntity worked it out when they came in; a new
// radius counts from the next entity on.
void NCSimpleRadiusCompensationStream::computeOffset() {
    if (!requestedActive) {
        active = false;
        side = 0;
        radius = 0;
        return;
    }
    double base = 0;
    switch (mode) {
        case TOOL_RADIUS:
            base = toolRadius(tool);
            break;
        case OFFSET_TABLE: {
            auto found = offsetTable.find(offsetKey);
            // A key without a table entry falls back to the current tool.
            base = toolRadius(found != offsetTable.end() ? found->second : tool);
            break;
        }
        case EXPLICIT_RADIUS:
            base = explicitRadius;
            break;
        default:
            // An unknown mode leaves the base at zero, so the additional offset alone makes up the
            // radius.
            reportOnce(invalidModeReported, u"Invalid radius compensation mode.", QOR_SOURCE_LOCATION());
            break;
    }
    radius = base + additionalOffset;
    // A negative offset may exceed the base: a tool radius of 5 with an additional offset of -6
    // gives 0, so the path never swaps sides.
    if (radius < 0)
        radius = 0;
    if (requestedSide == 1 || requestedSide == 2) {
        active = true;
        side = requestedSide;
    } else {
        active = false;
        side = 0;
        radius = 0;
    }
}

// Half the diameter, scaled by the factor between the tool's unit and the context's unit, so that
// the radius can be added to path coordinates.
double NCSimpleRadiusCompensationStream::toolRadius(const NCTool& t) const {
    return t.diameter * 0.5 * getUnitFactor(t.unit, context.unit);
}

bool NCSimpleRadiusCompensationStream::reserved0(uintptr_t value) {
    return flush() && FilterNCStream::reserved0(value);
}

bool NCSimpleRadiusCompensationStream::reserved1(uintptr_t value) {
    return flush() && FilterNCStream::reserved1(value);
}

bool NCSimpleRadiusCompensationStream::setRadiusCompensationActive(bool value) {
    if (value == requestedActive)
        return true;
    // The held moves belong to the old state and must reach the next stream before the change is
    // announced.
    if (!flush())
        return false;
    requestedActive = value;
    computeOffset();
    return FilterNCStream::setRadiusCompensationActive(value);
}

bool NCSimpleRadiusCompensationStream::setRadiusCompensationSide(int value) {
    if (value == requestedSide)
        return true;
    if (!flush())
        return false;
    requestedSide = value;
    computeOffset();
    return FilterNCStream::setRadiusCompensationSide(value);
}

bool NCSimpleRadiusCompensationStream::beginDocument() {
    mode = TOOL_RADIUS;
    explicitRadius = 0;
    offsetKey = 0;
    additionalOffset = 0;
    positionUnknown = true;
    ring = {};
    // The ring is emptied without sending, so entities still held from before are discarded.
    writePosition = readPosition = 0;
    count = 0;
    pendingLineNumber = 0;
    lastLineNumber = 0;
    active = false;
    side = 0;
    lastEmitted = Vector3D(UNKNOWN, UNKNOWN, UNKNOWN);
    pendingStart = false;
    return FilterNCStream::beginDocument();
}

bool NCSimpleRadiusCompensationStream::setFloatParameter(const char* name, double value) {
    if (isNamed(name, OFFSET_PARAMETER)) {
        mode = EXPLICIT_RADIUS;
        explicitRadius = value;
        // The radius may change before the flush below, because emitting reads only stored
        // geometry and never the radius.
        computeOffset();
    } else if (isNamed(name, ADDITIONAL_OFFSET_PARAMETER)) {
        additionalOffset = value;
        computeOffset();
    }
    return flush() && FilterNCStream::setFloatParameter(name, value);
}

bool NCSimpleRadiusCompensationStream::setIntegerParameter(const char* name, int value) {
    if (isNamed(name, TOOL_PARAMETER)) {
        // Selects the table by key; the lookup itself is repeated at each computeOffset, so the
        // key stays valid while the mode does.
        mode = OFFSET_TABLE;
        offsetKey = static_cast<uint32_t>(value);
        computeOffset();
    }
    return flush() && FilterNCStream::setIntegerParameter(name, value);
}

bool NCSimpleRadiusCompensationStream::setWideStringParameter(const char* name, const char16_t* value) {
    return flush() && FilterNCStream::setWideStringParameter(name, value);
}

bool NCSimpleRadiusCompensationStream::setStringParameter(const char* name, const char* value) {
    return flush() && FilterNCStream::setStringParameter(name, value);
}

bool NCSimpleRadiusCompensationStream::reserved15(uintptr_t first, uintptr_t second) {
    return flush() && FilterNCStream::reserved15(first, second);
}

bool NCSimpleRadiusCompensationStream::setContext(const NCContext& value) {
    context = value;
    return FilterNCStream::setContext(value);
}

bool NCSimpleRadiusCompensationStream::setTool(const NCTool& value) {
    // The radius in effect changes at the next computeOffset.
    tool = value;
    // A new tool ends an explicit radius or a table key set earlier.
    mode = TOOL_RADIUS;
    return FilterNCStream::setTool(value);
}

bool NCSimpleRadiusCompensationStream::toolChange() { return flush() && FilterNCStream::toolChange(); }

bool NCSimpleRadiusCompensationStream::beginSection() {
    positionUnknown = true;
    // This zero serves as no start point, because takePosition replaces it with the target of the
    // next move.
    lastInput = Vector3D();
    lastEmitted = Vector3D(UNKNOWN, UNKNOWN, UNKNOWN);
    return FilterNCStream::beginSection();
}

bool NCSimpleRadiusCompensationStream::beginGroup(const char* id) {
    return flush() && FilterNCStream::beginGroup(id);
}

bool NCSimpleRadiusCompensationStream::endGroup() { return flush() && FilterNCStream::endGroup(); }

bool NCSimpleRadiusCompensationStream::endSection() { return flush() && FilterNCStream::endSection(); }

bool NCSimpleRadiusCompensationStream::dwell(double time, uint32_t flags) {
    // With nothing held the dwell can go straight on. Otherwise it has to queue behind the held
    // moves, or it would overtake them; its time travels in the feed field.
    if (count == 0)
        return FilterNCStream::dwell(time, flags);
    CompensationEntity e;
    e.kind = DWELL;
    e.lineNumber = pendingLineNumber;
    e.feed = time;
    e.start = e.end = lastInput;
    e.flags = flags;
    return addEntity(e);
}

// The first move after a document or section begins has no known start, so its own target is taken
// as the start and the move has zero length.
void NCSimpleRadiusCompensationStream::takePosition(const Vector3D& to) {
    if (positionUnknown) {
        lastInput = to;
        positionUnknown = false;
    }
}

// Prepares for a move that is forwarded uncompensated: sends the held entities and records the
// target as both programmed and emitted position. The caller does the forwarding afterwards, which
// keeps the order.
bool NCSimpleRadiusCompensationStream::passThrough(const Vector3D& to) {
    takePosition(to);
    if (!flush())
        return false;
    lastInput = to;
    lastEmitted = to;
    return true;
}

// Ends compensation because a move without a side arrived. The held path is flushed before the
// state is cleared; a later move with a side then differs from the request and runs computeOffset
// again.
bool NCSimpleRadiusCompensationStream::switchOff(const Vector3D& to) {
    if (requestedActive) {
        if (!flush())
            return false;
        requestedActive = false;
        requestedSide = 0;
        active = false;
        side = 0;
        radius = 0;
    }
    return passThrough(to);
}

bool NCSimpleRadiusCompensationStream::move(const Vector3D& to, double feed, uint32_t flags, bool isRapid) {
    takePosition(to);
    int request = requestedSideOf(flags);
    if (request == 0) {
        if (!switchOff(to))
            return false;
        uint32_t plain = flags & ~COMPENSATION_BITS;
        return isRapid ? FilterNCStream::rapid(to, plain) : FilterNCStream::linear(to, feed, plain);
    }
    // A change of side starts afresh: the old path is sent, and since the ring is then empty, this
    // move is held as the approach of the new one.
    if (!requestedActive || requestedSide != request) {
        if (!flush())
            return false;
        requestedSide = request;
        requestedActive = true;
        computeOffset();
    }
    CompensationEntity e;
    e.lineNumber = pendingLineNumber;
    e.kind = LINE;
    e.rapid = isRapid;
    e.feed = isRapid ? 0 : feed;
    e.start = lastInput;
    e.end = to;
    e.flags = flags;
    return addEntity(e);
}

bool NCSimpleRadiusCompensationStream::rapid(const Vector3D& to, uint32_t flags) {
    return move(to, 0, flags, true);
}

bool NCSimpleRadiusCompensationStream::linear(const Vector3D& to, double feed, uint32_t flags) {
    return move(to, feed, flags, false);
}

bool NCSimpleRadiusCompensationStream::rapid5D(const Vector3D& to, const Vector3D& direction,
                                               uint32_t flags) {
    // Five-axis moves are never offset. The requested side stays set, but the flush empties the
    // ring, so the next compensated move is an approach again.
    return passThrough(to) && FilterNCStream::rapid5D(to, direction, flags & ~COMPENSATION_BITS);
}

bool NCSimpleRadiusCompensationStream::linear5D(const Vector3D& to, const Vector3D& direction, double feed,
                                                uint32_t flags) {
    return passThrough(to) && FilterNCStream::linear5D(to, direction, feed, flags & ~COMPENSATION_BITS);
}

bool NCSimpleRadiusCompensationStream::arc(ArcOperation operation, const Vector3D& center, const Vector3D& to,
                                           const Vector3D& normal, double feed, uint32_t flags) {
    auto forward = [&](uint32_t plain) {
        switch (operation) {
            case ArcOperation::ARC_CW:
                return FilterNCStream::arcCW(center, to, normal, feed, plain);
            case ArcOperation::ARC_CCW:
                return FilterNCStream::arcCCW(center, to, normal, feed, plain);
            case ArcOperation::CIRCLE_CW:
                return FilterNCStream::circleCW(center, to, normal, feed, plain);
            case ArcOperation::CIRCLE_CCW:
                // Leaves the switch for the common return below, so that every path of the lambda
                // returns a value.
                break;
        }
        return FilterNCStream::circleCCW(center, to, normal, feed, plain);
    };
    takePosition(to);
    const bool fullCircle = operation == ArcOperation::CIRCLE_CW || operation == ArcOperation::CIRCLE_CCW;
    const bool clockwiseOperation = operation == ArcOperation::ARC_CW || operation == ArcOperation::CIRCLE_CW;
    // Folds the direction of the normal into the turning sense, so that later code can take +Z as
    // up. A clockwise arc about (0, 0, -1) is counter-clockwise seen from +Z.
    const bool counterClockwise = clockwiseOperation ? normal.z < 0 : normal.z >= 0;
    int request = requestedSideOf(flags);
    if (request == 0) {
        if (!switchOff(to))
            return false;
        return forward(flags & ~COMPENSATION_BITS);
    }
    bool opened = false;
    if (!requestedActive || requestedSide != request) {
        if (!flush())
            return false;
        // Compensation works in XY, so it can open only on an arc whose normal runs along Z, up or
        // down; a tilted one is refused.
        if (std::fabs(normal.z) < 0.999999999)
            return false;
        requestedActive = true;
        requestedSide = request;
        computeOffset();
        // The opening arc: its end moves radially onto the compensated circle.
        Direction2D radial = unitXY(center, to);
        // Left of a counter-clockwise arc lies toward its center, and so does right of a clockwise
        // one. With radius 3, an arc of radius 10 ends on a circle of 7 when inside and 13 when
        // outside.
        bool inside = (side == 1) == counterClockwise;
        double shift = inside ? -radius : radius;
        CompensationEntity opening;
        opening.lineNumber = pendingLineNumber;
        opening.kind = ARC;
        opening.fullCircle = fullCircle;
        opening.counterClockwise = counterClockwise;
        opening.feed = feed;
        opening.start = lastInput;
        opening.end = Vector3D(to.x + radial.x * shift, to.y + radial.y * shift, to.z);
        opening.center = center;
        opening.flags = flags & ~NCMoveFlags::END;
        store(opening);
        lastInput = to;
        lastOutput = opening.end;
        flags &= NCMoveFlags::START;
        opened = true;
    }
    // Only arcs lying in the XY plane are offset. Others fall through to the flush below and are
    // forwarded as programmed.
    if (active && std::fabs(normal.x) < Math::getEpsilon() && std::fabs(normal.y) < Math::getEpsilon()) {
        CompensationEntity e;
        e.lineNumber = pendingLineNumber;
        e.kind = ARC;
        e.fullCircle = fullCircle;
        e.counterClockwise = counterClockwise;
        e.feed = feed;
        e.start = lastInput;
        e.end = to;
        e.center = center;
        e.flags = flags;
        if (opened) {
            // The opening entity is this move; only its chain mark is left to keep.
            dropEntity(e);
            return true;
        }
        return addEntity(e);
    }
    lastInput = to;
    if (!flush())
        return false;
    lastEmitted = to;
    return forward(flags & ~COMPENSATION_BITS);
}

bool NCSimpleRadiusCompensationStream::arcCW(const Vector3D& center, const Vector3D& to,
                                             const Vector3D& normal, double feed, uint32_t flags) {
    return arc(ArcOperation::ARC_CW, center, to, normal, feed, flags);
}

bool NCSimpleRadiusCompensationStream::arcCCW(const Vector3D& center, const Vector3D& to,
                                              const Vector3D& normal, double feed, uint32_t flags) {
    return arc(ArcOperation::ARC_CCW, center, to, normal, feed, flags);
}

bool NCSimpleRadiusCompensationStream::circular(const Vector3D&, const Vector3D&, const Vector3D&, double,
                                                double, uint32_t) {
    // Refuses the operation outright: nothing is flushed or forwarded, and the caller sees a
    // failure.
    return false;
}

bool NCSimpleRadiusCompensationStream::circleCW(const Vector3D& center, const Vector3D& to,
                                                const Vector3D& normal, double feed, uint32_t flags) {
    return arc(ArcOperation::CIRCLE_CW, center, to, normal, feed, flags);
}

bool NCSimpleRadiusCompensationStream::circleCCW(const Vector3D& center, const Vector3D& to,
                                                 const Vector3D& normal, double feed, uint32_t flags) {
    return arc(ArcOperation::CIRCLE_CCW, center, to, normal, feed, flags);
}

bool NCSimpleRadiusCompensationStream::reserved36() { return flush() && FilterNCStream::reserved36(); }

bool NCSimpleRadiusCompensationStream::lineNumber(uint32_t number) {
    if (number == pendingLineNumber)
        return true;
    pendingLineNumber = number;
    // Sent now, the number would come ahead of the held moves that precede it. Each entity
    // therefore stores its own, and flush catches up with a number no entity used.
    if (count > 0)
        return true;  // travels with the next entity
    lastLineNumber = number;
    return FilterNCStream::lineNumber(number);
}

bool NCSimpleRadiusCompensationStream::endDocument() {
    if (!flush())
        return false;
    writePosition = readPosition = 0;
    count = 0;
    return FilterNCStream::endDocument();
}

// Needs a free slot: a full ring would have its oldest entity overwritten. Callers run makeRoom
// first or know the ring to be empty.
void NCSimpleRadiusCompensationStream::store(const CompensationEntity& e) {
    ring[writePosition] = e;
    writePosition = (writePosition + 1) % ring.size();
    ++count;
}

// Frees a slot by sending the oldest entity, the one least likely to be altered, since corner
// handling touches just the newest.
bool NCSimpleRadiusCompensationStream::makeRoom() { return count < ring.size() || emitOldest(); }

NCSimpleRadiusCompensationStream::CompensationEntity& NCSimpleRadiusCompensationStream::lastStored() {
    // Adding the size before subtracting 1 avoids unsigned wrap-around when writePosition is 0;
    // the result is then the last slot.
    return ring[(writePosition + ring.size() - 1) % ring.size()];
}

bool NCSimpleRadiusCompensationStream::addEntity(CompensationEntity e) {
    if (e.kind == DWELL) {
        if (!makeRoom())
            return false;
        store(e);
        pendingStart = pendingStart || hasFlag(e.flags, NCMoveFlags::START);
        if (hasFlag(e.flags, NCMoveFlags::END) && pendingStart)
            pendingStart = false;
        return true;
    }
    // This test has to precede the zero-length one: a first move from an unknown position starts
    // where it ends and must still be held as the approach.
    if (count == 0) {
        // The approach move: held as it is; its end moves to the next start.
        store(e);
        lastInput = e.end;
        lastOutput = e.end;
        return true;
    }
    // Drops moves shorter than 1e-6. lastInput stays where it was, so the next move starts from
    // the last kept point and a run of tiny moves adds up instead of being lost.
    if (squaredDistance(e.start, e.end) < 1e-12 && !isFullCircle(e)) {
        dropEntity(e);
        return true;
    }
    // Vertical moves: the XY extent is nil relative to the size of the coordinates.
    double largest = std::max({1.0, std::fabs(e.start.x), std::fabs(e.start.y), std::fabs(e.start.z),
                               std::fabs(e.end.x), std::fabs(e.end.y), std::fabs(e.end.z)});
    // The scale is never above 1, because largest is at least 1. Near x = 1000, an XY step of
    // 0.0005 scales to 5e-7, whose square 2.5e-13 is under the limit, so the move counts as
    // vertical.
    double w = 1 / largest;
    if (Math::square((e.end.x - e.start.x) * w) + Math::square((e.end.y - e.start.y) * w) < 1e-12) {
        if (e.kind == LINE) {
            if (!makeRoom())
                return false;
            // A vertical line has no XY direction to offset by, so it runs at the XY of the
            // compensated path and takes just its heights from the program. lastInput still
            // follows the programmed end.
            Vector3D from(lastOutput.x, lastOutput.y, e.start.z);
            lastInput = e.end;
            e.start = from;
            e.end = Vector3D(lastOutput.x, lastOutput.y, e.end.z);
            store(e);
            lastOutput.z = e.end.z;
            return true;
        }
        // Equal start and end in XY mean no extent for a partial arc but a whole turn for a full
        // circle, which stays unless its radius is nil as well.
        if (!e.fullCircle ||
            Math::square(e.end.x - e.center.x) + Math::square(e.end.y - e.center.y) < 1e-12) {
            dropEntity(e);
            return true;
        }
    }

    Vector3D start = e.start;
    Vector3D end = e.end;
    if (side != 0) {
        Vector3D offset;  // the shift of the entity's start
        Direction2D t;    // the start tangent
        Direction2D endTangent;
        bool shifted = false;
        bool inside = false;
        if (e.kind == LINE) {
            t = unitXY(e.start, e.end);
            if (!t.isMissing()) {
                // The unit tangent is turned by 90 degrees and scaled. For a line along +X with
                // radius 3, left gives the shift (0, 3) and right gives (0, -3).
                offset = side == 1 ? Vector3D(-t.y * radius, t.x * radius, 0)
                                   : Vector3D(t.y * radius, -t.x * radius, 0);
                start = e.start + offset;
                end = e.end + offset;
                endTangent = t;
                shifted = true;
            }
        } else {
            Direction2D u = unitXY(e.center, e.start);
            Direction2D v = unitXY(e.center, e.end);
            inside = (side == 1) == e.counterClockwise;
            double m = inside ? -radius : radius;
            offset = Vector3D(u.x * m, u.y * m, 0);
            // A point on the center has no radial direction to move along, so the last compensated
            // point stands in for it.
            start = u.isMissing() ? lastOutput : e.start + offset;
            end = v.isMissing() ? lastOutput : e.end + Vector3D(v.x * m, v.y * m, 0);
            // The tangent is the radial vector turned by 90 degrees in the arc's sense: at (1, 0),
            // counter-clockwise heads for (0, 1) and clockwise for (0, -1).
            t = e.counterClockwise ? Direction2D{-u.y, u.x} : Direction2D{u.y, -u.x};
            endTangent = e.counterClockwise ? Direction2D{-v.y, v.x} : Direction2D{v.y, -v.x};
            shifted = true;
        }
        if (shifted) {
            if (count == 1) {
                // The approach now ends where this entity starts.
                lastStored().end = start;
            } else {
                // On the inside the path radius is the arc's radius less the tool's: an arc of 2
                // with a tool radius of 3 would turn inside out. lastInput moves on regardless, so
                // the next entity starts from the programmed end.
                double endRadius = std::hypot(e.end.x - e.center.x, e.end.y - e.center.y);
                if (e.kind == ARC && inside && endRadius <= radius) {
                    // An inside arc the tool cannot follow.
                    lastInput = e.end;
                    dropEntity(e);
                    return true;
                }
                // Dot and cross product of the two unit tangents. Going from (1, 0) to (0, 1)
                // gives dot 0 and sine 1, a left turn of 90 degrees.
                double dot = lastDirectionX * t.x + lastDirectionY * t.y;
                double sine = lastDirectionX * t.y - lastDirectionY * t.x;
                // The sine is near zero for a reversal too; the positive dot product keeps that
                // case from passing as tangent.
                bool tangent = dot > 0 && sine >= -TANGENT_SINE && sine <= TANGENT_SINE;
                if (!tangent) {
                    // Left compensation runs its connectors clockwise, right counter-clockwise;
                    // inside corners keep theirs unsent.
                    bool skip;
                    // The inside corner is a left turn for left compensation and a right turn for
                    // right. Tangent joints are already excluded, so a sine near zero here means a
                    // reversal, and the choice of limit by kind decides whether its connector is
                    // sent.
                    if (side == 1)
                        skip = e.kind == ARC && e.counterClockwise ? sine >= Math::getEpsilon()
                                                                   : sine > -Math::getEpsilon();
                    else
                        skip = e.kind == LINE ? sine < Math::getEpsilon() : sine <= -Math::getEpsilon();
                    // Trimming works on a copy, because insertConnector still needs the programmed
                    // start in e as the center of its arc.
                    CompensationEntity shifted = e;
                    shifted.start = start;
                    shifted.end = end;
                    if (skip && trimInsideCorner(shifted)) {
                        // Both entities now meet where their offsets cross.
                        start = shifted.start;
                    } else {
                        // Reached for outside corners, and for inside corners whose offsets could
                        // not be trimmed; the latter get a connector marked skip.
                        if (!insertConnector(e, offset, side != 1, skip))
                            return false;
                        e.flags &= ~NCMoveFlags::START;
                    }
                }
            }
            // The direction at the end serves the next corner. A missing one leaves the previous
            // direction in force.
            if (!endTangent.isMissing()) {
                lastDirectionX = endTangent.x;
                lastDirectionY = endTangent.y;
            }
        }
    }
    if (squaredDistance(end, lastOutput) < 1e-16 && !isFullCircle(e)) {
        dropEntity(e);
        return true;
    }
    if (!makeRoom())
        return false;
    // From here the two paths part: lastInput takes the programmed end before e is overwritten
    // with compensated points.
    lastInput = e.end;
    e.start = start;
    e.end = end;
    store(e);
    lastOutput = end;
    return true;
}

// Joins the newest held entity and e at the crossing of their offset paths. With left compensation
// and radius 1, the path (0,0), (10,0), (10,10) gives offsets along y = 1 and x = 9; both are cut
// at (9, 1). On false neither entity has changed.
bool NCSimpleRadiusCompensationStream::trimInsideCorner(CompensationEntity& e) {
    if (count == 0)
        return false;
    CompensationEntity& held = lastStored();
    // Only a compensated line or partial arc that ends where e would join it is trimmed;
    // anything else keeps the unsent connector.
    const bool trimmable = !held.skip && (held.kind == LINE || (held.kind == ARC && !held.fullCircle)) &&
                           squaredDistance(held.end, lastOutput) < 1e-16 && !isFullCircle(e) &&
                           (xy(held.end) - xy(held.start)).squaredLength() >= 1e-12 &&
                           (xy(e.end) - xy(e.start)).squaredLength() >= 1e-12;
    // A dwell held last fails the kind test as well, so no corner is trimmed across it.
    if (!trimmable)
        return false;
    const CircleIntersection found = crossings(held, e);
    auto onCarrier = [](const CompensationEntity& entity, const Vector2D& p) {
        if (entity.kind == LINE)
            return true;
        // The radius is taken at the start, and the tolerance grows with it: 1e-7 up to radius 1,
        // 1e-5 at radius 100.
        const double r = (xy(entity.start) - xy(entity.center)).length();
        return std::fabs((p - xy(entity.center)).length() - r) <= 1e-7 * std::max(1.0, r);
    };
    constexpr double SLACK = 1e-9;
    bool have = false;
    Vector2D best;
    double bestHeld = 0;
    for (int32_t i = 0; i < found.count; ++i) {
        const Vector2D p = i == 0 ? found.first : found.second;
        if (!onCarrier(held, p) || !onCarrier(e, p))
            continue;
        // The crossing must lie on both entities, not merely on their extensions. In the example
        // with lines above, it lies at 0.9 of the held one and 0.1 of the next.
        const double alongHeld = positionOn(held, p);
        const double alongNext = positionOn(e, p);
        if (alongHeld < -SLACK || alongHeld > 1 + SLACK || alongNext < -SLACK || alongNext > 1 + SLACK)
            continue;
        // Of two crossings, the one nearest the corner: latest on the held entity.
        if (!have || alongHeld > bestHeld) {
            have = true;
            best = p;
            bestHeld = alongHeld;
        }
    }
    if (!have)
        return false;
    const double t = std::clamp(bestHeld, 0.0, 1.0);
    // The crossing is found in XY, so the height is interpolated along the held entity; t is
    // clamped because the slack lets it pass the ends slightly.
    const Vector3D corner(best.x, best.y, held.start.z + (held.end.z - held.start.z) * t);
    held.end = corner;
    lastOutput = corner;
    e.start = corner;
    return true;
}

// Bridges the gap at a corner with an arc about the programmed corner point, from the end of the
// compensated path to the shifted start of e. A skipped connector still occupies a slot and still
// moves lastOutput.
bool NCSimpleRadiusCompensationStream::insertConnector(const CompensationEntity& e, const Vector3D& offset,
                                                       bool counterClockwise, bool skip) {
    Vector3D end(e.start.x + offset.x, e.start.y + offset.y, e.start.z);
    // With no offset or no gap there is nothing to bridge, which counts as success.
    if (offset.getSquaredLength() < Math::getSquaredEpsilon() || squaredDistance(end, lastOutput) < 1e-16)
        return true;
    if (!makeRoom())
        return false;
    CompensationEntity connector;
    connector.skip = skip;
    connector.lineNumber = e.lineNumber;
    connector.kind = ARC;
    connector.counterClockwise = counterClockwise;
    connector.feed = e.feed;
    connector.start = lastOutput;
    connector.end = end;
    connector.center = e.start;  // the programmed corner
    // END is left off because e still follows the connector in the chain.
    connector.flags = e.flags & ~NCMoveFlags::END;
    store(connector);
    lastOutput = end;
    return true;
}

// Accounts for the chain marks of an entity that is not stored. A START is remembered in
// pendingStart; an END clears that memory if set, and otherwise moves to the newest held entity so
// that the chain is still closed.
void NCSimpleRadiusCompensationStream::dropEntity(const CompensationEntity& e) {
    pendingStart = pendingStart || hasFlag(e.flags, NCMoveFlags::START);
    if (!hasFlag(e.flags, NCMoveFlags::END))
        return;
    if (pendingStart)
        pendingStart = false;
    else if (count > 0)
        lastStored().flags |= NCMoveFlags::END;
}

bool NCSimpleRadiusCompensationStream::emitEntity(const CompensationEntity& e) {
    // Skipped connectors also leave lastEmitted alone, so the next entity is judged from the point
    // really reached.
    if (e.skip)
        return true;
    // Sent only on a change, and ahead of the move it belongs to.
    if (e.lineNumber != lastLineNumber) {
        lastLineNumber = e.lineNumber;
        if (!FilterNCStream::lineNumber(e.lineNumber))
            return false;
    }
    // The path is already offset, so the next stream must not see a request to compensate it
    // again.
    const uint32_t flags = e.flags & ~COMPENSATION_BITS;
    switch (e.kind) {
        case LINE:
            lastEmitted = e.end;
            return e.rapid ? FilterNCStream::rapid(e.end, flags)
                           : FilterNCStream::linear(e.end, e.feed, flags);
        case ARC: {
            const Vector3D up(0, 0, 1);
            if (!e.fullCircle && std::isfinite(lastEmitted.x)) {
                // A partial arc that would sweep almost a full turn is sent as a line.
                Arc3D geometry(e.center, lastEmitted, e.end, e.counterClockwise ? up : -up, Arc3D::ARC_CCW);
                // Rounding can put the end just behind the start. At radius 10, an end 0.01 behind
                // gives a sweep of about 6.2822, above the limit, and would cut nearly a full
                // circle where a tiny step is meant.
                if (geometry.sweep > MAXIMUM_ARC_SWEEP) {
                    lastEmitted = e.end;
                    return FilterNCStream::linear(e.end, e.feed, flags);
                }
            }
            lastEmitted = e.end;
            // An arc ending on its own center has no radius, so a line to the end replaces it.
            if (squaredDistance(e.end, e.center) < 1e-12)
                return FilterNCStream::linear(e.end, e.feed, flags);
            if (e.counterClockwise)
                return e.fullCircle ? FilterNCStream::circleCCW(e.center, e.end, up, e.feed, flags)
                                    : FilterNCStream::arcCCW(e.center, e.end, up, e.feed, flags);
            return e.fullCircle ? FilterNCStream::circleCW(e.center, e.end, up, e.feed, flags)
                                : FilterNCStream::arcCW(e.center, e.end, up, e.feed, flags);
        }
        case DWELL:
            // The feed field holds the dwell time here.
            return FilterNCStream::dwell(e.feed, flags);
    }
    // Reached only by a kind without a case above; it is reported and passed over, and the stream
    // goes on.
    reportOnce(invalidKindReported, u"Unhandled entity type.", QOR_SOURCE_LOCATION());
    return true;
}

bool NCSimpleRadiusCompensationStream::emitOldest() {
    if (count == 0)
        return true;
    const CompensationEntity& e = ring[readPosition];
    readPosition = (readPosition + 1) % ring.size();
    // The entity leaves the ring before it is sent, so a failed send does not keep it for another
    // try. The reference stays good because its slot is not reused until the next store.
    --count;
    return emitEntity(e);
}

// Sends the held entities in order and stops at the first failure, leaving the rest in the ring.
// An empty ring needs no line number either, since lineNumber forwards directly in that state.
bool NCSimpleRadiusCompensationStream::flush() {
    if (count == 0)
        return true;
    while (count > 0) {
        if (!emitOldest())
            return false;
    }
    // A number that arrived after the last entity was held back by lineNumber and goes out here,
    // ahead of whatever the caller sends next.
    if (pendingLineNumber != lastLineNumber) {
        lastLineNumber = pendingLineNumber;
        return FilterNCStream::lineNumber(pendingLineNumber);
    }
    return true;
}

/*
 * Measures an NC program as its calls arrive: distances, times, move counts, bounding boxes and
 * the ranges of feed, slope, radius and spindle speed. beginSection starts a fresh section record
 * from the current context and tool, the moves add to it, and endSection brings it into document
 * coordinates and merges it into the document record. The moves share the running position, the
 * chain state that separates lead moves from cutting moves, and the flags telling whether a box
 * has begun. setContext and setTool must therefore come before beginSection, and each move relies
 * on the position left by the one before.
 */
#include "nc/NCAnalyze.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/Arc3D.h"
#include "geometry/Math.h"
#include "nc/NCMoveFlags.h"

namespace {

// Metres to feet and back (the latter the double just below 0.3048, as the
// reciprocal of the former gives it).
constexpr double FEET_PER_METRE = 3.280839895013124;
constexpr double METRES_PER_FOOT = 0.30479999999999996;
// Chord tolerance and most segments of the turning time of an arc.
constexpr double TURNING_CHORD_TOLERANCE = 0.001;
constexpr int TURNING_MAXIMUM_SEGMENTS = 40;
// Largest sampling step of the quadrant test, just below a quarter turn.
constexpr double QUADRANT_STEP = 1.5707963257948965;
// Chain states.
constexpr int CHAIN_NONE = 0;
// Lead covers feed moves made before one flagged START, cutting those from START on. Ended follows
// a move flagged END, so the next feed move opens a new fragment.
constexpr int CHAIN_LEAD = 1;
constexpr int CHAIN_ENDED = 2;
constexpr int CHAIN_CUTTING = 3;

// A null name matches nothing, so callers may pass parameter names and values through without
// testing them.
bool isName(const char* name, const char* wanted) {
    return name != nullptr && std::strcmp(name, wanted) == 0;
}

// Angle between the move and the XY plane, negative when going down: (3, 4, 5) gives atan2(5, 5),
// an eighth of a turn. A move of almost no length has no direction and counts as level.
double straightSlope(const Vector3D& d) {
    if (d.getSquaredLength() < Math::getSquaredEpsilon())
        return 0;
    return std::atan2(d.z, std::hypot(d.x, d.y));
}

// The first value sets both ends, so the stored bounds need no special starting values. After 5, 2
// and 9 the range is 2 to 9.
void widen(bool& set, double& minimum, double& maximum, double value) {
    if (!set) {
        set = true;
        minimum = value;
        maximum = value;
        return;
    }
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
}

}  // namespace

// Widens the range that beginSection seeds with the tool's own speed, so that speed stays inside
// it.
bool NCAnalyze::reserved7(double value) {
    if (value < section.minimumSpindleSpeed)
        section.minimumSpindleSpeed = value;
    if (value > section.maximumSpindleSpeed)
        section.maximumSpindleSpeed = value;
    return true;
}

// With both boxes empty, beginMove starts the first move at its own target. The zero section count
// makes the first endSection replace the document record instead of adding to an old one.
bool NCAnalyze::beginDocument() {
    feedBoxEmpty = true;
    rapidBoxEmpty = true;
    sectionCount = 0;
    chainState = CHAIN_NONE;
    constantSurfaceSpeed = false;
    return true;
}

// The spindle speed parameter is stored by the mode in force, so constant surface speed has to be
// switched before its value is sent. Signs are dropped. A maximum of zero or less becomes a bound
// so large that it hardly limits.
bool NCAnalyze::setFloatParameter(const char* name, double value) {
    if (isName(name, SPINDLE_RPM)) {
        spindleSpeed = std::fabs(value);
    } else if (isName(name, SPINDLE_SPEED)) {
        (constantSurfaceSpeed ? surfaceSpeed : spindleSpeed) = std::fabs(value);
    } else if (isName(name, MAXIMUM_SPINDLE_SPEED)) {
        maximumSpindleSpeed = value > 0 ? value : 1e10;
    }
    return true;
}

bool NCAnalyze::setIntegerParameter(const char* name, int value) {
    if (isName(name, FEED_UNIT)) {
        // 0 clears both modes; a value outside 0 to 2 leaves the feed mode as it was.
        if (value >= 0 && value <= 2) {
            feedPerRevolution = value == 1;
            inverseTimeFeed = value == 2;
        }
    } else if (isName(name, CONSTANT_SURFACE_SPEED)) {
        bool on = value != 0;
        // Leaving constant surface speed keeps the speed the spindle has reached.
        if (constantSurfaceSpeed && !on)
            spindleSpeed = spindleSpeedAt(2 * std::fabs(diameterOnX ? position.x : position.y) / unitFactor);
        // Assigned last, because spindleSpeedAt above still has to see the old mode to work from
        // the surface speed.
        constantSurfaceSpeed = on;
    }
    return true;
}

bool NCAnalyze::setStringParameter(const char* name, const char* value) {
    // A value other than "turning", null included, selects milling. The feed mode is set as well,
    // which replaces an earlier feed unit.
    if (isName(name, NC_TYPE)) {
        bool turning = isName(value, "turning");
        milling = !turning;
        feedPerRevolution = turning;
    }
    return true;
}

// beginSection takes the unit factor from here, while axisTime, surfaceFactor and endSection read
// the context directly, so it has to stay the same until the section has ended.
bool NCAnalyze::setContext(const NCContext& newContext) {
    context = newContext;
    return true;
}

bool NCAnalyze::setTool(const NCTool& newTool) {
    tool = newTool;
    return true;
}

bool NCAnalyze::toolChange() {
    ++section.toolChanges;
    ++section.operationCount;
    chainState = CHAIN_NONE;
    return true;
}

bool NCAnalyze::beginSection() {
    section = NCStatistics();
    sectionFeedBoxSet_ = false;
    sectionRapidBoxSet_ = false;
    // Only a tool number different from the last section's counts as a change.
    if (static_cast<int64_t>(tool.number) != lastToolNumber) {
        section.toolChanges = 1;
        lastToolNumber = tool.number;
    }
    section.minimumSpindleSpeed = tool.spindleSpeed;
    section.maximumSpindleSpeed = tool.spindleSpeed;
    spindleSpeed = tool.spindleSpeed;
    unitFactor = getUnitFactor(context.unit, unit);
    milling = context.machineType != 1;
    feedPerRevolution = context.feedUnit == 1;
    constantSurfaceSpeed = tool.spindleMode == 1;
    if (constantSurfaceSpeed) {
        bool toolInInches = tool.unit == UNIT_INCHES;
        // Brings the speed to feet or metres by the tool's unit, then to the one matching the
        // context's unit, which surfaceFactor expects. A metric tool at 200000 gives 200, and in
        // an inch context about 656.17.
        surfaceSpeed = tool.surfaceSpeed / (toolInInches ? 12 : 1000);
        if (toolInInches != (context.unit == UNIT_INCHES))
            surfaceSpeed *= toolInInches ? METRES_PER_FOOT : FEET_PER_METRE;
    }
    ++sectionCount;
    // The position is carried between sections in document coordinates; endSection applies the
    // opposite transform.
    position = context.inversePlacement().transform(position);
    // A start flag makes the first move begin at its own target, so no link from the previous
    // section is measured. Otherwise the carried position opens the feed box if the last section
    // ended in a feed chain, and the rapid box if not. The chain state must be read here before it
    // is cleared below.
    if (context.sectionStartFlag) {
        feedBoxEmpty = true;
        rapidBoxEmpty = true;
    } else if (chainState != CHAIN_NONE) {
        section.feedBox = BoundingBox3D(position);
        sectionFeedBoxSet_ = true;
    } else {
        section.rapidBox = BoundingBox3D(position);
        sectionRapidBoxSet_ = true;
    }
    section.sectionNumber = sectionCount;
    chainState = CHAIN_NONE;
    return true;
}

bool NCAnalyze::endSection() {
    // Position and boxes leave the section's coordinates before the merge, so that the document's
    // boxes share one frame.
    Matrix4x4 placement = context.placement();
    position = placement.transform(position);
    section.feedBox = transformBoundingBox(section.feedBox, placement);
    section.rapidBox = transformBoundingBox(section.rapidBox, placement);
    if (sectionCount <= 1) {
        document = section;
        document.millingSeen = milling;
        document.turningSeen = !milling;
    } else {
        document.addSection(section, milling);
    }
    return sectionAnalysed(section);
}

bool NCAnalyze::sectionAnalysed(const NCStatistics&) { return true; }

bool NCAnalyze::dwell(double time, uint32_t flags) {
    double seconds = time;
    // The time is a number of revolutions here: 10 at 600 per minute take 1 second. A stopped
    // spindle gives 0 instead of a division by zero.
    if ((flags & NCDwellFlags::REVOLUTIONS) != 0)
        seconds = spindleSpeed > 0 ? time / spindleSpeed * 60 : 0;
    section.dwellTime += seconds;
    ++section.operationCount;
    ++section.dwells;
    // From here on beginMove keeps the known position, so a move after an opening dwell is
    // measured from it.
    feedBoxEmpty = false;
    return true;
}

double NCAnalyze::surfaceFactor() const { return context.unit == UNIT_INCHES ? 12 : 1000; }

// The diameter is in program units and must not be negative. A surface speed of 200 metres at
// diameter 50 gives 200000 / (pi * 50), about 1273 revolutions per minute. Near the centre the
// quotient would grow without bound, so a fixed speed stands in.
double NCAnalyze::spindleSpeedAt(double diameter) const {
    if (!constantSurfaceSpeed)
        return std::min(spindleSpeed, maximumSpindleSpeed);
    if (std::fabs(diameter) < Math::getEpsilon())
        return std::min(1000.0, maximumSpindleSpeed);
    return std::min(surfaceSpeed * surfaceFactor() / (Math::getPi() * diameter), maximumSpindleSpeed);
}

// Takes the end point as received, unscaled, because the surface speed is in program units.
// Inverse time needs no unit factor, as the length is already scaled: 50 at feed 4 gives 200.
double NCAnalyze::feedRate(const Vector3D& received, double feed, double length) const {
    if (feed <= 0)
        return 0;
    if (inverseTimeFeed)
        return length * feed;
    double rate = feed;
    if (milling) {
        if (feedPerRevolution)
            rate = feed * spindleSpeed;
    } else if (feedPerRevolution) {
        rate = feed * spindleSpeedAt(2 * std::fabs(diameterOnX ? received.x : received.y));
    }
    return rate * unitFactor;
}

double NCAnalyze::axisTime(const Vector3D& d, bool xySimultaneous) const {
    double t[3];
    for (int i = 0; i < 3; ++i) {
        Vector3D row(context.plane.get(0, i), context.plane.get(1, i), context.plane.get(2, i));
        // An axis with no usable rate adds no time, so it never limits the move.
        t[i] = axisRates[i] >= Math::getEpsilon() ? std::fabs(d.dot(row)) / axisRates[i] : 0;
    }
    // Here Z follows after X and Y have moved together: axis times 2, 3 and 1 give 4, against 3
    // when all move at once.
    if (xySimultaneous)
        return std::max(t[0], t[1]) + t[2];
    return Math::maximum(t[0], t[1], t[2]);
}

// Time of a cut at constant surface speed with a feed per revolution: the
// spindle turns at the speed of the mean diameter.
double NCAnalyze::turningTime(const Vector3D& from, const Vector3D& to, double feed) const {
    double speed = surfaceSpeed * surfaceFactor();
    if (feed <= 0 || speed <= 0)
        return 0;
    double a = diameterOnX ? from.x : from.y;
    double b = diameterOnX ? to.x : to.y;
    double meanDiameter = (std::fabs(2 * a) + std::fabs(2 * b)) / 2;
    // Revolutions needed, length / feed, divided by the spindle speed at the mean diameter. From
    // diameter 40 to 60 over length 10 at feed 0.2 and speed 200000, this is 50 revolutions at
    // about 1273, or 0.039 minutes.
    return meanDiameter * Math::getPi() * (to - from).getLength() / (speed * feed);
}

// Must run before the position is read: when nothing has been measured yet, the move gets zero
// length instead of a jump from an unrelated point.
Vector3D NCAnalyze::beginMove(const Vector3D& to) {
    Vector3D target = to * unitFactor;
    if (feedBoxEmpty && rapidBoxEmpty)
        position = target;
    return target;
}

void NCAnalyze::measureSlope(double slope) {
    widen(section.slopeSet, section.minimumSlope, section.maximumSlope, slope);
}

void NCAnalyze::measureFeed(double rate) {
    widen(section.feedSet, section.minimumFeedrate, section.maximumFeedrate, rate);
}

// Cutting lasts until END, a rapid, a tool change or a new section. A fragment is counted only
// when the state changes: an unflagged move, one with START and another unflagged make one lead
// and one cutting fragment.
void NCAnalyze::enterChain(uint32_t flags) {
    bool start = (flags & NCMoveFlags::START) != 0;
    int state = chainState == CHAIN_CUTTING ? CHAIN_CUTTING : start ? CHAIN_CUTTING : CHAIN_LEAD;
    if (state != chainState)
        ++(state == CHAIN_LEAD ? section.leadFragments : section.cuttingFragments);
    chainState = state;
}

// Seeds the box with the start of the move, so it must run before endFeedMove advances the
// position.
void NCAnalyze::startFeedBox() {
    if (feedBoxEmpty || !sectionFeedBoxSet_) {
        section.feedBox = BoundingBox3D(position);
        sectionFeedBoxSet_ = true;
    }
}

// The move is counted before END closes the chain, so the last move still belongs to its own
// fragment.
void NCAnalyze::endFeedMove(const Vector3D& target, uint32_t flags) {
    ++(chainState == CHAIN_LEAD ? section.leadMoves : section.cuttingMoves);
    ++section.operationCount;
    if ((flags & NCMoveFlags::END) != 0)
        chainState = CHAIN_ENDED;
    position = target;
    feedBoxEmpty = false;
}

void NCAnalyze::measureRapid(const Vector3D& to) {
    Vector3D target = beginMove(to);
    Vector3D d = target - position;
    double length = d.getLength();
    measureSlope(straightSlope(d));
    // Rapids in a row form one fragment: rapid, rapid, cut, rapid counts two. The old chain state
    // is needed for this, so it is cleared only afterwards.
    if (rapidBoxEmpty || chainState != CHAIN_NONE)
        ++section.rapidFragments;
    chainState = CHAIN_NONE;
    section.feedTime += axisTime(d, rapidXYSimultaneous);
    section.rapidDistance += length;
    section.linearDistance += length;
    section.squaredLengthSum += length * length;
    if (rapidBoxEmpty || !sectionRapidBoxSet_) {
        section.rapidBox = BoundingBox3D(position);
        sectionRapidBoxSet_ = true;
    }
    section.rapidBox.extend(target);
    ++section.rapidMoves;
    ++section.linearMoves;
    ++section.operationCount;
    position = target;
    rapidBoxEmpty = false;
}

// The flags are not read, so START or END on a rapid does not touch the chain.
bool NCAnalyze::rapid(const Vector3D& to, uint32_t) {
    measureRapid(to);
    return true;
}

bool NCAnalyze::rapid5D(const Vector3D& to, const Vector3D&, uint32_t) {
    measureRapid(to);
    return true;
}

// The chain is entered first, since the distance is credited by its state. The time is never below
// what the axis rates allow, except in the turning formula; an inverse time feed of 4 asks for 1 /
// 4 minute. Five-axis moves pass false and skip the turning formula.
void NCAnalyze::measureLinear(const Vector3D& to, double feed, uint32_t flags, bool withTurningTime) {
    Vector3D target = beginMove(to);
    Vector3D d = target - position;
    double length = d.getLength();
    enterChain(flags);
    (chainState == CHAIN_LEAD ? section.leadDistance : section.cuttingDistance) += length;
    section.linearDistance += length;
    section.squaredLengthSum += length * length;
    measureSlope(straightSlope(d));

    double rate = feedRate(to, feed, length);
    measureFeed(rate);
    double time;
    if (inverseTimeFeed)
        time = feed > 0 ? std::max(1 / feed, axisTime(d, false)) : 0;
    else if (withTurningTime && !milling && constantSurfaceSpeed && feedPerRevolution)
        time = turningTime(position, target, feed);
    else if (rate >= Math::getEpsilon())
        time = std::max(length / rate, axisTime(d, false));
    else
        time = axisTime(d, false);
    section.feedTime += time;

    startFeedBox();
    section.feedBox.extend(target);
    ++section.linearMoves;
    endFeedMove(target, flags);
}

bool NCAnalyze::linear(const Vector3D& to, double feed, uint32_t flags) {
    measureLinear(to, feed, flags, true);
    return true;
}

bool NCAnalyze::linear5D(const Vector3D& to, const Vector3D&, double feed, uint32_t flags) {
    measureLinear(to, feed, flags, false);
    return true;
}

// For an arc in a plane of two coordinate axes, the points centre ± R along an
// axis the arc crosses: the sweep is sampled, each sample marks the quadrant of
// the plane it lies in, and an axis between two marked quadrants counts.
void NCAnalyze::extendFeedBoxByArc(const Arc3D& arc, const Vector3D& normal, bool fullCircle) {
    int a;
    int b;
    if (Math::isZero(normal.x) && Math::isZero(normal.y)) {
        a = 0;
        b = 1;
    } else if (Math::isZero(normal.x) && Math::isZero(normal.z)) {
        a = 0;
        b = 2;
    } else if (Math::isZero(normal.y) && Math::isZero(normal.z)) {
        a = 1;
        b = 2;
    } else {
        // An arc in an oblique plane widens the box only by its end points.
        return;
    }
    // Quadrants by the signs of the two coordinates: bit 0 a negative, bit 1 b negative.
    bool marked[4] = {false, false, false, false};
    auto mark = [&](double angle) {
        Vector3D d = arc.startDirection * std::cos(angle) + arc.perpendicular * std::sin(angle);
        marked[(d[a] < 0 ? 1 : 0) | (d[b] < 0 ? 2 : 0)] = true;
    };
    if (fullCircle || arc.sweep >= Math::getTwoPi()) {
        std::fill(std::begin(marked), std::end(marked), true);
    } else {
        // Steps shorter than a quarter turn cannot jump over a quadrant, and the lower bound keeps
        // the loop advancing.
        double step = std::max(Math::getEpsilon(), std::min(arc.sweep, QUADRANT_STEP));
        for (double s = 0; s < arc.sweep; s += step)
            mark(s);
        mark(arc.sweep);
    }
    double radius = std::max(arc.startRadius, arc.endRadius);
    auto add = [&](int axis, double sign) {
        Vector3D p = arc.center;
        p[axis] += sign * radius;
        section.feedBox.extend(p);
    };
    // Marks 0 and 2 lie on either side of the positive a axis, so the arc crosses it. An arc from
    // 45 to 135 degrees marks 0 and 1 and adds centre + R along b.
    if (marked[0] && marked[2])
        add(a, 1);
    if (marked[1] && marked[3])
        add(a, -1);
    if (marked[0] && marked[1])
        add(b, 1);
    if (marked[2] && marked[3])
        add(b, -1);
}

void NCAnalyze::measureArc(ArcKind kind, const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                           double sweep, double feed, uint32_t flags) {
    Vector3D target = beginMove(to);
    Vector3D c = center * unitFactor;
    enterChain(flags);
    // A clockwise arc becomes a counterclockwise one about the reversed normal, so one
    // construction serves both directions.
    bool clockwise = kind == ArcKind::CW || kind == ArcKind::CIRCLE_CW;
    bool fullCircle = kind == ArcKind::CIRCLE_CW || kind == ArcKind::CIRCLE_CCW;
    // The arc constructors take a unit normal.
    Vector3D n = (clockwise ? -normal : normal).normalized();
    Arc3D arc = kind == ArcKind::CIRCULAR ? Arc3D(c, position, target, sweep, n)
                : fullCircle              ? Arc3D(c, position, target, Math::getTwoPi(), n)
                                          : Arc3D(c, position, target, n, Arc3D::ARC_CCW);
    // The radius about the axis, so that the rise of a helix is not counted twice.
    double radius = arc.endRadius;
    widen(section.radiusSet, section.minimumRadius, section.maximumRadius, radius);
    double length = arc.getLength();
    // The advance is a length without sign, so a descending helix gives a positive slope, unlike a
    // straight move.
    measureSlope(std::atan2(arc.advanceVector.getLength(), length));
    widen(section.sweepSet, section.minimumSweep, section.maximumSweep, arc.sweep);
    Vector3D chord = target - position;
    if (!fullCircle)
        widen(section.chordSet, section.minimumChord, section.maximumChord, chord.getLength());
    (chainState == CHAIN_LEAD ? section.leadDistance : section.cuttingDistance) += length;
    section.circularDistance += length;
    section.squaredLengthSum += length * length;

    double rate = feedRate(to, feed, length);
    measureFeed(rate);
    // Stays 0 when there is no usable feed rate.
    double time = 0;
    if (inverseTimeFeed) {
        time = feed > 0 ? std::max(1 / feed, axisTime(chord, false)) : 0;
    } else if (!milling && constantSurfaceSpeed && feedPerRevolution) {
        // The diameter can change along the arc, so each chord is timed at its own mean diameter,
        // with the cap bounding the work.
        int segments = std::min(arc.getSegmentCount(TURNING_CHORD_TOLERANCE), TURNING_MAXIMUM_SEGMENTS);
        for (int i = 0; i < segments; ++i)
            time +=
                turningTime(arc.getPoint(double(i) / segments), arc.getPoint(double(i + 1) / segments), feed);
    } else if (rate >= Math::getEpsilon()) {
        time = std::max(length / rate, axisTime(chord, false));
    }
    section.feedTime += time;

    startFeedBox();
    section.feedBox.extend(target);
    extendFeedBoxByArc(arc, normal, fullCircle);

    if (Math::isZero(normal.x) && Math::isZero(normal.y))
        ++section.xyMoves;
    else if (Math::isZero(normal.x) && Math::isZero(normal.z))
        ++section.xzMoves;
    else if (Math::isZero(normal.y) && Math::isZero(normal.z))
        ++section.yzMoves;
    ++(clockwise ? section.cwMoves : section.ccwMoves);
    // Full circles enter the direction counts but not the arc count.
    if (!fullCircle)
        ++section.arcMoves;
    endFeedMove(target, flags);
}

bool NCAnalyze::arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                      uint32_t flags) {
    // The 0 is not used: for this kind the arc's sweep comes from its end points.
    measureArc(ArcKind::CW, center, to, normal, 0, feed, flags);
    return true;
}

bool NCAnalyze::arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                       uint32_t flags) {
    measureArc(ArcKind::CCW, center, to, normal, 0, feed, flags);
    return true;
}

bool NCAnalyze::circular(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double sweep,
                         double feed, uint32_t flags) {
    // The one kind whose sweep is taken from the caller.
    measureArc(ArcKind::CIRCULAR, center, to, normal, sweep, feed, flags);
    return true;
}

bool NCAnalyze::circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                         uint32_t flags) {
    measureArc(ArcKind::CIRCLE_CW, center, to, normal, 0, feed, flags);
    return true;
}

bool NCAnalyze::circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                          uint32_t flags) {
    // The sweep passed is ignored, as measureArc sets a full turn for circles.
    measureArc(ArcKind::CIRCLE_CCW, center, to, normal, 0, feed, flags);
    return true;
}

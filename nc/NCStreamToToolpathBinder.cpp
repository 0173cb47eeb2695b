/*
 * Builds a toolpath from the events of an NC program. Moves gather in `fragment`, which is handed
 * to the toolpath at a new pass, at the end of a section and at the end of the document. Each move
 * first runs beginMove, then is classified against the old `lastPosition`, and only then is stored
 * and becomes the new `lastPosition`; changing that order would alter both the classification and
 * the start of arcs. With axis substitution, points pass through a cylindrical mapping and are
 * split until the chords are close enough, while `lastPosition` stays in unmapped coordinates.
 */
#include "nc/NCStreamToToolpathBinder.h"

#include <cmath>

#include "geometry/Arc3D.h"
#include "geometry/Math.h"
#include "geometry/Unit.h"
#include "nc/NCMoveFlags.h"

namespace {

// Infinity serves as the marker because it compares equal to itself; a NaN marker would never be
// recognised by isUnset.
const Vector3D UNSET(Math::getInfinity(), Math::getInfinity(), Math::getInfinity());

// A NaN coordinate counts as present.
bool isUnset(const Vector3D& p) { return p.x == UNSET.x && p.y == UNSET.y && p.z == UNSET.z; }

bool hasNaN(const Vector3D& p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }

// Halvings of one mapped move: 2^24 points at most, far below any real chord
// tolerance, so a zero tolerance cannot run away.
constexpr int MAXIMUM_SUBDIVISION_DEPTH = 24;

}  // namespace

NCStreamToToolpathBinder::NCStreamToToolpathBinder() : lastPosition(UNSET) {}

bool NCStreamToToolpathBinder::beginDocument() {
    inCuttingChain = false;
    axisSubstitution = false;
    hasCuttingMoves = false;
    lastPosition = UNSET;
    return true;
}

bool NCStreamToToolpathBinder::setContext(const NCContext& value) {
    context = value;
    axisSubstitution = value.axisSubstitution;
    return true;
}

bool NCStreamToToolpathBinder::setTool(const NCTool& value) {
    tool = value;
    return true;
}

// The section copies the current tool and context, so a program may leave out setTool or
// setContext when nothing changed.
bool NCStreamToToolpathBinder::beginSection() {
    NCToolpath::Section section;
    section.firstMove = toolpath.moveCount;
    section.tool = tool;
    section.context = context;
    // Only the section's copy is converted; `tool` keeps its received unit for later sections. The
    // conversion comes before buildProfile, so the profile is built from the converted tool.
    if (section.tool.unit != context.unit && getUnitFactor(section.tool.unit, context.unit) != 1.0)
        section.tool.setUnit(context.unit);
    if (section.tool.type >= 22 && section.tool.type <= 26)
        section.tool.buildProfile(true, true);
    double s = getUnitFactor(context.unit, unit);
    // Turned by the plane, moved by the origin, then scaled into the toolpath's unit.
    section.placement = Matrix4x4::scaling(s);
    // With axis substitution the points go through the context's cylindrical mapping as they are
    // stored, so the placement holds only the scale.
    if (!context.axisSubstitution)
        section.placement = section.placement * context.placement();
    section.group = context.sectionGroup;
    section.spindleSpeed = section.tool.spindleSpeed;
    section.clockwise = section.tool.clockwise;
    toolpath.sections.push_back(std::move(section));
    return true;
}

// Hands over the held moves before the next beginSection reads toolpath.moveCount as its first
// move.
bool NCStreamToToolpathBinder::endSection() {
    if (!fragment.isEmpty())
        closeFragment();
    return true;
}

bool NCStreamToToolpathBinder::dwell(double time, uint32_t) {
    toolpath.dwellTime += time;
    return true;
}

// A refused fragment is emptied here so that its moves cannot run on into the next one. Either way
// the next move has no known start point.
void NCStreamToToolpathBinder::closeFragment() {
    if (!toolpath.addFragment(fragment))
        fragment.reset();
    lastPosition = UNSET;
}

// The mark goes on the fragment that ends, not on the one the new move opens. Closing also unsets
// `lastPosition`, which is why this runs before the move is classified or its arc is built.
void NCStreamToToolpathBinder::beginMove(uint32_t flags) {
    if ((flags & NCMoveFlags::NEW_PASS) != 0 && !fragment.isEmpty()) {
        fragment.flags |= NCToolpath::Fragment::PASS_BOUNDARY;
        closeFragment();
    }
}

// START opens a cutting chain that lasts until a move with END has been stored or a rapid arrives.
// Outside a chain the height decides: from z 5 to z 5 or higher is TRANSITION, from 5 to 4.9 is
// PREDRILL, and a drop of up to 0.000001 still counts as level. With `lastPosition` unset the
// difference is minus infinity, which gives PREDRILL.
int NCStreamToToolpathBinder::classifyFeedMove(uint32_t flags, const Vector3D& to) {
    if ((flags & NCMoveFlags::START) != 0)
        inCuttingChain = true;
    if (inCuttingChain) {
        hasCuttingMoves = true;
        return MovementType::CUTTING;
    }
    return to.z - lastPosition.z >= -0.000001 ? MovementType::TRANSITION : MovementType::PREDRILL;
}

void NCStreamToToolpathBinder::storeMove(int type, const Vector3D& to, float feed) {
    toolpath.continueFragment(fragment, type);
    if (axisSubstitution) {
        mappedMove(to, feed, 0);
    } else {
        fragment.addMove(to, feed);
        lastPosition = to;
    }
}

bool NCStreamToToolpathBinder::rapid(const Vector3D& to, uint32_t flags) {
    beginMove(flags);
    // Rapids arrive without a feed, so -1 is stored in its place.
    storeMove(MovementType::RAPID, to, -1.0f);
    inCuttingChain = false;
    return true;
}

bool NCStreamToToolpathBinder::rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t flags) {
    beginMove(flags);
    toolpath.continueFragment5D(fragment, MovementType::RAPID);
    fragment.addMove5D(to, direction, -1.0f);
    lastPosition = to;
    inCuttingChain = false;
    return true;
}

bool NCStreamToToolpathBinder::linear(const Vector3D& to, double feed, uint32_t flags) {
    beginMove(flags);
    storeMove(classifyFeedMove(flags, to), to, static_cast<float>(feed));
    // Tested after storing, so the move that carries END is still a cutting move; START and END
    // together make a chain of one move.
    if ((flags & NCMoveFlags::END) != 0)
        inCuttingChain = false;
    return true;
}

bool NCStreamToToolpathBinder::linear5D(const Vector3D& to, const Vector3D& direction, double feed,
                                        uint32_t flags) {
    beginMove(flags);
    toolpath.continueFragment5D(fragment, classifyFeedMove(flags, to));
    fragment.addMove5D(to, direction, static_cast<float>(feed));
    lastPosition = to;
    if ((flags & NCMoveFlags::END) != 0)
        inCuttingChain = false;
    return true;
}

void NCStreamToToolpathBinder::storeArc(const Arc3D& arc, const Vector3D& to, double feed, uint32_t flags) {
    float f = static_cast<float>(feed);
    int segmentMark = static_cast<int>(flags & NCMoveFlags::SEGMENT_MARK);
    if (fragment.isEmpty()) {
        // No start point to turn from: only the end is known.
        if (axisSubstitution)
            mappedMove(to, f, 0);
        else
            fragment.addMove(to, f, 0);
    } else if (!axisSubstitution) {
        fragment.addArc(arc, f, chordTolerance, segmentMark);
    } else {
        // A segment mark makes even the last point INTERMEDIATE. Radii of 10 and 10.5 give SPIRAL,
        // while 10 and 10.00005 stay within the tolerance.
        int moveFlags = (segmentMark != 0 ? NCToolpath::Move::INTERMEDIATE : 0) | NCToolpath::Move::ARC;
        if (std::fabs(arc.endRadius - arc.startRadius) > 0.0001)
            moveFlags |= NCToolpath::Move::SPIRAL;
        if (std::fabs(arc.advance) > 0.000001)
            moveFlags |= NCToolpath::Move::HELICAL;
        // For n = 4 the loop stores the points at 1/4, 1/2 and 3/4 of the arc, and the last move
        // uses `to` itself, so no rounding shifts the end. mappedMove may split each piece
        // further.
        int n = arc.getSegmentCount(chordTolerance);
        for (int i = 1; i < n; ++i)
            mappedMove(arc.getPoint(static_cast<double>(i) / n), f,
                       moveFlags | NCToolpath::Move::INTERMEDIATE);
        mappedMove(to, f, moveFlags);
    }
    lastPosition = to;
    if ((flags & NCMoveFlags::END) != 0)
        inCuttingChain = false;
}

bool NCStreamToToolpathBinder::arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                                     double feed, uint32_t flags) {
    beginMove(flags);
    toolpath.continueFragment(fragment, classifyFeedMove(flags, to));
    storeArc(Arc3D(center, lastPosition, to, normal, Arc3D::ARC_CW), to, feed, flags);
    return true;
}

bool NCStreamToToolpathBinder::arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                                      double feed, uint32_t flags) {
    beginMove(flags);
    toolpath.continueFragment(fragment, classifyFeedMove(flags, to));
    storeArc(Arc3D(center, lastPosition, to, normal, Arc3D::ARC_CCW), to, feed, flags);
    return true;
}

bool NCStreamToToolpathBinder::circular(const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                                        double sweep, double feed, uint32_t flags) {
    beginMove(flags);
    toolpath.continueFragment(fragment, classifyFeedMove(flags, to));
    storeArc(Arc3D(center, lastPosition, to, sweep, normal), to, feed, flags);
    return true;
}

bool NCStreamToToolpathBinder::circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                                        double feed, uint32_t flags) {
    // A flat full circle starts and ends at the same point, so the points cannot tell its sweep;
    // it is passed explicitly, negative for clockwise.
    return circular(center, to, normal, -Math::getTwoPi(), feed, flags);
}

bool NCStreamToToolpathBinder::circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                                         double feed, uint32_t flags) {
    return circular(center, to, normal, Math::getTwoPi(), feed, flags);
}

// Refuses the move, which stops the producer, but a new-pass flag still closes the held fragment
// first.
bool NCStreamToToolpathBinder::reserved33(const Vector3D&, const Vector3D&, const Vector3D&, const Vector3D&,
                                          uint32_t flags) {
    beginMove(flags);
    return false;
}

bool NCStreamToToolpathBinder::reserved34(const Vector3D&, const Vector3D&, const Vector3D&, const Vector3D&,
                                          uint32_t flags) {
    beginMove(flags);
    return false;
}

bool NCStreamToToolpathBinder::reserved35(const Vector3D&, const Vector3D&, const Vector3D&, const Vector3D&,
                                          double, uint32_t flags) {
    beginMove(flags);
    return false;
}

bool NCStreamToToolpathBinder::endDocument() {
    if (!fragment.isEmpty())
        closeFragment();
    // Only moves inside a cutting chain count: a program whose feed moves all lie outside one
    // leaves this false.
    toolpath.hasFeedMoves = hasCuttingMoves;
    return true;
}

Vector3D NCStreamToToolpathBinder::map(const Vector3D& p) const { return context.fromCylindrical(p); }

// Both positions change together, because the next piece starts from this point in unmapped and in
// mapped form.
void NCStreamToToolpathBinder::appendMapped(const Vector3D& p, const Vector3D& mapped, float feed,
                                            int moveFlags) {
    fragment.addMove(mapped, feed, moveFlags);
    lastPosition = p;
    lastMappedPosition = mapped;
}

void NCStreamToToolpathBinder::mappedMove(const Vector3D& p, float feed, int moveFlags) {
    if (isUnset(lastPosition)) {
        appendMapped(p, map(p), feed, moveFlags);
        return;
    }
    // Mapped anew for each move, since `lastPosition` can change without its mapped partner, as in
    // rapid5D, and setContext can change the mapping.
    lastMappedPosition = map(lastPosition);
    subdivide(p, feed, moveFlags, 0);
}

void NCStreamToToolpathBinder::subdivide(const Vector3D& p, float feed, int moveFlags, int depth) {
    Vector3D mapped = map(p);
    // A NaN never passes the chord test; halving it again would never end.
    if (depth >= MAXIMUM_SUBDIVISION_DEPTH || hasNaN(p) || hasNaN(lastPosition)) {
        appendMapped(p, mapped, feed, moveFlags);
        return;
    }
    Vector3D middle = (lastPosition + p) * 0.5;
    Vector3D chordMiddle = (mapped + lastMappedPosition) * 0.5;
    // The y coordinate is an angle. Without the quarter-turn limit, a move over 4 pi would pass
    // the chord test, as its start, middle and end map to the same side. At radius 10 and a
    // squared tolerance of 0.0025, a quarter turn is halved three times: the deviation falls from
    // 2.93 to 0.76, 0.19 and 0.048, giving 8 pieces.
    if (std::fabs(p.y - lastPosition.y) <= Math::getHalfPi() &&
        (map(middle) - chordMiddle).getSquaredLength() <= chordToleranceSquared) {
        appendMapped(p, mapped, feed, moveFlags);
        return;
    }
    // The first half must come first, as it leaves `lastPosition` at the middle, where the second
    // half starts. Only the final point keeps the caller's flags unchanged.
    subdivide(middle, feed, moveFlags | NCToolpath::Move::INTERMEDIATE, depth + 1);
    subdivide(p, feed, moveFlags, depth + 1);
}

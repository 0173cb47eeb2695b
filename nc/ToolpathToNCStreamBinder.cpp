/*
 * Turns toolpath calls into NC calls, running one move behind its input. The three move operations
 * fill a PendingMove and give it to submit, which sends the previous move now that its successor's
 * type is known. The other operations, apart from begin, send the held move first, which keeps the
 * order and closes a cutting chain. The section opens late, before the first move, tool change,
 * dwell, group or reserved15 code, so parameters set ahead of these precede it.
 */
#include "nc/ToolpathToNCStreamBinder.h"

#include <cstring>

#include "geometry/Arc3D.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCStream.h"
#include "nc/StreamTarget.h"

namespace {

enum MoveKind { STRAIGHT = 0, FIVE_AXIS = 1, ARC = 2 };

// A null name matches nothing, so strcmp is never given one.
bool isNamed(const char* name, const char* expected) {
    return name != nullptr && std::strcmp(name, expected) == 0;
}

// The movement type in bits 16-23; a type outside 0 to 255 is cut to its low
// byte instead of spilling into the bits above.
uint32_t typeBits(int type) {
    // For example, type 300 (0x12C) leaves 0x2C in the field.
    return (static_cast<uint32_t>(type) << NCMoveFlags::MOVEMENT_TYPE_SHIFT) &
           NCMoveFlags::MOVEMENT_TYPE_MASK;
}

}  // namespace

NCStream& ToolpathToNCStreamBinder::next() const { return requireNextStream(target); }

double ToolpathToNCStreamBinder::feedFor(int type) const {
    switch (type) {
        case MovementType::LEAD_IN:
            return leadInFeed;
        case MovementType::TRANSITION:
            return transitionFeed;
        case MovementType::DIRECT:
            return directFeed;
        case MovementType::HELIX_RAMP:
            return helixRampFeed;
        case MovementType::PROFILE_RAMP:
        case MovementType::ZIGZAG_RAMP:
        case MovementType::RAMP:
        case MovementType::PLUNGE:
            return rampFeed;
        case MovementType::PREDRILL:
            return predrillFeed;
        case MovementType::FINISH_CUTTING:
            return finishCuttingFeed;
        case MovementType::UNNAMED_CUTTING:
            return type15Feed;
        default:
            return defaultFeed;
    }
}

bool ToolpathToNCStreamBinder::begin() {
    sectionPending_ = true;
    holdsMove_ = false;
    inCuttingChain_ = false;
    // The announcement goes through this class's setFloatParameter, which would send a held move
    // first; clearing holdsMove_ above prevents that for a leftover move. These parameters go out
    // before the section opens.
    if (announceFeeds) {
        for (int type = MovementType::LEAD_IN; type <= MovementType::FINISH_CUTTING; ++type) {
            if (!setFloatParameter(movementTypeNames[type], feedFor(type)))
                return false;
        }
    }
    return true;
}

bool ToolpathToNCStreamBinder::toolChange() {
    if (!emitHeldMove() || !openSectionIfPending())
        return false;
    return next().toolChange();
}

bool ToolpathToNCStreamBinder::beginPass() {
    // The held move belongs to the old pass, so it has to leave before the mark is set; otherwise
    // it would carry NEW_PASS itself.
    if (!emitHeldMove())
        return false;
    newPassPending_ = true;
    return true;
}

bool ToolpathToNCStreamBinder::dwell(double seconds) {
    if (!emitHeldMove() || !openSectionIfPending())
        return false;
    return next().dwell(seconds, 0);
}

bool ToolpathToNCStreamBinder::move(const Vector3D& to, int type) {
    PendingMove move;
    move.kind = STRAIGHT;
    move.type = type;
    move.to = to;
    return submit(move);
}

bool ToolpathToNCStreamBinder::arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal,
                                   int type) {
    PendingMove move;
    move.kind = ARC;
    move.type = type;
    move.to = to;
    move.center = center;
    move.normal = normal;
    return submit(move);
}

bool ToolpathToNCStreamBinder::move5D(const Vector3D& to, const Vector3D& direction, int type) {
    PendingMove move;
    move.kind = FIVE_AXIS;
    move.type = type;
    move.to = to;
    move.direction = direction;
    return submit(move);
}

bool ToolpathToNCStreamBinder::beginGroup(const char* id) {
    if (!emitHeldMove() || !openSectionIfPending())
        return false;
    return next().beginGroup(id);
}

bool ToolpathToNCStreamBinder::endGroup() {
    // Unlike beginGroup this needs no section check, as opening the group has already opened the
    // section.
    if (!emitHeldMove())
        return false;
    return next().endGroup();
}

bool ToolpathToNCStreamBinder::setIntegerParameter(const char* name, int value) {
    if (!emitHeldMove())
        return false;
    return next().setIntegerParameter(name, value);
}

bool ToolpathToNCStreamBinder::setFloatParameter(const char* name, double value) {
    if (!emitHeldMove())
        return false;
    return next().setFloatParameter(name, value);
}

bool ToolpathToNCStreamBinder::setStringParameter(const char* name, const char* value) {
    // Also needed when only the compensation changes: flags are read when a move is sent, so the
    // held move must go out under the old setting.
    if (!emitHeldMove())
        return false;
    if (isNamed(name, "comment"))
        return next().comment(value);
    if (!isNamed(name, RADIUS_COMPENSATION_PARAMETER))
        return next().setStringParameter(name, value);
    // With the side reversed, "left" selects COMPENSATION_RIGHT and "right" selects
    // COMPENSATION_LEFT; "center" clears the bits either way.
    uint32_t left =
        reverseCompensationSide ? NCMoveFlags::COMPENSATION_RIGHT : NCMoveFlags::COMPENSATION_LEFT;
    uint32_t right =
        reverseCompensationSide ? NCMoveFlags::COMPENSATION_LEFT : NCMoveFlags::COMPENSATION_RIGHT;
    if (isNamed(value, "center"))
        compensationFlags = 0;
    else if (isNamed(value, "left"))
        compensationFlags = left;
    else if (isNamed(value, "right"))
        compensationFlags = right;
    else
        return false;
    return true;
}

bool ToolpathToNCStreamBinder::setWideStringParameter(const char* name, const char16_t* value) {
    if (!emitHeldMove())
        return false;
    if (isNamed(name, "comment"))
        return next().wideComment(value);
    return next().setWideStringParameter(name, value);
}

bool ToolpathToNCStreamBinder::reserved15(uint32_t code) {
    if (!emitHeldMove() || !openSectionIfPending())
        return false;
    return next().reserved4(code);
}

bool ToolpathToNCStreamBinder::end() {
    if (!emitHeldMove())
        return false;
    // An empty toolpath still gets its section; sectionPending_ stays set.
    if (sectionPending_ && !next().beginSection())
        return false;
    return next().endSection();
}

// For moves of types 2, 2 and 0, the first is only stored; the second sends the first with START;
// the third sends the second with END and is then held itself. If sending fails, the old move
// stays held and the new one is not stored.
bool ToolpathToNCStreamBinder::submit(const PendingMove& move) {
    if (holdsMove_) {
        if (!emitPendingMove(isCuttingMovement(move.type)))
            return false;
        holdsMove_ = false;
    }
    pendingMove_ = move;
    holdsMove_ = true;
    return true;
}

bool ToolpathToNCStreamBinder::emitHeldMove() {
    if (!holdsMove_)
        return true;
    // Passing false ends the chain, because what follows is not a move. A cutting move followed by
    // a parameter gets END even if cutting goes on afterwards, and the next cutting move then gets
    // START. A lone cutting move carries both marks.
    if (!emitPendingMove(false))
        return false;
    holdsMove_ = false;
    return true;
}

bool ToolpathToNCStreamBinder::openSectionIfPending() {
    if (!sectionPending_)
        return true;
    // The flag falls only after the section was accepted, so a refused beginSection is tried again
    // by the next operation that needs it.
    if (!next().beginSection())
        return false;
    sectionPending_ = false;
    return true;
}

bool ToolpathToNCStreamBinder::emitPendingMove(bool nextIsCutting) {
    const PendingMove& move = pendingMove_;
    if (sectionPending_) {
        // A section cannot start with an arc: it has no start point yet.
        if (move.kind == ARC)
            return false;
        if (!openSectionIfPending())
            return false;
    }
    uint32_t flags = (newPassPending_ ? NCMoveFlags::NEW_PASS : 0) | compensationFlags;
    newPassPending_ = false;
    // START goes to the first cutting move of a chain and END to the one whose successor does not
    // cut; other types get neither mark.
    if (isCuttingMovement(move.type)) {
        if (!inCuttingChain_) {
            flags |= NCMoveFlags::START;
            inCuttingChain_ = true;
        }
        if (!nextIsCutting)
            flags |= NCMoveFlags::END;
    }
    bool rapid = move.type == MovementType::RAPID;
    double feed = feedFor(move.type);
    flags |= typeBits(move.type);
    bool sent = true;
    switch (move.kind) {
        case STRAIGHT:
            sent = rapid ? next().rapid(move.to, 0) : next().linear(move.to, feed, flags);
            break;
        case FIVE_AXIS:
            sent = rapid ? next().rapid5D(move.to, move.direction, 0)
                         : next().linear5D(move.to, move.direction, feed, flags);
            break;
        case ARC:
            sent = rapid ? sendRapidArc(move) : next().arcCCW(move.center, move.to, move.normal, feed, flags);
            break;
        default:
            break;
    }
    if (!sent)
        return false;
    // Set only after sending, since sendRapidArc reads the old value as the start of its arc. A
    // refused move leaves the position unchanged.
    lastPosition_ = move.to;
    if (!nextIsCutting)
        inCuttingChain_ = false;
    return true;
}

// Replaces the arc by rapids along its chords, starting from the end of the last move sent. With a
// count of 4 the loop sends the points at 0.25, 0.5 and 0.75, and the last rapid goes to the exact
// end. A count of 1 skips the loop and leaves that single rapid.
bool ToolpathToNCStreamBinder::sendRapidArc(const PendingMove& move) {
    Arc3D arc(move.center, lastPosition_, move.to, move.normal, Arc3D::ARC_CCW);
    int count = arc.getSegmentCount(arcTolerance);
    for (int i = 1; i < count; ++i) {
        if (!next().rapid(arc.getPoint(static_cast<double>(i) / count), compensationFlags))
            return false;
    }
    return next().rapid(move.to, compensationFlags);
}

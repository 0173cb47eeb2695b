// Construction, fragment bookkeeping, statistics and frames of NCToolpath.

#include "nc/NCToolpath.h"

#include <algorithm>
#include <cstring>

#include "nc/NCMoveFlags.h"

// Gathers moves into a growing fragment, closes it when it is full or its movement type changes,
// and keeps the closed ones in a list with running totals. The append methods go through
// continueWith, which stores by addFragment and starts the next fragment at the last point.
// addFragment files a fragment under the last section, so that section must exist first, and the
// producer closes the final fragment itself. Feed, segment and axis ranges are not kept up along
// the way; updateStatistics scans the list for them. Frame conversions and boxes apply the section
// placements on request.
NCToolpath::NCToolpath() { transform.setIdentity(); }

NCToolpath::~NCToolpath() = default;

NCToolpath::NCToolpath(const NCToolpath& other) : NCStreamExporter(other) { *this = other; }

NCToolpath& NCToolpath::operator=(const NCToolpath& other) {
    if (this == &other)
        return *this;
    // The list assigns element by element, reusing the nodes it has.
    fragments = other.fragments;
    moveCount = other.moveCount;
    minimum = other.minimum;
    maximum = other.maximum;
    length = other.length;
    transform = other.transform;
    sections = other.sections;
    changed = other.changed;
    hasFeedMoves = other.hasFeedMoves;
    flags = other.flags;
    // Index entries, references and positions would point into the source.
    index.clear();
    // The travel vector holds plain numbers, not pointers or iterators, so unlike the index it can
    // be copied.
    travel = other.travel;
    minimumFeed = other.minimumFeed;
    maximumFeed = other.maximumFeed;
    minimumSegment = other.minimumSegment;
    maximumSegment = other.maximumSegment;
    minimumAxisDot = other.minimumAxisDot;
    maximumAxisDot = other.maximumAxisDot;
    dwellTime = other.dwellTime;
    referencesSorted = false;
    references.clear();
    // An empty position has a null fragment; the copy needs a new lookup before its cursor can
    // step.
    current = Position();
    tailStart = Position();
    return *this;
}

NCToolpath::NCToolpath(NCToolpath&& other) noexcept : NCStreamExporter(other) { *this = std::move(other); }

NCToolpath& NCToolpath::operator=(NCToolpath&& other) noexcept {
    // Without this test a self-move would run into the clear() calls below and lose the toolpath's
    // own data.
    if (this == &other)
        return *this;
    // List nodes keep their addresses, so positions, index entries and
    // references stay valid in this toolpath.
    fragments = std::move(other.fragments);
    // The standard leaves a moved-from container valid but with unspecified content, so it is
    // emptied explicitly.
    other.fragments.clear();
    sections = std::move(other.sections);
    other.sections.clear();
    index = std::move(other.index);
    other.index.clear();
    travel = std::move(other.travel);
    other.travel.clear();
    references = std::move(other.references);
    other.references.clear();
    moveCount = other.moveCount;
    minimum = other.minimum;
    maximum = other.maximum;
    length = other.length;
    transform = other.transform;
    changed = other.changed;
    hasFeedMoves = other.hasFeedMoves;
    flags = other.flags;
    minimumFeed = other.minimumFeed;
    maximumFeed = other.maximumFeed;
    minimumSegment = other.minimumSegment;
    maximumSegment = other.maximumSegment;
    minimumAxisDot = other.minimumAxisDot;
    maximumAxisDot = other.maximumAxisDot;
    dwellTime = other.dwellTime;
    referencesSorted = other.referencesSorted;
    current = other.current;
    tailStart = other.tailStart;
    return *this;
}

namespace {

// Closes `fragment` when it is full or changes type, and continues it with its
// last point; `fiveAxis` makes the start point carry an axis in any case.
bool continueWith(NCToolpath& toolpath, NCToolpath::Fragment& fragment, int type, bool fiveAxis) {
    // Only a fragment that holds points can close, because the next one starts from its last
    // point. 3000 appended points of one type become fragments of 2048 and 953 moves: the repeated
    // start point is stored again, and moveCount ends at 3001.
    bool closed = false;
    if (fragment.moves.size() >= NCToolpath::Fragment::MAXIMUM_MOVES ||
        (!fragment.isEmpty() && fragment.movementType != type)) {
        // Point, axis, feed and flags are read before addFragment, which takes the moves away and
        // resets the fragment.
        NCToolpath::Move last = fragment.moves.back();
        bool withAxis = fiveAxis || fragment.hasDirections();
        Vector3D axis = fragment.lastAxis();
        Vector3D point = last.point().toVector3D();
        int startFlags = last.flags;
        // Once stored, the end point is already in the list, so its repeat is marked as no motion
        // end. A lone point is refused by addFragment; it is then kept with its own flags as the
        // start under the new type.
        if (toolpath.addFragment(fragment))
            startFlags |= NCToolpath::Move::INTERMEDIATE;
        else
            fragment.reset();
        if (withAxis)
            fragment.addMove5D(point, axis, last.feed, startFlags);
        else
            fragment.addMove(point, last.feed, startFlags);
        // Also true when the lone point was only carried over and nothing reached the list.
        closed = true;
    }
    fragment.movementType = type;
    return closed;
}

}  // namespace

bool NCToolpath::continueFragment(Fragment& fragment, const int& type) {
    return continueWith(*this, fragment, type, false);
}

bool NCToolpath::continueFragment5D(Fragment& fragment, const int& type) {
    return continueWith(*this, fragment, type, true);
}

void NCToolpath::addTotals(const Fragment& fragment) {
    // The first fragment replaces the box, since extending the initial zeros would pull in the
    // origin: x from 10 to 20 would come out as 0 to 20.
    if (fragments.empty()) {
        minimum = fragment.minimum;
        maximum = fragment.maximum;
    } else {
        minimum = Vector3D::minimum(minimum, fragment.minimum);
        maximum = Vector3D::maximum(maximum, fragment.maximum);
    }
}

// The index, travel vector and references are left as they were, so they do not cover the new
// fragment until they are rebuilt.
bool NCToolpath::addFragment(Fragment& fragment) {
    if (fragment.moves.size() < 2)
        return false;
    // Must run before emplace_back, because addTotals recognises the first fragment by the empty
    // list.
    addTotals(fragment);
    // Readers pair axes with moves by position, so a five-axis fragment is cut or filled to
    // exactly one axis per move.
    if (fragment.hasDirections() && fragment.directions.size() != fragment.moves.size())
        fragment.directions.resize(fragment.moves.size(), DEFAULT_TOOL_AXIS_F);
    Fragment& stored = fragments.emplace_back();
    stored.ordinal = fragment.ordinal;
    stored.movementType = fragment.movementType;
    stored.moves = std::move(fragment.moves);
    // Copied rather than moved, so the producer's fragment can reuse its storage for directions.
    stored.directions = fragment.directions;
    stored.minimum = fragment.minimum;
    stored.maximum = fragment.maximum;
    stored.length = fragment.length;
    stored.flags = fragment.flags;
    stored.section = sections.empty() ? 0 : static_cast<uint32_t>(sections.size() - 1);
    moveCount += stored.getMoveCount();
    length += stored.length;
    if (stored.hasDirections())
        flags |= HAS_DIRECTIONS;
    changed = true;
    fragment.reset();
    return true;
}

// For callers that go on using their fragment: addFragment empties only the local copy.
bool NCToolpath::addFragmentCopy(const Fragment& fragment) {
    Fragment copy = fragment;
    return addFragment(copy);
}

// The closing check comes before the new point, so a type change leaves the joint in both
// fragments. Five cutting points followed by a rapid give a stored fragment of five and an open
// one of two.
bool NCToolpath::appendMove(const Vector3D& point, float feed, Fragment& fragment, int type) {
    bool closed = continueFragment(fragment, type);
    fragment.addMove(point, feed);
    return closed;
}

bool NCToolpath::appendMove5D(const Vector3D& point, const Vector3D& axis, float feed, Fragment& fragment,
                              int type) {
    bool closed = continueFragment5D(fragment, type);
    fragment.addMove5D(point, axis, feed);
    return closed;
}

namespace {

// A running range that a later fragment's range joins while the running
// maximum is above 0 and replaces otherwise.
void mergeRange(IntervalF& running, bool& started, const IntervalF& next) {
    if (started && running.maximum > 0) {
        running.extend(next);
    } else {
        running = next;
        started = true;
    }
}

}  // namespace

// A nonzero request overwrites all six limits, so ranges wanted together must be asked for in one
// call; updateFeedRange alone puts the segment and axis ranges back to their start values. Zero
// leaves everything untouched.
void NCToolpath::updateStatistics(int what) {
    if (what == 0)
        return;
    IntervalF feeds;
    IntervalF segments;
    IntervalF axisDots(1.0f);
    bool feedsStarted = false;
    bool segmentsStarted = false;
    bool axisStarted = false;
    for (const Fragment& fragment : fragments) {
        // front() below is undefined on an empty vector.
        if (fragment.isEmpty())
            continue;
        if ((what & FEED_RANGE) != 0) {
            IntervalF range(fragment.moves.front().feed);
            for (const Move& move : fragment.moves)
                range.extend(move.feed);
            mergeRange(feeds, feedsStarted, range);
        }
        if ((what & SEGMENT_RANGE) != 0 && fragment.moves.size() >= 2 &&
            (fragment.movementType == MovementType::CUTTING ||
             fragment.movementType == MovementType::UNNAMED_CUTTING)) {
            // Lengths stay squared to spare the root: a segment of length 3 enters as 9.
            IntervalF range((fragment.moves[1].point() - fragment.moves[0].point()).getSquaredLength());
            for (size_t i = 2; i < fragment.moves.size(); ++i)
                range.extend((fragment.moves[i].point() - fragment.moves[i - 1].point()).getSquaredLength());
            mergeRange(segments, segmentsStarted, range);
        }
        if ((what & AXIS_RANGE) != 0 && fragment.directions.size() >= 2) {
            for (size_t i = 1; i < fragment.directions.size(); ++i) {
                float dot = fragment.directions[i - 1].dot(fragment.directions[i]);
                // The first dot product replaces the start value 1; extending it instead would
                // turn dots of 0.5 and 0.7 into 0.5 to 1.
                if (!axisStarted)
                    axisDots = IntervalF(dot);
                else
                    axisDots.extend(dot);
                axisStarted = true;
            }
        }
    }
    minimumFeed = feeds.minimum;
    maximumFeed = feeds.maximum;
    minimumSegment = segments.minimum;
    maximumSegment = segments.maximum;
    minimumAxisDot = axisDots.minimum;
    maximumAxisDot = axisDots.maximum;
}

Vector3D NCToolpath::sectionPointToMachine(uint32_t section, const Vector3D& point) const {
    if (section >= sections.size())
        return Vector3D();
    const Section& s = sections[section];
    // With axis substitution the context alone maps the point and the placement is not applied;
    // machinePointToSection makes the same choice, so the two stay a pair.
    return s.context.axisSubstitution ? s.context.fromCylindrical(point) : s.placement.transform(point);
}

Vector3D NCToolpath::sectionDirectionToMachine(uint32_t section, const Vector3D& direction) const {
    if (section >= sections.size())
        return DEFAULT_TOOL_AXIS;
    return sections[section].placement.rotate(direction);
}

Vector3D NCToolpath::machinePointToSection(uint32_t section, const Vector3D& point) const {
    if (section >= sections.size())
        return Vector3D();
    const Section& s = sections[section];
    return s.context.axisSubstitution ? s.context.toCylindrical(point) : s.placement.inverseTransform(point);
}

Vector3D NCToolpath::machineDirectionToSection(uint32_t section, const Vector3D& direction) const {
    if (section >= sections.size())
        return DEFAULT_TOOL_AXIS;
    // A direction takes only the rotation of the inverse, which presumes a placement without
    // scaling.
    return sections[section].placement.inverseRigid().rotate(direction);
}

BoundingBox3D NCToolpath::boundingBoxIn(const Matrix4x4& frame, bool cuttingOnly) const {
    return sectionBoundingBoxIn(frame, UINT32_MAX, cuttingOnly);
}

// UINT32_MAX as the section counts every section.
BoundingBox3D NCToolpath::sectionBoundingBoxIn(const Matrix4x4& frame, uint32_t section,
                                               bool cuttingOnly) const {
    BoundingBox3D box;
    bool started = false;
    // Points go from section to machine by the placement, then into the frame by this inverse.
    Matrix4x4 inverse = frame.inverseRigid();
    Matrix4x4 matrix;
    uint32_t matrixSection = UINT32_MAX;
    for (const Fragment& fragment : fragments) {
        if (section != UINT32_MAX && fragment.section != section)
            continue;
        // Unlike the segment range, this leaves out UNNAMED_CUTTING.
        if (cuttingOnly && fragment.movementType != MovementType::CUTTING)
            continue;
        // The product is reused while neighbouring fragments share a section. A section index past
        // the end counts as already in machine coordinates.
        if (fragment.section != matrixSection || !started) {
            matrixSection = fragment.section;
            matrix = matrixSection < sections.size() ? inverse * sections[matrixSection].placement : inverse;
        }
        for (const Move& move : fragment.moves) {
            Vector3D p = matrix.transform(move.point().toVector3D());
            if (started) {
                box.extend(p);
            } else {
                // The first point replaces the zero box, which would otherwise always contain the
                // origin.
                box = BoundingBox3D(p);
                started = true;
            }
        }
    }
    return box;
}

uint32_t movementTypeFlags(int type) {
    // The mask keeps an oversized type from spilling into other flag bits; type 2 gives 0x20000.
    return (static_cast<uint32_t>(type) << NCMoveFlags::MOVEMENT_TYPE_SHIFT) &
           NCMoveFlags::MOVEMENT_TYPE_MASK;
}

uint32_t compensationFlags(int side) {
    switch (side) {
        case 1:
            return NCMoveFlags::COMPENSATION_LEFT;
        case 2:
            return NCMoveFlags::COMPENSATION_RIGHT;
        default:
            return 0;
    }
}

bool equalText(const char* counted, size_t length, const char* text) {
    // The length test goes first, so memcmp never reads beyond either text; the counted one needs
    // no terminator.
    return std::strlen(text) == length && std::memcmp(counted, text, length) == 0;
}

// The distance index of NCToolpath and the positions it leads to: by distance,
// by motion, by stepping, by picking on screen and by travel.

#include <algorithm>
#include <cmath>

#include "geometry/Math.h"
#include "geometry/Matrix4x4.h"
#include "nc/NCToolpath.h"

using Fragment = NCToolpath::Fragment;
using Move = NCToolpath::Move;
using Position = NCToolpath::Position;

namespace {

bool isIntermediate(const Move& move) { return (move.flags & Move::INTERMEDIATE) != 0; }

}  // namespace

// Writes one entry per fragment with the number of moves and the length before it, then a closing
// entry with end() and the totals. Fragments of 4 moves and length 10, then 3 moves and length 15,
// give (0, 0), (4, 10) and (7, 25). Gaps between fragments add no length. The ordinals that
// findElement() bisects by are renumbered too, so this has to run again after fragments are
// inserted or reordered.
void NCToolpath::buildDistanceIndex() {
    index.clear();
    index.reserve(fragments.size() + 1);
    int32_t k = 0;
    uint32_t moves = 0;
    double sum = 0;
    for (auto it = fragments.begin(); it != fragments.end(); ++it, ++k) {
        Fragment& fragment = *it;
        fragment.ordinal = k;
        // The iterator stays valid when other fragments are inserted or spliced, but erasing this
        // fragment would leave it dangling.
        index.push_back(IndexEntry{moves, sum, it});
        if (fragment.section < sections.size()) {
            // Flags are only added here; rebuilding the index does not take back one whose
            // fragment has gone.
            sections[fragment.section].flags |= fragment.flags;
            if (fragment.hasDirections())
                sections[fragment.section].flags |= HAS_DIRECTIONS;
        }
        if (fragment.hasDirections())
            flags |= HAS_DIRECTIONS;
        moves += fragment.getMoveCount();
        sum += fragment.length;
    }
    index.push_back(IndexEntry{moves, sum, fragments.end()});
}

// Both positions hold a raw fragment pointer and motion numbers, which no longer fit once moves
// are inserted or sections reordered.
void NCToolpath::resetPositions() {
    current = Position();
    tailStart = Position();
}

// `base` is the number of moves before the fragment, so base + i numbers the move within the whole
// toolpath. The distance is taken as given and not compared with the move.
Position NCToolpath::positionOfMove(const Fragment& fragment, uint32_t base, uint32_t i,
                                    double distance) const {
    Position p;
    p.distance = distance;
    p.fragment = &fragment;
    p.motion = base + i;
    p.motionInFragment = i;
    fragment.moveAt(i, p.point, p.axis);
    p.section = fragment.section;
    return p;
}

Position NCToolpath::endPosition() const {
    if (moveCount == 0 || fragments.empty())
        return Position();
    const Fragment& last = fragments.back();
    uint32_t count = last.getMoveCount();
    // The totals give the base without a walk: with 12 moves, 5 of them in the last fragment, 7
    // lie before it and the result is motion 7 + 4 = 11.
    return positionOfMove(last, moveCount - count, count - 1, length);
}

// Finds the fragment, then walks its segments until the remaining distance fits into one.
// Distances below 0 are clamped to the start, those from the full length on to the end. A result
// between two moves carries the number of the move ahead, not of the one last passed.
Position NCToolpath::locate(double distance) const {
    if (moveCount == 0 || fragments.empty())
        return Position();
    double d = std::max(0.0, distance);
    if (d >= length)
        return endPosition();
    if (d == 0)
        return positionOfMove(fragments.front(), 0, 0, 0);

    auto it = fragments.begin();
    double rest = d;
    uint32_t base = 0;
    if (!index.empty()) {
        size_t lo = 0;
        size_t hi = index.size() - 1;
        // Keeps index[lo].startDistance <= d and stops when hi is lo + 1, so the closing entry
        // with end() is not chosen. With starts 0, 10, 25, 40 and d = 12, lo becomes 1, hi becomes
        // 2, and the rest is 12 - 10 = 2.
        for (;;) {
            size_t mid = (lo + hi) / 2;
            if (index[mid].startDistance > d)
                hi = mid;
            else if (mid == lo)
                break;
            else
                lo = mid;
        }
        it = index[lo].element;
        rest = d - index[lo].startDistance;
        base = index[lo].firstMove;
    }
    // Without an index this walk is the whole search. After the bisection it moves on only where
    // the rest exceeds the fragment's length, as when fragments were appended after the index was
    // built.
    while (it != fragments.end() && it->length < rest) {
        rest -= it->length;
        base += it->getMoveCount();
        ++it;
    }
    if (it == fragments.end())
        return endPosition();

    const Fragment& f = *it;
    if (rest <= 0)
        return positionOfMove(f, base, 0, d);
    for (uint32_t i = 1; i < f.getMoveCount(); ++i) {
        Vector3F a = f.moves[i - 1].point();
        Vector3F b = f.moves[i].point();
        float seg = a.distanceTo(b);
        if (seg == 0)
            continue;
        if (seg >= rest) {
            // With segments of 3 and 4 and a rest of 5, the first leaves 2 and the second gives t
            // = 2 / 4 = 0.5. Point and axis are blended by the same t; the axis is not normalised.
            float t = static_cast<float>(rest / seg);
            Position p;
            p.distance = d;
            p.fragment = &f;
            p.motion = base + i;
            p.motionInFragment = i;
            p.point = (a + t * (b - a)).toVector3D();
            if (f.hasDirections())
                p.axis = f.directions[i - 1].toVector3D() * (1.0 - t) + f.directions[i].toVector3D() * t;
            p.section = f.section;
            return p;
        }
        rest -= seg;
    }
    // Single-precision sums can fall short of the stored length.
    return positionOfMove(f, base, f.getMoveCount() - 1, d);
}

// Bisects on firstMove, then turns the toolpath-wide number into one within the fragment. With
// fragments of 4, 3 and 5 moves, motion 5 falls into the second, which starts at 4, so i is 1. The
// distance is the fragment's start plus lengthTo(i).
Position NCToolpath::positionAtMotion(uint32_t motion) const {
    if (moveCount == 0 || fragments.empty())
        return Position();
    if (motion >= moveCount)
        return endPosition();
    auto it = fragments.begin();
    uint32_t start = 0;
    double before = 0;
    if (!index.empty()) {
        size_t lo = 0;
        size_t hi = index.size() - 1;
        for (;;) {
            size_t mid = (lo + hi) / 2;
            // An empty fragment shares its firstMove with the one after it. The search settles on
            // the last of equal entries, which is the one that holds the move.
            if (motion < index[mid].firstMove)
                hi = mid;
            else if (mid == lo)
                break;
            else
                lo = mid;
        }
        it = index[lo].element;
        start = index[lo].firstMove;
        before = index[lo].startDistance;
    }
    while (it != fragments.end() && motion >= start + it->getMoveCount()) {
        start += it->getMoveCount();
        before += it->length;
        ++it;
    }
    if (it == fragments.end())
        return endPosition();
    uint32_t i = motion - start;
    Position p = positionOfMove(*it, start, i, before + it->lengthTo(i));
    p.axis = it->directionAt(i);
    return p;
}

namespace {

// The list element holding `fragment`: bisects the fragment entries of the
// index by ordinal, then walks forward; the whole list when the index is older.
std::list<Fragment>::const_iterator findElement(const NCToolpath& toolpath, const Fragment* fragment) {
    auto matches = [fragment](const Fragment& f) { return &f == fragment; };
    auto it = toolpath.fragments.begin();
    const auto& index = toolpath.index;
    if (index.size() > 1) {
        size_t lo = 0;
        // The closing entry is left out because its element is end(), which has no ordinal to
        // read.
        size_t hi = index.size() - 2;
        while (lo < hi) {
            // Rounding up matters: with hi at lo + 1, rounding down would give mid = lo, and lo =
            // mid would loop forever.
            size_t mid = (lo + hi + 1) / 2;
            // An ordinal of -1, as reset() leaves it, drives hi down to 0, so the scan below
            // starts at the front.
            if (index[mid].element->ordinal <= fragment->ordinal)
                lo = mid;
            else
                hi = mid - 1;
        }
        it = index[lo].element;
    }
    // The ordinal only picks the starting place; the address decides. If both scans miss, end()
    // tells the caller that the fragment is not in this toolpath.
    auto found = std::find_if(it, toolpath.fragments.end(), matches);
    if (found == toolpath.fragments.end())
        found = std::find_if(toolpath.fragments.begin(), toolpath.fragments.end(), matches);
    return found;
}

}  // namespace

// Null asks for the last fragment, so a loop can start from null and run backwards until null
// comes back; nextFragment() does the same from the front. A fragment that is not in the list also
// gives null.
const Fragment* NCToolpath::previousFragment(const Fragment* fragment) const {
    if (fragment == nullptr)
        return fragments.empty() ? nullptr : &fragments.back();
    auto it = findElement(*this, fragment);
    if (it == fragments.end() || it == fragments.begin())
        return nullptr;
    return &*std::prev(it);
}

const Fragment* NCToolpath::nextFragment(const Fragment* fragment) const {
    if (fragment == nullptr)
        return fragments.empty() ? nullptr : &fragments.front();
    auto it = findElement(*this, fragment);
    if (it == fragments.end() || ++it == fragments.end())
        return nullptr;
    return &*it;
}

// Moves p back to the end of the preceding motion, so that an arc with its intermediate points
// counts as one step. Only the target number is worked out here; positionAtMotion() then fills p
// anew, which also puts a position between two moves back onto a move. On false p is unchanged.
bool NCToolpath::previousMotion(Position& p) const {
    if (moveCount == 0 || p.fragment == nullptr || p.motion == 0)
        return false;
    const Fragment& f = *p.fragment;
    uint32_t target;
    if (p.motionInFragment > 0) {
        uint32_t i = p.motionInFragment;
        uint32_t j = i - 1;
        while (j > 0 && isIntermediate(f.moves[j]))
            --j;
        // From motionInFragment 3 with moves 1 and 2 intermediate, j falls to 0 and the target is
        // 3 lower.
        target = p.motion - i + j;
    } else {
        target = p.motion - 1;
        const Fragment* before = previousFragment(&f);
        if (before != nullptr && !before->isEmpty() && !f.isEmpty()) {
            const Move& last = before->moves.back();
            const Move& first = f.moves.front();
            // The comparison is exact, so only a start that repeats the previous end counts as
            // shared. Going back by one would then change the number but not the point.
            if (last.x == first.x && last.y == first.y && last.z == first.z) {
                // Step over the shared point to the motion end before it.
                uint32_t c = before->getMoveCount();
                uint32_t j = c >= 2 ? c - 2 : 0;
                while (j > 0 && isIntermediate(before->moves[j]))
                    --j;
                // p is at its fragment's first move, so p.motion - c is where the fragment before
                // begins. With p.motion 10, c 4 and no intermediate points, j is 2 and the target
                // is 8.
                target = p.motion - c + j;
            }
        }
    }
    p = positionAtMotion(target);
    return true;
}

bool NCToolpath::nextMotion(Position& p) const {
    if (moveCount == 0 || p.fragment == nullptr || p.motion >= moveCount - 1)
        return false;
    const Fragment& f = *p.fragment;
    uint32_t target = p.motion + 1;
    uint32_t last = f.isEmpty() ? 0 : f.getMoveCount() - 1;
    // Target and i advance together past intermediate points. The loop stops at the fragment's
    // last move even if that one is intermediate, and the next step goes on in the following
    // fragment.
    if (p.motionInFragment < last) {
        uint32_t i = p.motionInFragment + 1;
        while (i < last && isIntermediate(f.moves[i])) {
            ++i;
            ++target;
        }
    } else {
        const Fragment* after = nextFragment(&f);
        if (after == nullptr) {
            target = p.motion;
        } else if (!after->isEmpty()) {
            // Steps over the repeated start point of a continued fragment.
            uint32_t j = 0;
            while (j + 1 < after->getMoveCount() && isIntermediate(after->moves[j])) {
                ++j;
                ++target;
            }
        }
    }
    p = positionAtMotion(target);
    return true;
}

// Projects the moves in the range chosen by `mode` and returns the one nearest on screen within
// the tolerance, or an empty position. Depth plays no part, and of equally near moves the first
// wins, as only a smaller distance replaces the best. Mode 0 finds nothing; a mode without a case
// below searches the whole toolpath.
Position NCToolpath::pick(const Viewport& viewport, const Matrix4x4& view, double screenX, double screenY,
                          double tolerance, int mode, bool allMoves, const std::atomic<bool>* abort) const {
    if (mode == 0 || fragments.empty())
        return Position();
    // Screen values are mapped to -1 to 1 and the tolerance is scaled by the width. In a viewport
    // from 0 to 800, x = 600 gives 0.5 and a tolerance of 4 gives 0.01. `best` holds the square,
    // which saves a root per move.
    float px = static_cast<float>(2 * (screenX - viewport.x0) / (viewport.x1 - viewport.x0) - 1);
    float py = static_cast<float>(2 * (screenY - viewport.y0) / (viewport.y1 - viewport.y0) - 1);
    float limit = static_cast<float>(2 * tolerance / (viewport.x1 - viewport.x0));
    float best = limit * limit;

    // The searched range: [first, end) of the list, with move bounds in the
    // first fragment (from firstMove on) and in the last one (below lastMove).
    auto first = fragments.cbegin();
    auto end = fragments.cend();
    const Fragment* boundedFirst = nullptr;
    uint32_t firstMove = 0;
    const Fragment* boundedLast = nullptr;
    uint32_t lastMove = 0;
    auto iteratorOf = [this](const Fragment* f) { return findElement(*this, f); };
    auto after = [this](const Fragment* f) {
        auto it = findElement(*this, f);
        return it == fragments.cend() ? it : std::next(it);
    };
    switch (mode) {
        case 2: {
            int32_t group = current.section < sections.size() ? sections[current.section].group : 0;
            auto inGroup = [this, group](const Fragment& f) {
                return f.section < sections.size() && sections[f.section].group == group;
            };
            // Only the first unbroken run of the group's fragments is searched.
            first = std::find_if(fragments.cbegin(), fragments.cend(), inGroup);
            end = std::find_if_not(first, fragments.cend(), inGroup);
            break;
        }
        case 3:
            if (current.fragment != nullptr) {
                // The current fragment stays in the range, but only with its moves below
                // motionInFragment, so the current move itself is left out.
                end = after(current.fragment);
                boundedLast = current.fragment;
                lastMove = current.motionInFragment;
            }
            break;
        case 4:
            if (current.distance > 0 && current.fragment != nullptr) {
                first = iteratorOf(current.fragment);
                boundedFirst = current.fragment;
                firstMove = current.motionInFragment;
            }
            break;
        case 5:
        case 6:
        case 7:
            // The tail must begin no later in the list than the current fragment, because the
            // search loop stops only on meeting `end`.
            if (tailStart.distance > 0 && tailStart.fragment != nullptr) {
                first = iteratorOf(tailStart.fragment);
                boundedFirst = tailStart.fragment;
                firstMove = tailStart.motionInFragment;
            }
            if (current.fragment != nullptr) {
                end = after(current.fragment);
                boundedLast = current.fragment;
                lastMove = current.motionInFragment;
            }
            break;
        default:
            break;
    }

    const Fragment* found = nullptr;
    uint32_t foundIndex = 0;
    uint32_t foundBase = 0;
    double foundBefore = 0;
    uint32_t base = 0;
    double before = 0;
    // Counts what lies before the range, so that the result carries the motion number and distance
    // of the whole toolpath.
    for (auto it = fragments.cbegin(); it != first; ++it) {
        base += it->getMoveCount();
        before += it->length;
    }
    Matrix4x4F matrix(view);
    uint32_t matrixSection = UINT32_MAX;
    for (auto it = first; it != end; ++it) {
        // Relaxed order is enough, as the flag guards no other data here. An aborted search still
        // returns the best move found so far.
        if (abort != nullptr && abort->load(std::memory_order_relaxed))
            break;
        const Fragment& f = *it;
        // The product is formed only when the section changes. A fragment whose section is
        // UINT32_MAX needs none, since `matrix` starts as the plain view.
        if (f.section != matrixSection) {
            matrixSection = f.section;
            matrix = Matrix4x4F(f.section < sections.size() ? view * sections[f.section].placement : view);
        }
        uint32_t from = &f == boundedFirst ? firstMove : 0;
        uint32_t to = &f == boundedLast ? std::min(lastMove, f.getMoveCount()) : f.getMoveCount();
        for (uint32_t i = from; i < to; ++i) {
            const Move& move = f.moves[i];
            if (!allMoves && isIntermediate(move))
                continue;
            float x;
            float y;
            matrix.transformXY(move.point(), x, y);
            float d = (x - px) * (x - px) + (y - py) * (y - py);
            if (d < best) {
                best = d;
                found = &f;
                foundIndex = i;
                foundBase = base;
                foundBefore = before;
            }
        }
        base += f.getMoveCount();
        before += f.length;
    }
    if (found == nullptr)
        return Position();
    Position p = positionOfMove(*found, foundBase, foundIndex, foundBefore + found->lengthTo(foundIndex));
    p.axis = found->directionAt(foundIndex);
    return p;
}

// Covers the whole motion that move n belongs to. With moves 1 and 2 intermediate and 3 an end, n
// = 2 takes in moves 0 to 3. Each point is transformed by itself, because transforming a finished
// box would enlarge it under rotation.
BoundingBox3D NCToolpath::motionBoundingBox(const Matrix4x4& frame, const Fragment& fragment,
                                            uint32_t n) const {
    if (fragment.isEmpty())
        return BoundingBox3D();
    Matrix4x4 matrix =
        fragment.section < sections.size() ? frame * sections[fragment.section].placement : frame;
    uint32_t from = fragment.previousMotionEnd(n);
    uint32_t to = fragment.motionEnd(n);
    BoundingBox3D box(matrix.transform(fragment.moves[from].point().toVector3D()));
    for (uint32_t i = from + 1; i <= to; ++i)
        box.extend(matrix.transform(fragment.moves[i].point().toVector3D()));
    return box;
}

// Each step counts the longer of two paths: that of the point itself and that of the point one
// flute length along the axis. A pure tilt therefore counts as well: 90 degrees on the spot with a
// flute length of 20 adds about 28.3. Entry k belongs to motion k, and a fragment's first move
// adds nothing.
void NCToolpath::buildTravelIndex() {
    travel.clear();
    travel.reserve(moveCount);
    double sum = 0;
    for (const Fragment& f : fragments) {
        double g = 0;
        if (f.hasDirections() && f.section < sections.size())
            g = sections[f.section].tool.getFluteLength();
        for (size_t i = 0; i < f.moves.size(); ++i) {
            if (i > 0) {
                Vector3F a = f.moves[i - 1].point();
                Vector3F b = f.moves[i].point();
                double step = a.distanceTo(b);
                if (g != 0) {
                    float gf = static_cast<float>(g);
                    Vector3F ta = a + f.directions[i - 1] * gf;
                    Vector3F tb = b + f.directions[i] * gf;
                    step = std::max(step, static_cast<double>(ta.distanceTo(tb)));
                }
                sum += step;
            }
            travel.push_back(sum);
        }
    }
}

Position NCToolpath::locateByTravel(double t) const {
    if (travel.empty() || moveCount == 0)
        return Position();
    if (t >= travel.back())
        return endPosition();
    if (t <= 0)
        return startPosition();
    // k is the last entry at or below t. The checks above ensure that k and k + 1 exist, and the
    // divisor is positive because travel[k + 1] > t >= travel[k]. For 0, 10, 10, 25 and t = 16, k
    // is 2 and f is 6 / 15 = 0.4.
    size_t k = static_cast<size_t>(std::upper_bound(travel.begin(), travel.end(), t) - travel.begin()) - 1;
    Position p = positionAtMotion(static_cast<uint32_t>(k));
    double f = (t - travel[k]) / (travel[k + 1] - travel[k]);
    if (f <= Math::getEpsilon())
        return p;
    Position next = p;
    nextMotion(next);
    if (f >= 0.999999999)
        return next;
    // The motion number stays at k, the move already passed, whereas locate() names the one ahead.
    p.distance += f * (next.distance - p.distance);
    p.point = p.point + (next.point - p.point) * f;
    if (p.axis != next.axis)
        p.axis = p.axis + (next.axis - p.axis) * f;
    return p;
}

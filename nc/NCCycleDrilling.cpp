// The drilling, boring and tapping expansions of NCCycle: the simple core (feed
// in, feed or rapid out), the pecking core and back boring.

#include <algorithm>
#include <cmath>

#include "geometry/Math.h"
#include "nc/NCCycle.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCStream.h"

namespace {

// Both marks on one move make a chain that opens and closes with it; a cut that is also fed out
// carries START going in and END coming out.
constexpr uint32_t CHAIN = NCMoveFlags::START | NCMoveFlags::END;
// A tap is held by its thread, so both hands also retract at the feed; they differ only in the
// spindle direction in and out.
constexpr uint32_t LEFT_TAP = NCCycleFlags::FEED_RETRACT | NCCycleFlags::TAPPING | NCCycleFlags::LEFT_HAND;
constexpr uint32_t RIGHT_TAP = NCCycleFlags::FEED_RETRACT | NCCycleFlags::TAPPING | NCCycleFlags::RIGHT_HAND;

// The result is a temporary string. In the wrappers below it lives until the called core returns,
// so its c_str() pointer is valid for that call and no longer.
std::string groupOf(int32_t kind) { return NCCycle::uriOf(kind) + "/expanded"; }

// How many pecks reach `depth` when the first is `q` and each next one is
// `reduction` smaller, but never below `minimum`: the pecks shrink only while
// they are above the minimum, so the minimum bounds the count only of the depth
// left below that.
double peckCount(double depth, double q, double reduction, double minimum) {
    // The peck loop also makes a single peck for a zero or negative depth, because its first level
    // is already at or past the bottom. NaN lands here too, and the caller rejects it through
    // isfinite.
    if (!(depth > 0))
        return 1;
    // Pecks that never shrink below the first.
    if (!(reduction > 0) || !(q > minimum))
        return 1 + depth / q;
    // Pecks q, q - r, ... above the minimum: n of them cut n (q - r (n - 1) / 2).
    const double shrinking = std::ceil((q - minimum) / reduction);
    // With q 10, reduction 2 and minimum 4, three pecks (10, 8, 6) lie above the minimum and cut 3
    // * (10 - 2 * 2 / 2) = 24.
    const double shrunk = shrinking * (q - reduction * (shrinking - 1) / 2);
    // Past the shrinking pecks the rest goes at the minimum. Continuing the example, depth 30
    // gives 3 + 1 + 6 / 4 = 5.5, which bounds the five real pecks 10, 8, 6, 4 and 4. The result is
    // an upper bound, not an exact count.
    if (depth > shrunk)
        return shrinking + 1 + (depth - shrunk) / minimum;
    // The smallest n whose n pecks reach the depth, in the form that keeps its
    // digits for a small reduction.
    const double b = q + reduction / 2;
    // Solves n * b - reduction * n * n / 2 = depth for its smaller root. In the example depth 20
    // gives b = 11 and about 3.3, against three real pecks. The max keeps rounding from putting a
    // slightly negative number under the root when the depth is close to the largest sum the pecks
    // can reach.
    return 1 + 2 * depth / (b + std::sqrt(std::max(0.0, b * b - 2 * reduction * depth)));
}

}  // namespace

// Passes no flags, so the core feeds to the bottom in one move and leaves at rapid.
bool NCCycle::drilling(const Vector3D& p, double clearance, double retract, double stock, double depth,
                       double feed, uint32_t options) {
    return expandSimple(groupOf(NCCycleKind::DRILLING).c_str(), p, clearance, retract, stock, depth, feed, 0,
                        0, 0, options);
}

// Differs from drilling by the dwell at the bottom, which lets the tool clean up the floor before
// the rapid out.
bool NCCycle::counterBoring(const Vector3D& p, double clearance, double retract, double stock, double depth,
                            double feed, double dwell, uint32_t options) {
    return expandSimple(groupOf(NCCycleKind::COUNTER_BORING).c_str(), p, clearance, retract, stock, depth,
                        feed, dwell, 0, 0, options);
}

// FEED_RETRACT makes the way out a feed move up to the retract height; the rapid to the final
// height starts there.
bool NCCycle::reaming(const Vector3D& p, double clearance, double retract, double stock, double depth,
                      double feed, double, uint32_t options) {
    return expandSimple(groupOf(NCCycleKind::REAMING).c_str(), p, clearance, retract, stock, depth, feed, 0,
                        0, NCCycleFlags::FEED_RETRACT, options);
}

bool NCCycle::boring(const Vector3D& p, double clearance, double retract, double stock, double depth,
                     double feed, double, double dwell, uint32_t options) {
    return expandSimple(groupOf(NCCycleKind::BORING).c_str(), p, clearance, retract, stock, depth, feed,
                        dwell, 0, NCCycleFlags::FEED_RETRACT, options);
}

bool NCCycle::stopBoring(const Vector3D& p, double clearance, double retract, double stock, double depth,
                         double feed, double dwell, uint32_t options) {
    return expandSimple(groupOf(NCCycleKind::DRILLING).c_str(), p, clearance, retract, stock, depth, feed,
                        dwell, 0, NCCycleFlags::STOP_SPINDLE, options);
}

// The two flags work as a sequence in the core: stop, orient, shift off the wall, restart, then a
// rapid out along the shifted line, so the edge does not score the finished bore.
bool NCCycle::fineBoring(const Vector3D& p, double clearance, double retract, double stock, double depth,
                         double feed, double dwell, double shift, uint32_t options) {
    return expandSimple(groupOf(NCCycleKind::FINE_BORING).c_str(), p, clearance, retract, stock, depth, feed,
                        dwell, shift, NCCycleFlags::STOP_SPINDLE | NCCycleFlags::ORIENT_AND_SHIFT, options);
}

bool NCCycle::leftTapping(const Vector3D& p, double clearance, double retract, double stock, double depth,
                          double feed, uint32_t options) {
    return expandSimple(groupOf(NCCycleKind::LEFT_TAPPING).c_str(), p, clearance, retract, stock, depth, feed,
                        0, 0, LEFT_TAP, options);
}

bool NCCycle::rightTapping(const Vector3D& p, double clearance, double retract, double stock, double depth,
                           double feed, uint32_t options) {
    return expandSimple(groupOf(NCCycleKind::RIGHT_TAPPING).c_str(), p, clearance, retract, stock, depth,
                        feed, 0, 0, RIGHT_TAP, options);
}

// Hands both the accumulated depth and the chip-break distance to the core, which chooses after
// each peck between a short back-off and a full retract.
bool NCCycle::chipBreaking(const Vector3D& p, double clearance, double retract, double stock, double depth,
                           double feed, double incrementalDepth, double reduction,
                           double minimumIncrementalDepth, double accumulatedDepth, double chipBreakDistance,
                           double dwell, double topDwell, uint32_t options) {
    return expandPecking(groupOf(NCCycleKind::CHIP_BREAKING).c_str(), p, clearance, retract, stock, depth,
                         feed, incrementalDepth, reduction, minimumIncrementalDepth, accumulatedDepth,
                         chipBreakDistance, dwell, topDwell, 0, options);
}

bool NCCycle::deepDrilling(const Vector3D& p, double clearance, double retract, double stock, double depth,
                           double feed, double incrementalDepth, double reduction,
                           double minimumIncrementalDepth, double dwell, uint32_t options) {
    // An accumulated depth of 0 can never exceed the depth cut since the last full retract, so
    // each peck short of the bottom ends in a full retract. The chip-break distance of -1 and the
    // zero top dwell are therefore never used.
    return expandPecking(groupOf(NCCycleKind::DEEP_DRILLING).c_str(), p, clearance, retract, stock, depth,
                         feed, incrementalDepth, reduction, minimumIncrementalDepth, 0, -1, dwell, 0, 0,
                         options);
}

bool NCCycle::leftTappingWithChipBreaking(const Vector3D& p, double clearance, double retract, double stock,
                                          double depth, double feed, double incrementalDepth,
                                          double reduction, double minimumIncrementalDepth,
                                          double accumulatedDepth, double chipBreakDistance,
                                          uint32_t options) {
    return expandPecking(groupOf(NCCycleKind::LEFT_TAPPING_WITH_CHIP_BREAKING).c_str(), p, clearance, retract,
                         stock, depth, feed, incrementalDepth, reduction, minimumIncrementalDepth,
                         accumulatedDepth, chipBreakDistance, 0, 0, LEFT_TAP, options);
}

bool NCCycle::rightTappingWithChipBreaking(const Vector3D& p, double clearance, double retract, double stock,
                                           double depth, double feed, double incrementalDepth,
                                           double reduction, double minimumIncrementalDepth,
                                           double accumulatedDepth, double chipBreakDistance,
                                           uint32_t options) {
    return expandPecking(groupOf(NCCycleKind::RIGHT_TAPPING_WITH_CHIP_BREAKING).c_str(), p, clearance,
                         retract, stock, depth, feed, incrementalDepth, reduction, minimumIncrementalDepth,
                         accumulatedDepth, chipBreakDistance, 0, 0, RIGHT_TAP, options);
}

Vector3D NCCycle::shifted(const Vector3D& p, double shift) const {
    // The two coordinates beside the axis, in axis order.
    int first = axis == 0 ? 1 : 0;
    // Axis X gives Y and Z, axis Y gives X and Z, axis Z gives X and Y.
    int second = axis == 2 ? 1 : 2;
    Vector3D q = p;
    // With the tool along Z, a shift of 2 at angle 0 lowers X by 2; at a quarter turn it lowers Y
    // by 2 instead. The height is left as it was in p.
    q[first] -= shift * std::cos(shiftAngle);
    q[second] -= shift * std::sin(shiftAngle);
    return q;
}

// Runs one hole as a fixed sequence: position, rapid to retract, spindle and tapping codes, feed
// to the bottom, bottom actions, way out. The flags switch single steps on or off, so a new cycle
// is normally a new flag combination and not a new sequence.
bool NCCycle::expandSimple(const char* group, const Vector3D& p, double clearance, double retract,
                           double stock, double depth, double feed, double dwell, double shift,
                           uint32_t flags, uint32_t options) {
    const bool feedOut = (flags & (NCCycleFlags::FEED_RETRACT | NCCycleFlags::TAPPING)) != 0;
    const bool leftHand = (flags & NCCycleFlags::LEFT_HAND) != 0;
    const bool rightHand = (flags & NCCycleFlags::RIGHT_HAND) != 0;
    const bool stop = (flags & NCCycleFlags::STOP_SPINDLE) != 0;
    const bool tapping = (flags & NCCycleFlags::TAPPING) != 0;
    const double bottom = stock - depth;
    // A point of the hole at a height; in turning mode x is the height.
    auto at = [&](const Vector3D& q, double h) { return turning ? Vector3D(h, q.y, 0) : withHeight(q, h); };

    if (!beginGroupIf(group))
        return false;
    // Read before the moves below change the tracked position, since finalHeight may send the tool
    // back to this height.
    const double startHeight = turning ? position.x : heightOf(position);
    if (!positionAt(p, clearance))
        return false;
    // When the clearance is not above the retract height this rapid is left out, and the feed
    // starts from the clearance height.
    if (clearance > retract && !rapidTo(at(p, retract)))
        return false;
    // The spindle must already turn in the cutting direction when the tap reaches the stock, so
    // these codes precede the feed.
    if ((leftHand && !code(NCMachineCode::SPINDLE_COUNTER_CLOCKWISE)) ||
        (rightHand && !code(NCMachineCode::SPINDLE_CLOCKWISE)) ||
        (tapping && !code(NCMachineCode::TAPPING_BEGIN)))
        return false;
    // START alone leaves the chain open for the feed retract below to close with END. Without a
    // feed retract this move has to close the chain itself.
    if (!feedTo(at(p, bottom), feed, feedOut ? NCMoveFlags::START : CHAIN) || !dwellFor(dwell))
        return false;
    if (stop && !code(NCMachineCode::SPINDLE_STOP))
        return false;
    if ((flags & NCCycleFlags::ORIENT_AND_SHIFT) != 0) {
        if (!code(NCMachineCode::SPINDLE_ORIENT))
            return false;
        Vector3D target = turning ? Vector3D(bottom, p.y - shift, 0) : withHeight(shifted(p, shift), bottom);
        // linearDirect sends even a move of zero length, so a shift of 0 is filtered out here.
        if (target != position && !linearDirect(target, feed, 0))
            return false;
    }
    // The spindle reverses for the way out; turning has no reversal.
    if (!turning && !stop &&
        ((leftHand && !code(NCMachineCode::SPINDLE_CLOCKWISE)) ||
         (rightHand && !code(NCMachineCode::SPINDLE_COUNTER_CLOCKWISE))))
        return false;
    // Outside turning the target is built from the tracked position, not from p, so a sideways
    // shift made at the bottom is kept and the tool rises straight.
    if (feedOut && !linearDirect(at(turning ? p : position, retract), feed, NCMoveFlags::END))
        return false;
    // Tapping ends after the tap has been fed back to the retract height. A stopped spindle
    // without a feed retract restarts while the tool is still at the bottom.
    if ((tapping && !code(NCMachineCode::TAPPING_END)) || (stop && !code(NCMachineCode::SPINDLE_RESTART)))
        return false;
    double finalH = finalHeight(options, clearance, startHeight);
    // Without a feed retract this one rapid covers the whole way from the bottom. After a shift
    // the tracked position stays off the hole axis, and the next expansion starts from there.
    if (!rapidDirect(at(turning ? p : position, finalH)))
        return false;
    return endGroupIf(group);
}

// Cuts the hole in pecks of shrinking size. Each peck sets the cutting direction, re-approaches,
// feeds down, dwells and reverses a tap; then it either breaks the chip, retracts fully or, at the
// bottom, leaves the loop.
bool NCCycle::expandPecking(const char* group, const Vector3D& p, double clearance, double retract,
                            double stock, double depth, double feed, double q, double reduction,
                            double minimum, double accumulatedDepth, double chipBreakDistance, double dwell,
                            double topDwell, uint32_t flags, uint32_t options) {
    if (q < Math::getEpsilon())
        return true;
    // A negative reduction would make the pecks grow; as 0 it keeps them all at the first size.
    if (reduction < Math::getEpsilon())
        reduction = 0;
    // Keeps the pecks from shrinking to nothing: a first peck of 5 without a usable minimum gets a
    // floor of 0.05.
    if (minimum < Math::getEpsilon())
        minimum = q * 0.01;
    // Done before the group opens, so a refused hole sends nothing. The comparison is negated as a
    // whole so that a NaN count is refused as well. Turning makes no pecks and skips the check.
    if (!turning && !(std::isfinite(depth) && peckCount(depth, q, reduction, minimum) <= MAXIMUM_STEPS)) {
        onError(NCCycleError::TOO_MANY_STEPS);
        return false;
    }
    const bool leftHand = (flags & NCCycleFlags::LEFT_HAND) != 0;
    const bool rightHand = (flags & NCCycleFlags::RIGHT_HAND) != 0;
    const bool tapping = (flags & NCCycleFlags::TAPPING) != 0;
    const double bottom = stock - depth;
    const double c = getPeckClearance();

    if (!beginGroupIf(group))
        return false;
    const double startHeight = turning ? position.x : heightOf(position);
    if (!positionAt(p, clearance))
        return false;
    const double finalH = finalHeight(options, clearance, startHeight);
    // In turning mode x is the height and the full depth is cut by one feed, followed by a rapid
    // to the final height.
    if (turning) {
        if (clearance > retract && !rapidTo(Vector3D(retract, p.y, 0)))
            return false;
        if (!linearDirect(Vector3D(bottom, p.y, 0), feed, CHAIN) || !dwellFor(dwell) ||
            !rapidDirect(Vector3D(finalH, p.y, 0)))
            return false;
        return endGroupIf(group);
    }
    if (clearance > retract && !rapidTo(withHeight(p, retract)))
        return false;
    if (tapping && !code(NCMachineCode::TAPPING_BEGIN))
        return false;

    // The tool cuts down at `level`; pecks and retracts follow in turn.
    auto moveOut = [&](const Vector3D& target, uint32_t moveFlags) {
        // A tap has to move at the feed while it is in the thread, so its retracts and
        // re-approaches are linear moves; a drill makes them at rapid.
        return tapping ? out().linear(target, feed, moveFlags) : out().rapid(target, moveFlags);
    };
    double level = stock;
    // Level of the last full retract, at first the stock surface. Its distance to `level` is what
    // the accumulated depth is compared with.
    double fullRetractLevel = stock;
    double peck = q;
    bool first = true;
    for (int count = 0;; ++count) {
        // Backstop for when the estimate does not match the loop, as when the stock height is so
        // large that subtracting a peck no longer changes the level.
        if (count > MAXIMUM_STEPS + 1) {
            onError(NCCycleError::TOO_MANY_STEPS);
            return false;
        }
        double previous = level;
        level -= peck;
        // Sets the size of the next peck, after this one has been taken. From 5 with reduction 1
        // and minimum 2 the pecks run 5, 4, 3, 2, 2, so a depth of 15 is reached at 5, 9, 12, 14
        // and 15, the last one cut short.
        peck = std::max(minimum, peck - reduction);
        // A NaN minimum slips through the comparisons above and through std::max, and is caught
        // here.
        if (!(peck > 0))
            return false;
        // Restores the cutting direction after the reversal of the previous peck. It comes before
        // the re-approach because that move already runs down into the cut thread.
        if ((leftHand && !code(NCMachineCode::SPINDLE_COUNTER_CLOCKWISE)) ||
            (rightHand && !code(NCMachineCode::SPINDLE_CLOCKWISE)))
            return false;
        // Stops the quick move short of the floor left by the previous peck, so the tool meets
        // uncut material at the feed. The first peck has no floor yet and feeds from above the
        // stock.
        if (!first && c >= Math::getEpsilon() &&
            !moveOut(withHeight(p, previous + c), NCMoveFlags::PECK_REAPPROACH))
            return false;
        first = false;
        // A peck that would end within the tolerance above the bottom counts as the last one,
        // which avoids a sliver of a final peck. The level is then set to the exact bottom.
        bool atBottom = level < bottom + Math::getEpsilon();
        if (atBottom)
            level = bottom;
        if (!linearDirect(withHeight(p, level), feed, CHAIN) || !dwellFor(dwell))
            return false;
        if ((leftHand && !code(NCMachineCode::SPINDLE_CLOCKWISE)) ||
            (rightHand && !code(NCMachineCode::SPINDLE_COUNTER_CLOCKWISE)))
            return false;
        if (atBottom)
            break;
        // Within the length tolerance: the depth cut since the last full retract
        // rounds a little below an accumulated depth of one peck.
        if (accumulatedDepth > fullRetractLevel - level + Math::getEpsilon()) {
            // Chip break: back off a little and go on.
            double distance = chipBreakDistance < 0 ? c : chipBreakDistance;
            // With an accumulated depth of 10 and pecks of 4, the levels 4 and 8 below the stock
            // back off here; at 12 the tool retracts fully and the count starts again from that
            // level.
            if (!feedTo(withHeight(p, level + distance), feed, 0) || !dwellFor(topDwell))
                return false;
        } else {
            fullRetractLevel = level;
            if (!moveOut(withHeight(p, retract), 0))
                return false;
        }
    }
    // The loop ends with the tap at the bottom and the spindle reversed, so it is fed out to the
    // retract height before tapping ends.
    if (tapping) {
        position = withHeight(p, retract);
        if (!out().linear(position, feed, 0) || !code(NCMachineCode::TAPPING_END))
            return false;
    }
    // A drill is still at the bottom and leaves in this one rapid. A tap already at or above the
    // final height makes no further move, so the tool is never lowered here.
    if (heightOf(position) < finalH) {
        position = withHeight(p, finalH);
        if (!out().rapid(position, 0))
            return false;
    }
    return endGroupIf(group);
}

// Bores upward from below: the tool goes down beside the axis, moves onto it at the bottom, cuts
// towards the stock surface and leaves beside the axis again. Here q is the shifted line and p the
// hole axis.
bool NCCycle::backBoring(const Vector3D& p, double clearance, double retract, double stock, double depth,
                         double feed, double backBoreDistance, double dwell, double shift, uint32_t options) {
    // Named so that the text outlives both the opening and the closing of the group; a pointer
    // into a temporary would dangle after this statement.
    std::string name = groupOf(NCCycleKind::BACK_BORING);
    const char* group = name.c_str();
    if (!beginGroupIf(group))
        return false;
    const double startHeight = heightOf(position);
    const double bottom = stock - depth;
    Vector3D q = shift > 0 ? shifted(p, shift) : p;
    if (!positionAt(q, clearance))
        return false;
    if (turning) {
        onError(NCCycleError::TURNING_MODE);
        return false;
    }
    if (clearance > retract && !rapidTo(withHeight(q, retract)))
        return false;
    // Down through the hole off the axis, onto the axis, then the bore upward.
    if (!linearDirect(withHeight(q, bottom), feed, CHAIN) || !feedTo(withHeight(p, bottom), feed, 0) ||
        !code(NCMachineCode::SPINDLE_CLOCKWISE))
        return false;
    // With stock 0, depth 30 and a back bore distance of 8, the cut runs up from -30 to -22.
    if (!feedTo(withHeight(p, bottom + backBoreDistance), feed, 0) || !dwellFor(dwell))
        return false;
    // The spindle must stand still at a known angle before the sideways move, or the edge would be
    // dragged through the wall. It turns again once the tool is clear.
    if (!code(NCMachineCode::SPINDLE_STOP) || !code(NCMachineCode::SPINDLE_ORIENT) ||
        !linearDirect(withHeight(q, bottom + backBoreDistance), feed, NCMoveFlags::END) ||
        !code(NCMachineCode::SPINDLE_CLOCKWISE))
        return false;
    // Rises along q, because on the axis the edge would catch the narrower hole above the bore.
    if (!rapidDirect(withHeight(q, finalHeight(options, clearance, startHeight))))
        return false;
    return endGroupIf(group);
}

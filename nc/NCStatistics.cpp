/*
 * Folds the record of one section into a running total and derives a few figures from the result.
 * Ranges and boxes go through helpers that first ask whether each side holds data, because an
 * unset range or a box without moves carries placeholder numbers that would distort a minimum or
 * maximum. Sums and counters are added after that, and the getters compute from them on each call,
 * so no derived value has to be kept in step.
 */
#include "nc/NCStatistics.h"

#include <algorithm>

#include "geometry/Math.h"

namespace {

// The first set range is copied, since comparing with the unset zeros would drag a positive
// minimum down to 0. Later ones widen: 5 to 10 joined with 2 to 7 becomes 2 to 10.
void widen(bool& set, double& minimum, double& maximum, bool otherSet, double otherMinimum,
           double otherMaximum) {
    if (!otherSet)
        return;
    if (!set) {
        set = true;
        minimum = otherMinimum;
        maximum = otherMaximum;
        return;
    }
    minimum = std::min(minimum, otherMinimum);
    maximum = std::max(maximum, otherMaximum);
}

void widenBox(BoundingBox3D& box, bool hadMoves, const BoundingBox3D& other, bool otherHadMoves) {
    if (!otherHadMoves)
        return;
    if (hadMoves)
        box.extend(other);
    else
        box = other;
}

}  // namespace

void NCStatistics::addSection(const NCStatistics& s, bool milling) {
    (milling ? millingSeen : turningSeen) = true;
    widen(slopeSet, minimumSlope, maximumSlope, s.slopeSet, s.minimumSlope, s.maximumSlope);
    widen(radiusSet, minimumRadius, maximumRadius, s.radiusSet, s.minimumRadius, s.maximumRadius);
    widen(sweepSet, minimumSweep, maximumSweep, s.sweepSet, s.minimumSweep, s.maximumSweep);
    widen(chordSet, minimumChord, maximumChord, s.chordSet, s.minimumChord, s.maximumChord);
    widen(feedSet, minimumFeedrate, maximumFeedrate, s.feedSet, s.minimumFeedrate, s.maximumFeedrate);
    // The box merges must run before the counters are added below. For a record without moves and
    // a section of 3 cutting moves, the count here is still 0 and the box is taken over; after the
    // additions it would be 3 and the placeholder box would be extended instead.
    widenBox(feedBox, getFeedMoveCount() > 0, s.feedBox, s.getFeedMoveCount() > 0);
    widenBox(rapidBox, rapidMoves > 0, s.rapidBox, s.rapidMoves > 0);

    leadDistance += s.leadDistance;
    cuttingDistance += s.cuttingDistance;
    rapidDistance += s.rapidDistance;
    squaredLengthSum += s.squaredLengthSum;
    linearDistance += s.linearDistance;
    circularDistance += s.circularDistance;
    operationCount += s.operationCount;
    feedTime += s.feedTime;
    dwellTime += s.dwellTime;

    rapidFragments += s.rapidFragments;
    leadFragments += s.leadFragments;
    cuttingFragments += s.cuttingFragments;
    toolChanges += s.toolChanges;
    rapidMoves += s.rapidMoves;
    leadMoves += s.leadMoves;
    cuttingMoves += s.cuttingMoves;
    linearMoves += s.linearMoves;
    xyMoves += s.xyMoves;
    xzMoves += s.xzMoves;
    yzMoves += s.yzMoves;
    arcMoves += s.arcMoves;
    cwMoves += s.cwMoves;
    ccwMoves += s.ccwMoves;
    reservedCounter1 += s.reservedCounter1;
    reservedCounter2 += s.reservedCounter2;
    dwells += s.dwells;
}

BoundingBox3D NCStatistics::getBoundingBox() const {
    // A toolpath of lead moves only (drilling: rapid, feed down, rapid up)
    // has its feed moves in the feed box as much as a cutting one.
    const bool feed = getFeedMoveCount() > 0;
    const bool rapid = rapidMoves > 0;
    if (feed && rapid)
        return feedBox.unite(rapidBox);
    if (feed)
        return feedBox;
    if (rapid)
        return rapidBox;
    return BoundingBox3D();
}

double NCStatistics::getAverageFeedrate() const {
    return feedTime >= Math::getEpsilon() ? (leadDistance + cuttingDistance) / feedTime : 0.0;
}

int NCStatistics::getMoveCount() const { return rapidMoves + linearMoves + cwMoves + ccwMoves; }

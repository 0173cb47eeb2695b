#pragma once
// Orders the cuts of a toolpath and joins them: a cut follows the nearest
// free start, short links stay down when the part lets them, the others lift
// to the retract or clearance height, and cuts are entered and left by leads.
//
// A cut is a run of passes machined without lifting. The first move of its
// first pass ends at the cut's start point: the tool comes to it from the
// link, plunging from the safe distance when the link is a rapid.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "standins/xqkernel/cam/PathBuilder.h"

namespace xqk::cam {

class DropCutter;

struct Cut {
    std::vector<Pass> passes;
    // Cuts of a lower group are machined first (levels, regions in turn).
    int group = 0;
    // May be machined from its end to its start (a single pass of lines).
    bool reversible = false;
    // What the strategy knows: no stock is left above this height over the
    // cut's start (a level cut after the one above it).
    double clearAbove = HUGE_VAL;
};

// Where a rapid link travels: up to the clearance height, to the retract
// height, or just the safe distance over whatever lies between the cuts.
enum class RetractPolicy { kFull, kMinimum, kShortest };

// A lead, seen from the cut: a vertical quarter arc next to it, then a
// horizontal arc of the sweep (degrees; 0 is a quarter turn) and a straight
// run, tangent to the arc or, when perpendicular, square to the cut.
struct Lead {
    double horizontalRadius = 0;
    double horizontalSweep = 0;
    double verticalRadius = 0;
    double linearDistance = 0;
    bool perpendicular = false;

    bool isEmpty() const { return horizontalRadius <= 0 && verticalRadius <= 0 && linearDistance <= 0; }
};

struct LinkParameters {
    double tolerance = 0.01;
    // Unwritten heights may be -HUGE_VAL: rapids are raised to clear the part.
    Heights heights;
    RetractPolicy retract = RetractPolicy::kMinimum;
    // Links at most this long (XY) may stay down; 0 never.
    double maxStaydown = 0;
    Lead leadIn;
    Lead leadOut;
    // The tool over the stock the toolpath starts from (null: none known):
    // rapids keep the safe distance above it and descend at rapid only to the
    // safe distance above it, then at feed.
    const DropCutter* stock = nullptr;
    // A further test a stay-down link from a to b must pass (for example that
    // it stays in material already cut); none: the part alone decides.
    std::function<bool(const Vector3D& a, const Vector3D& b)> canStayDown;
    // The cuts lie on the part: a stay-down link rides on it, the tool
    // dropped along the way, instead of a straight move lifted by the safe
    // distance; where the tool would leave the part it lifts as usual.
    bool alongSurface = false;
    // With alongSurface, cuts this near (XY) are joined along the part
    // whatever maxStaydown says: pieces of one pass or corner.
    double joinDistance = 0;
    // The tool shrunk by the tolerance over the part, that a link along the
    // surface must not reach into between its points (null: none).
    const DropCutter* shrunk = nullptr;
};

// Leaves out the cuts whose moves are together no longer than the tolerance:
// they remove nothing a neighbour does not, and each would cost an approach.
void dropShortCuts(std::vector<Cut>& cuts, double tolerance);

// Puts the cuts in machining order: from the first cut of the lowest group,
// each next cut is the one of the lowest group left whose start (or, when
// reversible, end) lies nearest; a reversible cut taken by its end is reversed.
// With a join distance, a cut that starts within it (XY) of where another
// ends follows on from it: where the tool lifts to reach the nearest cut, it
// comes down instead at the head of the run of such cuts that one belongs to
// (walking back from cut to cut, around a loop at most once), so that a run is
// entered once rather than in pieces.
void orderCuts(std::vector<Cut>& cuts, double joinDistance = 0);

// Joins the cuts into a toolpath that starts with a rapid from the clearance
// height and ends with one back up to it. `part` answers the tool's tip height
// over the part (null: only the heights of the cuts are known). A link stays
// down when it is short enough and the straight line between the cuts, lifted
// by the safe distance, clears the part by that distance; a rapid travels at
// the height its policy gives, raised where the part or the stock stands higher.
// A lead is no longer than a tenth of the cut it leads into (out of: the cuts
// since the tool came down) and is made smaller where it has no room beside
// the part.
Toolpath linkCuts(const std::vector<Cut>& cuts, const LinkParameters& parameters, const DropCutter* part);

// The way from a to b with the tool on the part: dropped along the XY line
// (as a surface path is) and split where a chord would reach into the part
// (with `shrunk`), without `a`. Empty when the tool leaves the part on the
// way or either end does not stand on the part within the tolerance.
std::vector<Vector3D> wayAlongSurface(const DropCutter& part, const DropCutter* shrunk, const Vector3D& a,
                                      const Vector3D& b, double tolerance);

// The highest tip height over the part along the straight XY line from a to b,
// sampled finely enough for the cutter's reach; -HUGE_VAL where nothing lies under it.
double highestAlong(const DropCutter& part, const Vector3D& a, const Vector3D& b);

}  // namespace xqk::cam

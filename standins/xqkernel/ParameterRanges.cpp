#include "standins/xqkernel/ParameterRanges.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>

#include "standins/xqkernel/Strategy.h"

namespace xqk {

namespace {

// The largest tool the kernel takes whatever the part: a face mill of half a metre.
constexpr double kLargestToolRadius = 250;
// Counts of levels or steps a job may ask for.
constexpr double kLargestCount = 10000;
constexpr int kFlatTool = 1;
constexpr int kBallTool = 2;
// The smallest cutter the kernel takes: a micrometre across.
constexpr double kSmallestToolRadius = 0.0005;

struct Limits {
    JobExtent extent;
    double size = kMinimumJobSize;
    double reach = 0;
    double radius = 0;
    double lowest = 0;   // heights may lie from here
    double highest = 0;  // to here
};

enum class Unit { kMillimetre, kDegree, kCount };

struct Range {
    int number;
    const char* name;
    Unit unit;
    std::function<double(const Limits&)> lower;
    std::function<double(const Limits&)> upper;
    // When set, the parameter is looked at only when this answers true.
    std::function<bool(const StrategyJob&)> applies = {};
    // A value not above 0 has a text of its own elsewhere.
    bool positiveCheckedElsewhere = false;
    // The lower limit itself is out of range.
    bool aboveLower = false;
};

double zero(const Limits&) { return 0; }
double reach(const Limits& l) { return l.reach; }
double minusReach(const Limits& l) { return -l.reach; }
double size(const Limits& l) { return l.size; }
double lowest(const Limits& l) { return l.lowest; }
double highest(const Limits& l) { return l.highest; }
double largestTool(const Limits& l) { return std::max(l.size, kLargestToolRadius); }
double smallestTool(const Limits&) { return kSmallestToolRadius; }
// A clearing's step across is at most the cutter's width, or material stands
// between its passes; without a usable cutter (refused by its own check) the reach.
double cutterWidth(const Limits& l) { return l.radius > 0 ? 2 * l.radius : l.reach; }
// Drilling heights are absolute or measured from a position.
double lowestOrBelow(const Limits& l) { return std::min(l.lowest, -l.reach); }
double highestOrAbove(const Limits& l) { return std::max(l.highest, l.reach); }
double quarterTurn(const Limits&) { return 90; }
double fullTurn(const Limits&) { return 360; }
double minusFullTurn(const Limits&) { return -360; }
double largestCount(const Limits&) { return kLargestCount; }
// A negative stock to leave may eat into the tool, never all of its radius.
double minusRadius(const Limits& l) { return -l.radius; }

bool depthLimitsOn(const StrategyJob& job) { return job.parameters.depthLimits; }
// An axial stock that repeats the radial one is refused once, as the radial.
bool axialOfItsOwn(const StrategyJob& job) {
    return job.store.real(param::kAxialStock) != job.store.real(param::kRadialStock);
}
bool cornerMatters(const StrategyJob& job) {
    return job.parameters.toolType != kFlatTool && job.parameters.toolType != kBallTool;
}

// One table for every length, angle and count the kernel computes with.
const std::vector<Range>& ranges() {
    using namespace param;
    static const std::vector<Range> table = {
        {kCutterRadius, "The cutter radius", Unit::kMillimetre, smallestTool, largestTool, {}, true},
        {kCornerRadius, "The corner radius", Unit::kMillimetre, zero, largestTool, cornerMatters},
        {kFluteLength, "The flute length", Unit::kMillimetre, zero, reach},
        {kTaperAngle, "The taper angle", Unit::kDegree, zero, quarterTurn},
        {kTolerance,
         "The tolerance",
         Unit::kMillimetre,
         [](const Limits&) { return kFinestTolerance; },
         size,
         {},
         true},
        {kRadialStock, "The stock to leave", Unit::kMillimetre, minusRadius, size, {}, false, true},
        {kAxialStock, "The axial stock to leave", Unit::kMillimetre, minusRadius, size, axialOfItsOwn, false,
         true},
        {kStartDepth, "The top depth limit", Unit::kMillimetre, lowest, highest, depthLimitsOn},
        {kEndDepth, "The bottom depth limit", Unit::kMillimetre, lowest, highest, depthLimitsOn},
        {kBoundaryOffset, "The boundary offset", Unit::kMillimetre, minusReach, reach},
        {kRoughingMinStepover, "The minimum roughing stepover", Unit::kMillimetre, zero, cutterWidth},
        {kRoughingMaxStepover, "The maximum roughing stepover", Unit::kMillimetre, zero, cutterWidth},
        {kMinCuttingRadius, "The smallest cutting radius", Unit::kMillimetre, zero, reach},
        {kRoughingSmoothingDeviation, "The corner deviation", Unit::kMillimetre, zero, size},
        {kFinishingMinStepover, "The minimum stepover", Unit::kMillimetre, zero, reach},
        {kFinishingMaxStepover, "The stepover", Unit::kMillimetre, zero, reach},
        {param::kOptimalLoad, "The optimal load", Unit::kMillimetre, zero, cutterWidth},
        {kMinMachiningAngle, "The lowest contact slope", Unit::kDegree, zero, quarterTurn},
        {kMaxMachiningAngle, "The steepest contact slope", Unit::kDegree, zero, quarterTurn},
        {kOverthickness, "The overthickness", Unit::kMillimetre, minusRadius, size},
        {kKeepToolDownDistance, "The keep-tool-down distance", Unit::kMillimetre, zero, reach},
        {kAngleRangeTo, "The end angle", Unit::kDegree, minusFullTurn, fullTurn},
        {kInnerRadius, "The inner radius", Unit::kMillimetre, zero, reach},
        {kMaxStepdown, "The stepdown", Unit::kMillimetre, zero, reach},
        {kFinishStepdown, "The finishing stepdown", Unit::kMillimetre, zero, reach},
        {kNumFinishLevels, "The number of finishing levels", Unit::kCount, zero, largestCount},
        {kLeadInHorizontalRadius, "The lead-in radius", Unit::kMillimetre, zero, reach},
        {kLeadInHorizontalSweep, "The lead-in sweep", Unit::kDegree, zero, fullTurn},
        {kLeadInVerticalRadius, "The vertical lead-in radius", Unit::kMillimetre, zero, reach},
        {kLeadInLinearDistance, "The lead-in length", Unit::kMillimetre, zero, reach},
        {kLeadOutHorizontalRadius, "The lead-out radius", Unit::kMillimetre, zero, reach},
        {kLeadOutHorizontalSweep, "The lead-out sweep", Unit::kDegree, zero, fullTurn},
        {kLeadOutVerticalRadius, "The vertical lead-out radius", Unit::kMillimetre, zero, reach},
        {kLeadOutLinearDistance, "The lead-out length", Unit::kMillimetre, zero, reach},
        {kRampMinDiameter, "The smallest ramp diameter", Unit::kMillimetre, zero, reach},
        {kRampMaxAngle, "The ramp angle", Unit::kDegree, zero, quarterTurn},
        {kRampMaxStepdown, "The ramp stepdown", Unit::kMillimetre, zero, reach},
        {kRampHeight, "The ramp height", Unit::kMillimetre, zero, reach},
        {kRampHelixMaxDiameter, "The largest helix diameter", Unit::kMillimetre, zero, reach},
        {kFeedHeight, "The feed height", Unit::kMillimetre, minusReach, reach},
        {kRetractHeight, "The retract height", Unit::kMillimetre, lowest, highest},
        {kClearanceHeight, "The clearance height", Unit::kMillimetre, lowest, highest},
        {kMaxStaydownDistance, "The stay-down distance", Unit::kMillimetre, zero, reach},
        {kSafeDistance, "The safe distance", Unit::kMillimetre, zero, reach},
        {kMachiningAngle, "The machining angle", Unit::kDegree, minusFullTurn, fullTurn},
        {kStlTolerance, "The surface tolerance", Unit::kMillimetre, zero, size},
        {kExtensionDistance, "The extension", Unit::kMillimetre, zero, reach},
        {kRestOffset, "The rest material offset", Unit::kMillimetre, minusReach, reach},
        {kArcTolerance, "The arc tolerance", Unit::kMillimetre, zero, size},
        {kDrillBottom, "The drilling depth", Unit::kMillimetre, lowestOrBelow, highestOrAbove},
        {kDrillTop, "The drilling top", Unit::kMillimetre, lowestOrBelow, highestOrAbove},
    };
    return table;
}

// As "%g" writes it in the C locale: a host's comma locale would make "0,5 mm".
std::string number(double value) {
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
    return std::string(text, end);
}

std::string withUnit(double value, Unit unit) {
    switch (unit) {
        case Unit::kMillimetre:
            return number(value) + " mm";
        case Unit::kDegree:
            return number(value) + " degrees";
        case Unit::kCount:
            break;
    }
    return number(value);
}

std::string outOfRange(const char* name, double value, double lower, double upper, Unit unit,
                       bool aboveLower = false) {
    return std::string(name) + " " + withUnit(value, unit) + " is out of range (" +
           (aboveLower ? "more than " + withUnit(lower, unit) + ", at most "
                       : "from " + withUnit(lower, unit) + " to ") +
           withUnit(upper, unit) + ")";
}

void grow(JobExtent& extent, const Vector3D& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        return;
    }
    if (!extent.valid) {
        extent.minimum = extent.maximum = p;
        extent.valid = true;
        return;
    }
    extent.minimum = Vector3D(std::min(extent.minimum.x, p.x), std::min(extent.minimum.y, p.y),
                              std::min(extent.minimum.z, p.z));
    extent.maximum = Vector3D(std::max(extent.maximum.x, p.x), std::max(extent.maximum.y, p.y),
                              std::max(extent.maximum.z, p.z));
}

Limits limitsOf(const StrategyJob& job) {
    Limits l;
    l.extent = JobExtent::of(job);
    l.size = l.extent.size();
    l.reach = l.extent.reach();
    l.radius = std::isfinite(job.parameters.cutterRadius) ? std::max(job.parameters.cutterRadius, 0.0) : 0;
    const double bottom = l.extent.valid ? l.extent.minimum.z : 0;
    const double top = l.extent.valid ? l.extent.maximum.z : 0;
    l.lowest = bottom - l.reach;
    l.highest = top + l.reach;
    return l;
}

}  // namespace

JobExtent JobExtent::of(const StrategyJob& job) {
    JobExtent extent;
    for (const auto& [type, surface] : job.surfaces) {
        Vector3D low, high;
        if (surface && surface->getFiniteBox(low, high)) {
            grow(extent, low);
            grow(extent, high);
        }
    }
    for (const InputContour& contour : job.contours) {
        for (const cam::Move& m : contour.moves) {
            grow(extent, m.end);
        }
    }
    for (const std::vector<Vector3D>* points :
         {&job.parameters.entryPoints, &job.parameters.predrillPoints, &job.parameters.centrePoints}) {
        for (const Vector3D& p : *points) {
            grow(extent, p);
        }
    }
    return extent;
}

double JobExtent::size() const {
    if (!valid) {
        return kMinimumJobSize;
    }
    const Vector3D d = maximum - minimum;
    return std::max({d.x, d.y, d.z, kMinimumJobSize});
}

// Room for rapids, leads and holders well beyond any part, yet far from
// where coordinates lose their millimetres.
double JobExtent::reach() const { return 4 * size() + 500; }

void checkRanges(const StrategyJob& job, std::vector<std::string>& problems) {
    const Limits limits = limitsOf(job);
    for (const Range& r : ranges()) {
        const std::optional<double> value = job.store.real(r.number);
        if (!value || (r.applies && !r.applies(job))) {
            continue;
        }
        if (r.positiveCheckedElsewhere && (!(*value > 0) || !std::isfinite(*value))) {
            continue;
        }
        const double lower = r.lower(limits);
        const double upper = r.upper(limits);
        const bool aboveLower = r.aboveLower ? *value > lower : *value >= lower;
        if (!(aboveLower && *value <= upper)) {
            problems.push_back(outOfRange(r.name, *value, lower, upper, r.unit, r.aboveLower));
        }
    }
    // Fixed levels and positions lie within reach of the job like the heights.
    for (double z : job.parameters.zLevels) {
        if (!(z >= limits.lowest && z <= limits.highest)) {
            problems.push_back(
                outOfRange("The Z level", z, limits.lowest, limits.highest, Unit::kMillimetre));
        }
    }
    const ParameterStore& store = job.store;
    for (const auto& entry : store.pointLists()) {
        for (const Vector3D& p : entry.second) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                problems.push_back("The position (" + number(p.x) + ", " + number(p.y) + ", " + number(p.z) +
                                   ") is not a finite point");
            }
        }
    }
}

void checkWork(const StrategyJob& job, double stepover, const char* stepoverName, double stepdown,
               const char* stepdownName, std::vector<std::string>& problems) {
    const StrategyParameters& p = job.parameters;
    // Only a job otherwise sound is estimated: a value already refused would make the figure meaningless.
    if (!problems.empty() || !(stepover > 0) || !(p.tolerance > 0) || !std::isfinite(stepover) ||
        !std::isfinite(p.tolerance)) {
        return;
    }
    const JobExtent extent = JobExtent::of(job);
    if (!extent.valid) {
        return;
    }
    const double reach = std::max(p.cutterRadius, 0.0) + std::max(p.radialStock, 0.0);
    const Vector3D d = extent.maximum - extent.minimum;
    const double width = d.x + 2 * reach;
    const double depth = d.y + 2 * reach;
    // Along a pass the surface is sampled about as finely as a chord of the
    // cutter's radius stays within the tolerance, never finer than the tolerance.
    const double step = std::max(std::sqrt(8 * p.tolerance * std::max(reach, p.tolerance)), p.tolerance);
    const double passes = std::max(width, depth) / stepover + 1;
    const double along = std::max(width, depth) / step + 1;
    double levels = 1;
    if (stepdown > 0 && std::isfinite(stepdown)) {
        levels = d.z / stepdown + 1;
    }
    const double work = passes * along * levels;
    if (work <= kWorkBudget) {
        return;
    }
    // The factor furthest from its share of the budget is the one to change.
    const char* change = "the tolerance";
    if (levels > passes && levels > along) {
        change = stepdownName;
    } else if (passes >= along) {
        change = stepoverName;
    }
    problems.push_back("The job would compute about " + number(work) + " points (at most " +
                       number(kWorkBudget) + "): raise " + change);
}

}  // namespace xqk

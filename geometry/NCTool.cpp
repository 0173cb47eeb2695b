/*
 * Keeps a tool's dimensions consistent with each other, rescales them between units, and answers
 * what its kind is and how wide it is. Kind rules sit in bit masks indexed by the type number,
 * which the predicates, the normalisation and the radius queries share. normalize limits the
 * process values and then runs normalizeGeometry, whose steps read values settled by the steps
 * before them. The radius queries take the fields as they stand, so fitSectionsToCutter and
 * offsetBy normalise before measuring or growing the tool. scale changes lengths but leaves the
 * unit field alone; setUnit keeps the two in step.
 */
#include "geometry/NCTool.h"

#include <algorithm>
#include <cmath>

#include "geometry/Math.h"

namespace {

// Angles beyond these limits are rounded to exactly 180 or 90 degrees by clampAngle.
// getProfileRadius tests against the same limits, so a nearly flat side takes the unlimited branch
// instead of being divided by a cosine close to zero.
const double POINT_ANGLE_LIMIT = 179.999999999;
const double SIDE_ANGLE_LIMIT = 89.999999999;

// Sets bit k for each listed kind: bits({1, 3}) is 2 + 8 = 10. Kinds must stay below 32 to fit the
// mask.
constexpr uint32_t bits(std::initializer_list<int> kinds) {
    uint32_t mask = 0;
    for (int k : kinds)
        mask |= 1u << k;
    return mask;
}

// Bit n stands for kind n, 0 to 20. Higher numbers are never looked up here; predicates that
// accept them test the number separately.
const uint32_t CORNER_RADIUS_KINDS = bits({0, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 20});
const uint32_t TAPER_ANGLE_KINDS = bits({0, 1, 2, 3, 4, 5, 8, 9, 12, 13, 15, 16, 18, 20});
const uint32_t TIP_KINDS = bits({0, 4, 7, 8, 9, 10, 11, 12, 13, 15, 16, 18, 20});
const uint32_t DRILLING_KINDS = bits({1, 2, 3, 4, 15, 16, 17, 18, 19, 20});
const uint32_t MILLING_KINDS = bits({5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
const uint32_t UNDERCUT_KINDS = bits({10, 12, 14, 18});
const uint32_t TIP_DIAMETER_KINDS = bits({5, 8, 10, 17, 20});
// Kinds whose taper angle is a point angle (included angle, up to 180 degrees).
const uint32_t POINT_ANGLE_KINDS = bits({0, 1, 2, 3, 4, 15, 16, 20});
// Kinds whose taper angle is a side angle of up to 90 degrees.
const uint32_t SIDE_ANGLE_KINDS = bits({5, 12, 13, 18});
// Kinds whose angle describes their point or side rather than widening the tool.
const uint32_t NON_WIDENING_KINDS = bits({1, 2, 3, 4, 8, 9, 12, 15, 16, 18, 20});

// The range test must come before the shift, because shifting by a negative count or by 32 and
// more is undefined.
bool inSet(uint32_t mask, int32_t type) { return type >= 0 && type <= 20 && (mask & (1u << type)) != 0; }

// Indexed directly by the type number, so the order has to follow ToolType from 0 to 20.
const char* const TOOL_TYPE_WORDS[21] = {
    "unspecified",   "drill",         "center drill",  "spot drill",
    "block drill",   "flat end mill", "ball end mill", "bull nose end mill",
    "chamfer mill",  "face mill",     "slot mill",     "radius mill",
    "dovetail mill", "tapered mill",  "lollipop mill", "tap right hand",
    "tap left hand", "reamer",        "boring bar",    "counter bore",
    "counter sink"};

// Below 1e-9 gives 0, above `limit` gives the rounded limit.
double clampAngle(double angle, double limit, double rounded) {
    // Written as a negated comparison so that a NaN angle also ends up as 0.
    if (!(angle >= Math::getEpsilon()))
        return 0;
    return angle > limit ? rounded : angle;
}

// The clamping and removal of a section list; returns the largest diameter met.
double normalizeSections(std::vector<ToolGeometry::Section>& sections) {
    // Stays at minus infinity for an empty list, so the caller can tell that no width was found.
    // The maximum is taken from the diameters as given, before small ones are set to 0.
    double largest = -Math::getInfinity();
    std::vector<ToolGeometry::Section> kept;
    kept.reserve(sections.size());
    for (ToolGeometry::Section s : sections) {
        largest = std::max(largest, s.diameter);
        if (!(s.diameter >= Math::getEpsilon()))
            s.diameter = 0;
        if (!(s.length >= Math::getEpsilon()))
            s.length = 0;
        // A zero-length section is a step in diameter, and a step to the diameter already reached
        // changes nothing. Length and diameter pairs (5, 10), (0, 10), (0, 12) become (5, 10), (0,
        // 12). The first section is kept even at zero length, because it sets the starting
        // diameter.
        if (!kept.empty() && s.length == 0 && s.diameter == kept.back().diameter)
            continue;
        kept.push_back(s);
    }
    sections.swap(kept);
    return largest;
}

// The seed is returned unchanged for an empty list; callers pass minus infinity so that a missing
// list never wins a later maximum.
double largestSectionDiameter(const std::vector<ToolGeometry::Section>& sections, double start) {
    for (const ToolGeometry::Section& s : sections)
        start = std::max(start, s.diameter);
    return start;
}

void scaleSections(std::vector<ToolGeometry::Section>& sections, double f) {
    for (ToolGeometry::Section& s : sections) {
        s.length *= f;
        s.diameter *= f;
    }
}

// The tolerance is inclusive, and a NaN on either side compares as different.
bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// The widening of shaft or holder sections from `running` up.
void widenSections(std::vector<ToolGeometry::Section>& sections, double& running) {
    std::vector<ToolGeometry::Section> kept;
    kept.reserve(sections.size());
    for (ToolGeometry::Section s : sections) {
        // No section may be narrower than what came before it. Starting from 10, diameters 8, 12,
        // 9 become 10, 12, 12, and running leaves as 12 so that the next list can carry on from
        // there.
        s.diameter = std::max(s.diameter, running);
        running = s.diameter;
        // Widening can flatten a step that was real before, so the test uses the widened diameter.
        if (!kept.empty() && s.length == 0 && s.diameter == kept.back().diameter)
            continue;
        kept.push_back(s);
    }
    sections.swap(kept);
}

}  // namespace

const char* getToolTypeWord(int32_t type) { return type >= 0 && type <= 20 ? TOOL_TYPE_WORDS[type] : ""; }

bool hasCornerRadius(int32_t type) {
    if (type > 20)
        return type == 27 || type > 33;
    return inSet(CORNER_RADIUS_KINDS, type);
}

bool hasTaperAngle(int32_t type) { return type > 33 || inSet(TAPER_ANGLE_KINDS, type); }
bool isToolTypeWithTip(int32_t type) { return type > 33 || inSet(TIP_KINDS, type); }
bool isDrillingTool(int32_t type) { return inSet(DRILLING_KINDS, type); }
bool isMillingTool(int32_t type) { return inSet(MILLING_KINDS, type); }
bool isUndercutTool(int32_t type) { return inSet(UNDERCUT_KINDS, type); }
bool hasTipDiameter(int32_t type) { return inSet(TIP_DIAMETER_KINDS, type); }
bool isProfileDefinedTool(int32_t type) { return type >= 22 && type <= 26; }

bool equalPoints2D(const std::vector<ToolGeometry::Section>& a, const std::vector<ToolGeometry::Section>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!Math::isZero(a[i].length - b[i].length) || !Math::isZero(a[i].diameter - b[i].diameter))
            return false;
    }
    return true;
}

void NCTool::normalize() {
    // With 0.0 as the first argument std::max also returns 0 for a NaN, since the comparison 0 <
    // NaN is false.
    spindleSpeed = std::max(0.0, spindleSpeed);
    threadPitch = std::max(0.0, threadPitch);
    minimumDiameter = std::max(0.0, minimumDiameter);
    // Held to 0 to 100. A NaN becomes 100 here, because std::min returns its first argument when
    // the comparison fails.
    maximumAxialStep = std::max(0.0, std::min(100.0, maximumAxialStep));
    maximumRadialStep = std::max(0.0, std::min(100.0, maximumRadialStep));
    normalizeGeometry();
}

// The order matters: the tip diameter is limited by the diameter, the taper of chamfer and face
// mills depends on the tip diameter, the corner radius depends on all of these, and the flute
// length depends on corner radius and taper.
void NCTool::normalizeGeometry() {
    diameter = std::max(0.0, diameter);

    // A centre drill keeps its tip diameter: the profile walk reads it as the
    // pilot's diameter.
    if (hasTipDiameter(type) || type == TOOL_CENTER_DRILL) {
        // A tip below epsilon or NaN counts as a point. One that reaches the diameter to within
        // epsilon, or exceeds it, is set equal to it, so later comparisons meet no tiny leftover
        // difference.
        if (!(tipDiameter >= Math::getEpsilon()))
            tipDiameter = 0;
        else if (tipDiameter > diameter - Math::getEpsilon())
            tipDiameter = diameter;
    } else {
        tipDiameter = 0;
    }

    if (type == TOOL_CENTER_DRILL) {
        pilotLength = std::max(0.0, pilotLength);
        countersinkAngle = clampAngle(countersinkAngle, POINT_ANGLE_LIMIT, 180);
    } else {
        // Cleared for the other kinds because isGeometryEqual compares these fields whatever the
        // kind; a leftover value would make two equal tools differ.
        pilotLength = 0;
        countersinkAngle = 0;
    }

    if (inSet(POINT_ANGLE_KINDS, type))
        taperAngle = clampAngle(taperAngle, POINT_ANGLE_LIMIT, 180);
    else if (inSet(SIDE_ANGLE_KINDS, type))
        taperAngle = clampAngle(taperAngle, SIDE_ANGLE_LIMIT, 90);
    else if (type == TOOL_CHAMFER_MILL || type == TOOL_FACE_MILL)
        taperAngle =
            tipDiameter > diameter - Math::getEpsilon() ? 0 : clampAngle(taperAngle, SIDE_ANGLE_LIMIT, 90);
    else
        taperAngle = 0;

    // Capped by what the shape admits, so a kind whose limit is 0, such as a flat end mill, loses
    // its corner radius here. The slot mill limit reads the flute and shoulder lengths as they are
    // before the raising below.
    cornerRadius = getCuttingRadius();

    // Height at which the corner arc runs into the flank. With radius 2 and a 30 degree side it is
    // 2 * (1 - 0.5) = 1; without a taper it is the full radius 2.
    double cornerHeight = hasTaperAngle(type)
                              ? cornerRadius * (1 - std::sin(taperAngle * Math::DEGREES_TO_RADIANS))
                              : cornerRadius;
    // The flute must at least contain the corner, and each longer part must contain the shorter
    // one. Lengths 10, 8, 5 for flute, shoulder and body become 10, 10, 10.
    fluteLength = std::max(fluteLength, cornerHeight);
    shoulderLength = std::max(shoulderLength, fluteLength);
    bodyLength = std::max(bodyLength, shoulderLength);

    if (!(shaftDiameter >= Math::getEpsilon()))
        shaftDiameter = 0;
    if (!shaftSections.empty()) {
        // When sections exist they decide the shaft diameter, except for undercut kinds, which
        // keep the stated value.
        double largest = normalizeSections(shaftSections);
        // A shaft that is nowhere wide gets no negative diameter.
        if (!::isUndercutTool(type))
            shaftDiameter = largest >= Math::getEpsilon() ? largest : 0;
    }
    normalizeSections(holderSections);
}

void NCTool::setUnit(int32_t newUnit) {
    if (newUnit == unit)
        return;
    // The factor needs the old unit, so the unit is overwritten only afterwards. Going from inches
    // to millimetres, a diameter of 0.5 becomes 12.7.
    scale(getUnitFactor(unit, newUnit));
    unit = newUnit;
}

void NCTool::scale(double factor) {
    if (factor == 1.0)
        return;
    scaleGeometry(factor);
    threadPitch *= factor;
    minimumDiameter *= factor;
    // Surface speed is a length per minute, so it scales too. Angles, spindle speed and the two
    // step maxima keep their values.
    surfaceSpeed *= factor;
}

void NCTool::scaleGeometry(double f) {
    if (f == 1.0)
        return;
    diameter *= f;
    tipDiameter *= f;
    cornerRadius *= f;
    pilotLength *= f;
    fluteLength *= f;
    shoulderLength *= f;
    // Unset optionals stay unset, so they go on following the diameter and the body length, which
    // are scaled here themselves.
    if (shoulderDiameter)
        *shoulderDiameter *= f;
    shaftDiameter *= f;
    bodyLength *= f;
    if (stickout)
        *stickout *= f;
    insert.size *= f;
    insert.cornerRadius *= f;
    insert.thickness *= f;
    scaleSections(shaftSections, f);
    scaleSections(holderSections, f);
    scaleProfile(customProfile, f);
}

void NCTool::buildProfile(bool, bool) {}

double NCTool::getHolderFaceHeight() const { return std::min(getStickout(), bodyLength); }

double NCTool::getCuttingRadius() const {
    // The stored corner radius is ignored for these two kinds, since their shape fixes it.
    if (type == TOOL_BALL_END_MILL || type == TOOL_LOLLIPOP_MILL)
        return diameter / 2;
    if (cornerRadius < 0)
        return 0;
    return std::min(cornerRadius, getProfileRadius());
}

double NCTool::getProfileRadius() const {
    double R = diameter / 2;
    double theta = taperAngle < Math::getEpsilon() ? 0 : taperAngle;
    double r = theta * Math::DEGREES_TO_RADIANS;
    // The chamfer rule with the tip radius t and the side room s.
    auto chamfer = [&](double t, double s) {
        if (theta > SIDE_ANGLE_LIMIT)
            return UNLIMITED_RADIUS;
        // An arc of radius c between the flat tip and a side leaning by r uses c * cos(r) / (1 +
        // sin(r)) of the flat. Setting that equal to t gives the largest arc the tip can hold.
        double tipRadius = t * (1 + std::sin(r)) / std::cos(r);
        // A vertical side uses up no radial room, and the second formula would divide by sin(r) =
        // 0.
        if (r < Math::getEpsilon())
            return tipRadius;
        // The arc uses the same length along the side, whose radial share is that length times
        // sin(r) and must fit into s. At 45 degrees with t = 2 and s = 1 the tip allows 4.83 and
        // the side 3.41, so the result is 3.41.
        return std::min(tipRadius, s * (1 + std::sin(r)) / (std::sin(r) * std::cos(r)));
    };
    switch (type) {
        case TOOL_UNSPECIFIED:
        case TOOL_RADIUS_MILL:
        case TOOL_DOVETAIL_MILL:
        case TOOL_BORING_BAR:
            return UNLIMITED_RADIUS;
        case TOOL_DRILL:
        case TOOL_CENTER_DRILL:
        case TOOL_SPOT_DRILL:
        case TOOL_BLOCK_DRILL:
        case TOOL_FLAT_END_MILL:
        case TOOL_REAMER:
        case TOOL_COUNTER_BORE:
            return 0;
        case TOOL_BALL_END_MILL:
        case TOOL_BULL_NOSE_END_MILL:
        case TOOL_LOLLIPOP_MILL:
            return R;
        case TOOL_SLOT_MILL:
            // Half the cutting height: flute 3 and shoulder 4 give 2.
            return std::max(fluteLength, shoulderLength) / 2;
        case TOOL_TAPERED_MILL:
            if (theta > SIDE_ANGLE_LIMIT)
                return UNLIMITED_RADIUS;
            // The tip rule with the whole radius as the flat: R = 5 at 30 degrees gives 5 * 1.5 /
            // 0.866 = 8.66.
            return R * (1 + std::sin(r)) / std::cos(r);
        case TOOL_CHAMFER_MILL:
            return chamfer(tipDiameter / 2, std::max(R - tipDiameter / 2, 0.0));
        case TOOL_FACE_MILL:
            // With no side room, a tapered face mill admits no corner radius, while an untapered
            // one admits R.
            return chamfer(R, 0);
        case TOOL_TAP_RIGHT_HAND:
        case TOOL_TAP_LEFT_HAND:
        case TOOL_COUNTER_SINK: {
            if (R <= 0)
                return 0;
            double point = theta > POINT_ANGLE_LIMIT ? 180 : theta;
            double c = std::cos(point / 2 * Math::DEGREES_TO_RADIANS);
            if (c <= 0)
                return 0;
            // Radius of the arc that touches the cone at the tool's full radius: diameter 10 with
            // a 90 degree point gives 5 / 0.707 = 7.07. At 180 degrees the computed cosine is tiny
            // rather than zero, so the quotient is huge and the cap takes effect.
            return std::min(R / c, UNLIMITED_RADIUS);
        }
        default:
            // Kinds beyond the named ones: a corner radius where the kind has one.
            return hasCornerRadius(type) ? UNLIMITED_RADIUS : 0;
    }
}

double NCTool::getEffectiveCornerRadius() const {
    switch (type) {
        case TOOL_BALL_END_MILL:
        case TOOL_BULL_NOSE_END_MILL:
        case TOOL_RADIUS_MILL:
            return cornerRadius;
        case TOOL_LOLLIPOP_MILL:
            return diameter / 2;
        default:
            return 0;
    }
}

double NCTool::getShaftDiameter() const {
    if (shaftSections.empty())
        return shaftDiameter;
    // Read from the sections directly, so the answer does not depend on normalizeGeometry having
    // copied the width into shaftDiameter.
    return largestSectionDiameter(shaftSections, -Math::getInfinity());
}

double NCTool::getMaximumRadius(int zone) const {
    double R = diameter / 2;
    double fluteRadius = R;
    double shoulderRadius = R;
    if (type == TOOL_CUSTOM_PROFILE && hasCustomProfile()) {
        // A custom tool is as wide as its profile.
        fluteRadius = shoulderRadius = getProfileBoundingBox(customProfile).maximum.x;
    } else if (hasTaperAngle(type) && taperAngle >= Math::getEpsilon() && !inSet(NON_WIDENING_KINDS, type)) {
        // The side leans outward from the tip, so the radius grows with height: diameter 10, 30
        // degrees and flute length 20 give 5 + 20 * 0.577 = 16.5. At 90 degrees the tangent has no
        // usable value, and the radius stays at half the diameter.
        double theta = std::min(taperAngle, 90.0);
        if (theta < 90) {
            double t = std::tan(theta * Math::DEGREES_TO_RADIANS);
            fluteRadius = R + fluteLength * t;
            shoulderRadius = R + shoulderLength * t;
        }
    }
    if (zone <= ZONE_CUTTING)
        return fluteRadius;
    if (zone == ZONE_SHOULDER)
        return shoulderRadius;
    // Uses the stored shaft diameter, not the section list, so sections count here only once
    // normalizeGeometry has transferred their width.
    double radius = std::max(shoulderRadius, shaftDiameter / 2);
    // An empty holder list yields minus infinity, which leaves the radius as it was.
    if (zone >= ZONE_HOLDER)
        radius = std::max(radius, largestSectionDiameter(holderSections, -Math::getInfinity()) / 2);
    return radius;
}

double NCTool::getProfileHeight() const {
    if (customProfile.empty())
        return bodyLength;
    return getProfileBoundingBox(customProfile).maximum.y;
}

// Insert dimensions and sections are compared at a fixed epsilon; a generous tolerance from the
// caller does not loosen them.
bool NCTool::isGeometryEqual(const NCTool& o, double tolerance) const {
    auto same = [tolerance](double a, double b) { return near(a, b, tolerance); };
    return type == o.type && same(diameter, o.diameter) && same(tipDiameter, o.tipDiameter) &&
           same(cornerRadius, o.cornerRadius) && same(taperAngle, o.taperAngle) &&
           same(pilotLength, o.pilotLength) && same(countersinkAngle, o.countersinkAngle) &&
           same(fluteLength, o.fluteLength) && same(shoulderLength, o.shoulderLength) &&
           same(shaftDiameter, o.shaftDiameter) && same(bodyLength, o.bodyLength) &&
           insert.shape == o.insert.shape && near(insert.size, o.insert.size, Math::getEpsilon()) &&
           near(insert.cornerRadius, o.insert.cornerRadius, Math::getEpsilon()) &&
           near(insert.thickness, o.insert.thickness, Math::getEpsilon()) &&
           insert.holderStyle == o.insert.holderStyle && equalPoints2D(shaftSections, o.shaftSections) &&
           equalPoints2D(holderSections, o.holderSections);
}

// Units must match, so the same tool stored once in inches and once in millimetres is unequal
// until setUnit brings both to one unit.
bool NCTool::isEqual(const NCTool& o, double tolerance) const {
    auto same = [tolerance](double a, double b) { return near(a, b, tolerance); };
    return isGeometryEqual(o, tolerance) && unit == o.unit && number == o.number &&
           clockwise == o.clockwise && diameterOffset == o.diameterOffset && lengthOffset == o.lengthOffset &&
           coolant == o.coolant && material == o.material && capabilities == o.capabilities &&
           numberOfFlutes == o.numberOfFlutes && spindleMode == o.spindleMode &&
           threadPitch == o.threadPitch && description == o.description && manufacturer == o.manufacturer &&
           productId == o.productId && same(spindleSpeed, o.spindleSpeed) &&
           same(surfaceSpeed, o.surfaceSpeed) && same(minimumDiameter, o.minimumDiameter) &&
           same(maximumAxialStep, o.maximumAxialStep) && same(maximumRadialStep, o.maximumRadialStep);
}

NCTool NCTool::truncateToZone(int zone) const {
    NCTool tool = *this;
    if (zone < ZONE_HOLDER)
        tool.holderSections.clear();
    if (zone < ZONE_SHAFT) {
        tool.shaftDiameter = 0;
        tool.bodyLength = tool.shoulderLength;
    }
    // These tests add up, and this one replaces the body length set above. Lengths 20, 30, 80 for
    // flute, shoulder and body become 20, 30, 30 for the shoulder zone and 20, 20, 20 for the
    // cutting zone. A set stickout keeps its value, but getHolderFaceHeight caps it at the
    // shortened body.
    if (zone < ZONE_SHOULDER) {
        tool.shoulderLength = tool.fluteLength;
        tool.bodyLength = tool.fluteLength;
    }
    return tool;
}

void NCTool::fitSectionsToCutter() {
    normalize();
    // Starts from the full width of the cutter and shoulder, then passes through the shaft into
    // the holder, so the order of the two widening calls matters.
    double running = 2 * getMaximumRadius(ZONE_SHOULDER);
    widenSections(shaftSections, running);
    // Without sections the plain shaft diameter is what the holder must not be narrower than.
    if (shaftSections.empty())
        running = std::max(running, shaftDiameter);
    widenSections(holderSections, running);
}

bool NCTool::offsetBy(double radial, double axial) {
    normalize();
    // Changes are made on a copy, so a refused offset leaves the normalised tool as it was.
    NCTool grown = *this;
    grown.diameter += 2 * radial;
    // A zero tip diameter means a point, and it stays a point instead of gaining a flat.
    if (tipDiameter > 0)
        grown.tipDiameter += 2 * radial;
    grown.fluteLength += axial;
    grown.shoulderLength += axial;
    grown.bodyLength += axial;
    if (stickout)
        *grown.stickout += axial;
    bool endMill =
        type == TOOL_FLAT_END_MILL || type == TOOL_BALL_END_MILL || type == TOOL_BULL_NOSE_END_MILL;
    if (endMill) {
        // An outward offset rounds a sharp corner by the same allowance. An untapered flat end
        // mill of diameter 10 offset by 1 becomes diameter 12 with corner radius 1, hence the new
        // classification below. Shrinking stops at a sharp corner.
        grown.cornerRadius = std::max(cornerRadius + radial, 0.0);
        grown.type = classifyEndMill(grown.diameter, grown.cornerRadius, grown.taperAngle);
    }
    // Checked before normalizeGeometry, which would lift negative sizes to 0 and so hide an
    // allowance that consumes the tool.
    bool valid = grown.diameter >= 0 && grown.tipDiameter >= 0 && grown.fluteLength >= 0 &&
                 grown.shoulderLength >= 0 && grown.bodyLength >= 0 &&
                 (!endMill || 2 * grown.cornerRadius <= grown.diameter + Math::getEpsilon());
    if (!valid)
        return false;
    *this = std::move(grown);
    normalizeGeometry();
    return true;
}

bool NCTool::hasFullCornerRadius() const {
    switch (type) {
        case TOOL_BALL_END_MILL:
        case TOOL_LOLLIPOP_MILL:
            return true;
        case TOOL_BULL_NOSE_END_MILL:
        case TOOL_TAPERED_MILL:
            // Compared with the limit that normalisation caps the radius at; for a bull nose mill
            // of diameter 10 that is 5.
            return cornerRadius >= getProfileRadius() - Math::getEpsilon();
        case TOOL_SLOT_MILL:
            return cornerRadius >= diameter - Math::getEpsilon();
        case TOOL_DOVETAIL_MILL:
            return diameter < Math::getEpsilon();
        default:
            return false;
    }
}

int32_t NCTool::classifyEndMill(double diameter, double cornerRadius, double taperAngle) {
    // The taper is tested first, so a tapered tool is classified as such whatever its corner
    // radius.
    if (taperAngle >= Math::getEpsilon())
        return TOOL_TAPERED_MILL;
    if (2 * cornerRadius - diameter >= Math::getEpsilon())
        return TOOL_BALL_END_MILL;
    if (cornerRadius >= Math::getEpsilon())
        return TOOL_BULL_NOSE_END_MILL;
    return TOOL_FLAT_END_MILL;
}

void NCTool::simplifyUndercutType() {
    switch (type) {
        case TOOL_SLOT_MILL:
            type = cornerRadius > 0 ? TOOL_BULL_NOSE_END_MILL : TOOL_FLAT_END_MILL;
            break;
        case TOOL_DOVETAIL_MILL:
            type = cornerRadius > 0 ? TOOL_BULL_NOSE_END_MILL : TOOL_FLAT_END_MILL;
            // The angle must go with the old kind: getMaximumRadius would take it on a flat end
            // mill as a side that widens upward.
            taperAngle = 0;
            break;
        case TOOL_LOLLIPOP_MILL:
            type = TOOL_BALL_END_MILL;
            // Relies on a normalised corner radius, which for a lollipop mill is half the
            // diameter, so the diameter then stays the same.
            diameter = 2 * cornerRadius;
            break;
        default:
            break;
    }
}

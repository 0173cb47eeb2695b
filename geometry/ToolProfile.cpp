/*
 * Walks a tool's profile in the (radius, height) plane from the tip upward, as jumps, rises, lines
 * and arcs. ProfileWalker turns the tool's dimensions into these steps, zone by zone from the
 * cutting part to the holder, and offers each one to a visitor before it moves its own point (r,
 * h). A visitor that answers false ends the walk, and that false is passed straight up. Visitors
 * keep a radius and height of their own, so they have to see the same steps as the walker.
 * Separately, OutlineBuilder reduces a custom profile to the shape it shows while spinning.
 */
#include "geometry/ToolProfile.h"

#include <algorithm>
#include <cmath>

#include "geometry/Math.h"

namespace {

// The start angle of an arc that begins at the lowest point of its circle.
const double DOWN = 3 * Math::getHalfPi();

// Stays defined when high lies below low, where std::clamp does not, as in clampValue(R - c, 0, R)
// with a negative R. The low bound is tested first and wins.
double clampValue(double v, double low, double high) { return v < low ? low : (v > high ? high : v); }

// One arc step from the current point (r0, h0).
struct ArcStep {
    Vector2D center;
    double radius;
    double start;
    // Size of the turn in radians; its sense is in direction.
    double sweep;
    double direction;  // +1 counter-clockwise, -1 clockwise

    // The centre is found by stepping back from the current point along the start angle. From (0,
    // 0) with radius 5 and start DOWN it is (0, 5), and a counter-clockwise quarter turn ends at
    // (5, 5).
    ArcStep(double r0, double h0, double radius, double sweep, double start, bool ccw)
        : center(r0 - radius * std::cos(start), h0 - radius * std::sin(start)),
          radius(radius),
          start(start),
          sweep(sweep),
          direction(ccw ? 1.0 : -1.0) {}

    Vector2D at(double angle) const { return center + Vector2D::fromPolar(radius, angle); }
    Vector2D end() const { return at(start + direction * sweep); }
    Vector2D middle() const { return at(start + direction * sweep / 2); }
    // How far along the arc (as an angle from its start) the direction `angle`
    // lies, in [0, 2pi).
    double travel(double angle) const {
        // fmod keeps the sign of its dividend, so a negative remainder needs a full turn added.
        // Counter-clockwise from DOWN to angle 0 gives -3pi/2, which becomes pi/2.
        double u = std::fmod(direction * (angle - start), Math::getTwoPi());
        if (u < 0)
            u += Math::getTwoPi();
        // Rounding can put the start direction itself just short of a full turn; folded back to 0,
        // it still counts as covered.
        if (u > Math::getTwoPi() - Math::getEpsilon())
            u = 0;
        return u;
    }
    bool covers(double angle) const { return travel(angle) <= sweep + Math::getEpsilon(); }

    // The angles at which the circle reaches height y that the arc passes.
    int crossings(double y, double out[2]) const {
        // The sine of the wanted angle. The negated test turns away NaN along with heights the
        // circle does not reach, so asin gets valid input.
        double k = (y - center.y) / radius;
        if (!(k >= -1 && k <= 1))
            return 0;
        double a = std::asin(k);
        int n = 0;
        // asin yields the solution on the right half of the circle, pi minus it the one on the
        // left.
        for (double angle : {a, Math::getPi() - a}) {
            if (covers(angle))
                out[n++] = angle;
        }
        return n;
    }

    // The largest radius of the arc's points at heights up to `limit`, its start
    // point included.
    double largestRadiusBelow(double limit, double startRadius) const {
        // Below the limit x can peak only at an end, at the widest point or where the limit cuts
        // the arc, so these candidates are enough. For the quarter arc from (0, 0) about (0, 5)
        // and limit 2, the end and widest point (5, 5) are too high, and the cut at sine -0.6
        // gives radius 4.
        double best = startRadius;
        Vector2D e = end();
        if (e.y <= limit)
            best = std::max(best, e.x);
        if (covers(0) && center.y <= limit)
            best = std::max(best, center.x + radius);
        double angles[2];
        int n = crossings(limit, angles);
        for (int i = 0; i < n; ++i)
            best = std::max(best, at(angles[i]).x);
        return best;
    }

    // The radius where the arc first reaches height `limit`.
    double radiusAt(double limit) const {
        // Of two crossings the one with the smaller travel is reached first. An arc that does not
        // meet the height answers its end radius.
        double angles[2];
        int n = crossings(limit, angles);
        if (n == 0)
            return end().x;
        double angle = angles[0];
        if (n == 2 && travel(angles[1]) < travel(angles[0]))
            angle = angles[1];
        return at(angle).x;
    }
};

}  // namespace

// ExtentVisitor

bool ExtentVisitor::jumpTo(double x) {
    // The walker announces a zone before its steps, so the first step in a zone beyond the limit
    // ends the walk and leaves the measurements at the zones before it.
    if (zone > zoneLimit)
        return false;
    radius = x;
    largestRadius = std::max(largestRadius, x);
    return true;
}

bool ExtentVisitor::riseTo(double y) {
    if (zone > zoneLimit)
        return false;
    height = y;
    return true;
}

bool ExtentVisitor::lineBy(double x, double d) {
    if (zone > zoneLimit)
        return false;
    radius = x;
    height += d;
    largestRadius = std::max(largestRadius, x);
    return true;
}

bool ExtentVisitor::arc(double rho, double sweep, double start, bool ccw) {
    if (zone > zoneLimit)
        return false;
    ArcStep step(radius, height, rho, sweep, start, ccw);
    Vector2D end = step.end();
    largestRadius = std::max({largestRadius, step.middle().x, end.x});
    // An arc past its widest point (a lollipop head) is as wide as that point.
    if (step.covers(0))
        largestRadius = std::max(largestRadius, step.center.x + rho);
    radius = end.x;
    // height is that of the current point and not a maximum, so after the walk it tells where the
    // profile ended.
    height = end.y;
    return true;
}

// MaximumRadiusVisitor

bool MaximumRadiusVisitor::jumpTo(double x) {
    // A jump made exactly at the limit still counts: with limit 20, a rise to 20 followed by a
    // jump to a wider shaft yields the wider radius.
    if (height > heightLimit)
        return false;
    radius = x;
    largestRadius = std::max(largestRadius, x);
    return true;
}

// A rise adds no radius that is not counted already, so one that passes the limit just ends the
// walk.
bool MaximumRadiusVisitor::riseTo(double y) {
    if (y > heightLimit)
        return false;
    height = y;
    return true;
}

bool MaximumRadiusVisitor::lineBy(double x, double d) {
    if (height + d > heightLimit) {
        // Interpolates the radius where the line meets the limit: from (2, 0) to (6, 4) with limit
        // 1 it is 2 + 4 * 1 / 4 = 3. The test on d avoids a division by zero; without a rise, this
        // branch means the point is already above the limit.
        double at = d > 0 ? radius + (x - radius) * (heightLimit - height) / d : radius;
        largestRadius = std::max(largestRadius, at);
        return false;
    }
    radius = x;
    height += d;
    largestRadius = std::max(largestRadius, x);
    return true;
}

bool MaximumRadiusVisitor::arc(double rho, double sweep, double start, bool ccw) {
    ArcStep step(radius, height, rho, sweep, start, ccw);
    // Taken before the end is tested, so that the part of the arc under the limit counts even if
    // the walk stops here.
    largestRadius = std::max(largestRadius, step.largestRadiusBelow(heightLimit, radius));
    Vector2D end = step.end();
    if (end.y > heightLimit)
        return false;
    radius = end.x;
    height = end.y;
    return true;
}

// RadiusAtHeightVisitor

bool RadiusAtHeightVisitor::jumpTo(double x) {
    // A jump does not settle the answer; result is set only by a rise, line or arc that reaches
    // the height, and a height above the whole profile leaves it untouched.
    radius = x;
    return true;
}

// The walk stops where it reaches the height, so that a height at the top of a
// step (the shoulder length, say) answers the radius there.
bool RadiusAtHeightVisitor::riseTo(double y) {
    if (y >= heightLimit) {
        result = radius;
        return false;
    }
    height = y;
    return true;
}

bool RadiusAtHeightVisitor::lineBy(double x, double d) {
    if (height + d >= heightLimit) {
        // From (0, 0) to (5, 5) a height of 2 gives radius 2. A level line at the height answers
        // the radius it starts from.
        result = d > 0 ? radius + (x - radius) * (heightLimit - height) / d : radius;
        return false;
    }
    radius = x;
    height += d;
    return true;
}

bool RadiusAtHeightVisitor::arc(double rho, double sweep, double start, bool ccw) {
    ArcStep step(radius, height, rho, sweep, start, ccw);
    Vector2D end = step.end();
    if (end.y >= heightLimit) {
        // An arc can swing past the axis, where x is negative; the radius answered is then 0.
        result = std::max(step.radiusAt(heightLimit), 0.0);
        return false;
    }
    radius = end.x;
    height = end.y;
    return true;
}

// ProfileWalker

bool ProfileWalker::jumpTo(double x) {
    // The visitor is asked first, so a refused step leaves r and h where they were.
    if (!visitor.jumpTo(x))
        return false;
    r = x;
    return true;
}

bool ProfileWalker::riseTo(double y) {
    // A target at or below the current height counts as done without asking the visitor. A ball of
    // radius 5 with flute length 3 has already reached height 5, and the rise to 3 must not pull
    // the profile down again.
    if (h >= y)
        return true;
    if (!visitor.riseTo(y))
        return false;
    h = y;
    return true;
}

// x is an absolute radius but d a height difference. Unlike riseTo, this filters nothing: a d of 0
// makes a level step that the visitor sees.
bool ProfileWalker::lineBy(double x, double d) {
    if (!visitor.lineBy(x, d))
        return false;
    r = x;
    h += d;
    return true;
}

bool ProfileWalker::arc(double radius, double sweep, double start, bool ccw) {
    // Degenerate arcs, negative radii included, count as done and are not shown to the visitor.
    // Callers can therefore pass a corner radius of 0 without a test of their own.
    if (radius < Math::getEpsilon() || sweep < Math::getEpsilon())
        return true;
    if (!visitor.arc(radius, sweep, start, ccw))
        return false;
    // Worked out again from r and h, since the visitor does not hand back its end point.
    Vector2D end = ArcStep(r, h, radius, sweep, start, ccw).end();
    r = end.x;
    h = end.y;
    return true;
}

// partLimit names the last zone to walk. A custom profile covers cutting part, shoulder and shaft
// in one chain, whereas built-in shapes take them one by one; the holder sections follow either.
// Each zone is set before its steps, because visitors test it when a step arrives.
bool ProfileWalker::walk(int flags, int partLimit) {
    double holderFace = tool.getHolderFaceHeight();
    // A tool of the custom type walks its stored profile without being asked, other types only
    // with PROFILE_CUSTOM. Without a stored profile both use the built-in shapes.
    bool custom = tool.hasCustomProfile() &&
                  ((flags & NCTool::PROFILE_CUSTOM) != 0 || tool.type == TOOL_CUSTOM_PROFILE);
    visitor.setZone(ZONE_CUTTING);
    if (custom) {
        if (!walkCustomProfile(flags, partLimit, holderFace))
            return false;
    } else {
        if (!walkCuttingPart())
            return false;
        if (partLimit >= ZONE_SHOULDER) {
            visitor.setZone(ZONE_SHOULDER);
            if (!walkShoulder())
                return false;
        }
        if (partLimit >= ZONE_SHAFT) {
            visitor.setZone(ZONE_SHAFT);
            if (!walkShaft(holderFace))
                return false;
        }
    }
    if (partLimit >= ZONE_HOLDER) {
        visitor.setZone(ZONE_HOLDER);
        // The holder starts at whatever height the walk has reached. With limited false the top of
        // 0 is not used.
        if (!walkSections(tool.holderSections, h, 0, false))
            return false;
    }
    // Closes the profile at its top by going back to the axis, unless the caller wants the chain
    // left open.
    if ((flags & NCTool::PROFILE_OPEN) == 0)
        return jumpTo(0);
    return true;
}

// In the && chains the order of the operands is the order along the profile, and the first refused
// step skips the rest.
bool ProfileWalker::walkCuttingPart() {
    const NCTool& t = tool;
    double R = t.diameter / 2;
    double tip = t.tipDiameter / 2;
    double c = t.cornerRadius;

    switch (t.type) {
        case TOOL_DRILL:
        case TOOL_SPOT_DRILL:
        case TOOL_CENTER_DRILL:
            return walkDrillPoint();
        case TOOL_BLOCK_DRILL:
        case TOOL_COUNTER_BORE:
        case TOOL_FLAT_END_MILL:
            return walkFlatEnd();
        case TOOL_BALL_END_MILL:
            return arc(R, Math::getHalfPi(), DOWN, true) && riseTo(t.fluteLength);
        case TOOL_BULL_NOSE_END_MILL: {
            // Radius of the flat bottom: diameter 12 with corner 2 jumps to 4 and the arc ends at
            // (6, 2). When the corner fills the radius the flat vanishes and a ball remains.
            double b = clampValue(R - c, 0, R);
            if (b >= Math::getEpsilon() && !jumpTo(b))
                return false;
            return arc(c, Math::getHalfPi(), DOWN, true) && riseTo(t.fluteLength);
        }
        case TOOL_CHAMFER_MILL:
        case TOOL_FACE_MILL:
        case TOOL_COUNTER_SINK:
            return walkChamferedEnd();
        case TOOL_SLOT_MILL:
            return walkSlotMill();
        case TOOL_RADIUS_MILL:
            // A concave quarter: clockwise from angle pi, about a centre outside the tool. R = 3
            // and c = 2 start at (3, 0) and end at (5, 2) about (5, 0).
            return jumpTo(R) && arc(c, Math::getHalfPi(), Math::getPi(), false) && riseTo(t.fluteLength);
        case TOOL_DOVETAIL_MILL:
        case TOOL_BORING_BAR:
            return walkUndercut();
        case TOOL_TAPERED_MILL:
            return walkTaperedMill();
        case TOOL_LOLLIPOP_MILL: {
            double s = t.shaftDiameter;
            double sweep = Math::getHalfPi();
            // The ball runs past its widest point until it has narrowed to the shaft. Diameter 10,
            // shaft 6 and corner radius 5 give pi - asin(0.6), about 143 degrees, ending at (3,
            // 9), which is the shaft's radius.
            if (t.diameter >= s)
                sweep = R >= Math::getEpsilon() ? Math::getPi() - std::asin(clampValue(s / t.diameter, -1, 1))
                                                : 0;
            return arc(c, sweep, DOWN, true) && riseTo(t.fluteLength);
        }
        case TOOL_TAP_RIGHT_HAND:
        case TOOL_TAP_LEFT_HAND:
            return walkTapEnd();
        case TOOL_REAMER:
            return jumpTo(tip) && lineBy(R, R - tip) && riseTo(t.fluteLength);
        case TOOL_CUSTOM_PROFILE:
            // A custom tool without its profile is a plain cylinder.
            return jumpTo(R) && riseTo(t.fluteLength);
        default:
            // Unspecified and unnamed kinds have no cutting part of their own.
            return true;
    }
}

double ProfileWalker::getProfileCorner() const {
    double c = tool.cornerRadius;
    return c < 0 ? 0 : std::min(c, tool.getProfileRadius());
}

bool ProfileWalker::walkDrillPoint() {
    const NCTool& t = tool;
    double R = t.diameter / 2;
    double tip = t.tipDiameter / 2;
    // The taper angle is the full point angle in degrees, half the same lean in radians. A
    // 118-degree point on diameter 10 is 5 / tan(59 degrees), about 3, high; an angle of 0 gives a
    // flat end instead of a division by zero.
    double half = clampValue(t.taperAngle * Math::DEGREES_TO_RADIANS, 0, Math::getPi()) / 2;
    // A pilot with its own point comes first, then a cone out to the full radius. From tip radius
    // 1 to R = 3, a 60-degree countersink rises 2 / tan(30 degrees), about 3.46.
    if (t.type == TOOL_CENTER_DRILL && t.pilotLength > 0) {
        if (!lineBy(tip, half < Math::getEpsilon() ? 0 : tip / std::tan(half)) || !riseTo(t.pilotLength))
            return false;
        double sink = clampValue(t.countersinkAngle * Math::DEGREES_TO_RADIANS, 0, Math::getPi()) / 2;
        return lineBy(R, sink < Math::getEpsilon() ? 0 : (R - tip) / std::tan(sink));
    }
    return lineBy(R, half < Math::getEpsilon() ? 0 : R / std::tan(half)) && riseTo(t.fluteLength);
}

bool ProfileWalker::walkFlatEnd() {
    const NCTool& t = tool;
    double R = t.diameter / 2;
    double tip = t.tipDiameter / 2;
    // The angle only decides whether there is a chamfer; its slope follows from rising as far as
    // it widens. Diameter 10 with tip diameter 8 runs from (4, 0) to (5, 1).
    if (std::fabs(t.taperAngle) >= Math::getEpsilon()) {
        if (!jumpTo(tip) || !lineBy(R, R - tip))
            return false;
    } else if (!jumpTo(R)) {
        return false;
    }
    return riseTo(t.fluteLength);
}

bool ProfileWalker::walkChamferedEnd() {
    const NCTool& t = tool;
    double R = t.diameter / 2;
    double d = t.type == TOOL_FACE_MILL ? R : t.tipDiameter / 2;
    // The counter sink's angle is an included angle: its side leans by half of it.
    double side = t.type == TOOL_COUNTER_SINK ? t.taperAngle / 2 : t.taperAngle;
    // The arc turns by alpha so that it leaves in the direction of the side; a side of 45 degrees
    // needs a 45-degree arc.
    double alpha = clampValue((90 - side) * Math::DEGREES_TO_RADIANS, 0, Math::getHalfPi());
    double beta = side * Math::DEGREES_TO_RADIANS;
    double cr = getProfileCorner();
    // Where the flat must end for the corner arc to touch both the flat and the side through (d,
    // 0). With d = 5, cr = 1 and a 45-degree side, m is about 4.59 and the arc ends near (5.29,
    // 0.29), a point on that side.
    double m = std::max(d + (cr - cr * std::cos(alpha)) * std::tan(beta) - cr * std::sin(alpha), 0.0);
    if (m >= Math::getEpsilon() && !jumpTo(m))
        return false;
    if (cr >= Math::getEpsilon() && !arc(cr, alpha, DOWN, true))
        return false;
    // r is read after the arc has moved it, so only the remaining width is climbed. A vertical
    // side is skipped, since its tangent would be unbounded.
    if (Math::getHalfPi() - alpha >= Math::getEpsilon() && !lineBy(R, std::tan(alpha) * std::max(R - r, 0.0)))
        return false;
    return riseTo(t.fluteLength);
}

bool ProfileWalker::walkSlotMill() {
    const NCTool& t = tool;
    double R = t.diameter / 2;
    double tip = t.tipDiameter / 2;
    double c = t.cornerRadius;
    if (t.tipDiameter >= Math::getEpsilon()) {
        double q = tip < 0 ? 0 : std::min(tip, R);
        if (!jumpTo(q) || !lineBy(R, R - tip))
            return false;
        // Both chamfers take R - tip of the height and the straight edge gets the rest. Diameter
        // 20, tip 16 and flute length 6 give (8, 0), (10, 2), (10, 4), (8, 6).
        double rest = t.fluteLength - 2 * (R - tip);
        if (rest >= Math::getEpsilon() && !riseBy(rest))
            return false;
        if (!lineBy(q, R - tip))
            return false;
    } else {
        double b = clampValue(R - c, 0, R);
        if (b >= Math::getEpsilon() && !jumpTo(b))
            return false;
        if (!arc(c, Math::getHalfPi(), DOWN, true))
            return false;
        double rest = t.fluteLength - 2 * c;
        if (rest >= Math::getEpsilon() && !riseBy(rest))
            return false;
        // Starting at angle 0 the second quarter turns back inward and mirrors the first, ending
        // at the radius where the first began.
        if (!arc(c, Math::getHalfPi(), 0, true))
            return false;
    }
    // Sets the radius at which walkShoulder then rises above the disc.
    return jumpTo(std::max(t.shaftDiameter / 2, 0.0));
}

bool ProfileWalker::walkUndercut() {
    const NCTool& t = tool;
    double c = t.cornerRadius;
    double theta = t.taperAngle;
    // Without a corner there is no corner offset (and no 0/0 at a 90-degree side).
    double offset = c >= Math::getEpsilon() ? c / std::tan((90 - theta) * Math::getPi() / 360) : 0;
    if (!jumpTo(t.diameter / 2 - offset) ||
        !arc(c, theta * Math::DEGREES_TO_RADIANS + Math::getHalfPi(), DOWN, true))
        return false;
    double slope = std::tan(theta * Math::DEGREES_TO_RADIANS);
    // The height at which the inward-leaning side would meet the axis. Capping the rise there
    // keeps the radius from going negative; a side that does not lean inward has no such cap.
    double room = slope > 0 ? r / slope : Math::getInfinity();
    double o = clampValue(t.fluteLength - h, 0, room);
    return lineBy(std::max(r - o * slope, 0.0), o);
}

bool ProfileWalker::walkTaperedMill() {
    const NCTool& t = tool;
    double theta = t.taperAngle;
    double alpha = clampValue((90 - theta) * Math::DEGREES_TO_RADIANS, 0, Math::getHalfPi());
    double slope = std::tan(theta * Math::DEGREES_TO_RADIANS);
    double cr = getProfileCorner();
    // The corner is placed as in walkChamferedEnd, with the sharp tip at half the diameter. Here
    // theta is the lean of one side, not an included angle.
    double m = std::max(t.diameter / 2 + (cr - cr * std::cos(alpha)) * slope - cr * std::sin(alpha), 0.0);
    if (m >= Math::getEpsilon() && !jumpTo(m))
        return false;
    if (!arc(cr, alpha, DOWN, true))
        return false;
    // Measured from the end of the corner arc. Diameter 6 without a corner, 5 degrees and flute
    // length 20 widen from 3 to about 4.75.
    double w = t.fluteLength - h;
    if (w >= Math::getEpsilon() && !lineBy(r + w * slope, w))
        return false;
    return true;
}

bool ProfileWalker::walkTapEnd() {
    const NCTool& t = tool;
    double R = t.diameter / 2;
    double c = t.cornerRadius;
    double theta = t.taperAngle;
    // theta is an included angle. Outside 0..180 there is no cone: alpha is 0 and the end is a
    // level line out to R.
    double alpha = theta <= 0 || theta >= 180
                       ? 0
                       : clampValue((90 - theta / 2) * Math::DEGREES_TO_RADIANS, 0, Math::getHalfPi());
    if (c > 0 && alpha > 0 && !arc(c, alpha, DOWN, true))
        return false;
    // The arc has already covered c * sin(alpha) of the radius, so the cone climbs only the rest.
    // R = 5, no corner and 90 degrees give a height of 5.
    if (Math::getHalfPi() - alpha >= Math::getEpsilon() &&
        !lineBy(R, std::tan(alpha) * std::max(R - c * std::sin(alpha), 0.0)))
        return false;
    return riseTo(t.fluteLength);
}

bool ProfileWalker::walkShoulder() {
    const NCTool& t = tool;
    // For the types named below, the shoulder is measured from the height reached; the other types
    // compare it with the flute length instead.
    double rest = t.shoulderLength - h;
    switch (t.type) {
        case TOOL_SLOT_MILL:
        case TOOL_DOVETAIL_MILL:
        case TOOL_BORING_BAR:
            return rest < Math::getEpsilon() || riseTo(t.shoulderLength);
        case TOOL_TAPERED_MILL:
            // Carries the taper on to the shoulder instead of going straight up.
            return rest < Math::getEpsilon() ||
                   lineBy(r + rest * std::tan(t.taperAngle * Math::DEGREES_TO_RADIANS), rest);
        default:
            break;
    }
    if (t.shoulderLength - t.fluteLength < Math::getEpsilon())
        return true;
    bool neck =
        t.type == TOOL_FLAT_END_MILL || t.type == TOOL_BALL_END_MILL || t.type == TOOL_BULL_NOSE_END_MILL;
    double neckRadius = t.getShoulderDiameter() / 2;
    if (neck && std::fabs(neckRadius - r) >= Math::getEpsilon()) {
        // The neck has its own radius only up to the shoulder; the jump back restores the cutting
        // radius for what follows.
        double previous = r;
        return jumpTo(neckRadius) && riseTo(t.shoulderLength) && jumpTo(previous);
    }
    return riseTo(t.shoulderLength);
}

bool ProfileWalker::walkShaft(double holderFace) {
    double bottom = std::max(tool.shoulderLength, h);
    double length = std::max(holderFace - bottom, 0.0);
    if (tool.shaftSections.empty()) {
        double shaft = tool.getShaftDiameter();
        // Even with no length left, a shaft with a diameter still makes its jump, so its radius
        // counts at that height.
        if (length >= Math::getEpsilon() || shaft >= Math::getEpsilon())
            return jumpTo(shaft / 2) && riseBy(length);
        return true;
    }
    if (length < Math::getEpsilon())
        return true;
    return walkSections(tool.shaftSections, bottom, holderFace, true);
}

// Each section is a cone that ends at its own diameter. With limited set, the sections are cut at
// top, or extended to it at the last radius if they fall short.
bool ProfileWalker::walkSections(const std::vector<ToolGeometry::Section>& sections, double bottom,
                                 double top, bool limited) {
    if (sections.empty())
        return true;
    double previous = sections[0].diameter / 2;
    // A first section without length only states a starting radius, so it becomes a jump.
    if (sections[0].length < Math::getEpsilon() && !jumpTo(previous))
        return false;
    for (const ToolGeometry::Section& s : sections) {
        double q = s.diameter / 2;
        double u = s.length;
        if (limited && u > 0 && bottom + u > top)
            return lineBy(previous + (q - previous) * (top - bottom) / u, top - bottom);
        // A section of no length with the same radius would add an empty step; with another radius
        // it makes a level step.
        if (!(u == 0 && q == previous)) {
            if (!lineBy(q, u))
                return false;
            bottom += u;
        }
        previous = q;
    }
    if (limited && top - bottom > 0)
        return riseBy(top - bottom);
    return true;
}

bool ProfileWalker::walkCustomProfile(int flags, int partLimit, double holderFace) {
    const ProfileElementList list = (flags & NCTool::PROFILE_ENVELOPE) != 0
                                        ? NCTool::getProfileOutline(tool.customProfile)
                                        : tool.customProfile;
    if (list.empty())
        return true;
    const bool split = (flags & NCTool::PROFILE_SPLIT_AT_ZONES) != 0;
    // With a holder, heights are capped at its face, so that the chain does not run into the
    // sections walked after it.
    bool capped = !tool.holderSections.empty();
    size_t i = 0;
    // A first point on the origin is only the chain's start and adds no step.
    if (list[0].getPoint().squaredLength() < Math::getSquaredEpsilon())
        i = 1;
    Vector2D previous;
    int zone = ZONE_CUTTING;
    for (; i < list.size(); ++i) {
        const ProfileElement& e = list[i];
        double y = capped ? std::min(e.y, holderFace) : e.y;
        if (!e.isArc && split) {
            // The line is cut where it crosses a zone's end, each piece in its zone.
            const double xp = previous.x;
            const double yp = previous.y;
            double from = yp;
            bool stop = false;
            // Walks the line up to height b and moves from there, so the next piece starts at the
            // cut. A line from (4, 8) to (6, 12) cut at 10 gives radius 5 and a rise of 2. Nearly
            // level lines make no piece of their own.
            auto cutAt = [&](double b) {
                const double radius = xp + (e.x - xp) * (b - yp) / (y - yp);
                if (y - yp >= Math::getEpsilon() && !lineBy(radius, std::max(b - from, 0.0)))
                    return false;
                from = b;
                return true;
            };
            // These tests follow one another without else because a single line can cross several
            // zones. When partLimit is reached, the piece up to the cut is walked and the rest
            // dropped.
            if (zone == ZONE_CUTTING && y > tool.fluteLength) {
                if (!cutAt(tool.fluteLength))
                    return false;
                stop = partLimit <= ZONE_CUTTING;
                zone = ZONE_SHOULDER;
                if (!stop)
                    visitor.setZone(zone);
            }
            if (!stop && zone == ZONE_SHOULDER && y > tool.shoulderLength) {
                // A shoulder that ends no higher than the flutes has no piece; the zone moves on
                // to the shaft without a cut.
                if (tool.shoulderLength - Math::getEpsilon() > tool.fluteLength) {
                    if (!cutAt(tool.shoulderLength))
                        return false;
                    stop = partLimit <= ZONE_SHOULDER;
                }
                zone = ZONE_SHAFT;
                if (!stop)
                    visitor.setZone(zone);
            }
            // Reached only without holder sections, since the cap otherwise keeps y from passing
            // the face.
            if (!stop && zone == ZONE_SHAFT && y > holderFace) {
                if (holderFace + Math::getEpsilon() > tool.shoulderLength) {
                    if (!cutAt(holderFace))
                        return false;
                    stop = partLimit <= ZONE_SHAFT;
                }
                zone = ZONE_HOLDER;
            }
            if (stop)
                break;
            if (!lineBy(e.x, std::max(y - from, 0.0)))
                return false;
        } else if (!e.isArc) {
            // A point lower than the one before is walked as a level step.
            if (!lineBy(e.x, std::max(y - previous.y, 0.0)))
                return false;
        } else {
            Vector2D center = e.getCenter();
            Vector2D from = previous - center;
            Vector2D to = Vector2D(e.x, y) - center;
            // Arcs are walked the short way, in the direction that reaches their end.
            bool ccw = e.ccw;
            double sweep = getDirectedAngle(from, to, ccw);
            if (sweep > Math::getPi()) {
                sweep = Math::getTwoPi() - sweep;
                ccw = !ccw;
            }
            if (!arc(from.length(), sweep, from.angle(), ccw))
                return false;
            // Arcs are not cut: the whole arc belongs to the zone in force when it began, and the
            // zone moves on only afterwards, by several steps if needed.
            if (zone == ZONE_CUTTING && y > tool.fluteLength)
                zone = ZONE_SHOULDER;
            if (zone == ZONE_SHOULDER && y > tool.shoulderLength)
                zone = ZONE_SHAFT;
            if (zone == ZONE_SHAFT && y > holderFace)
                zone = ZONE_HOLDER;
            visitor.setZone(zone);
            if (zone > partLimit)
                break;
        }
        previous = e.getPoint();
    }
    return true;
}

// The measurements of NCTool built on the walk.

void NCTool::measureProfile(ExtentVisitor& visitor, int flags, int partLimit) const {
    // The walk's answer is dropped, as an early stop by the visitor is a normal end of a
    // measurement.
    ProfileWalker(*this, visitor).walk(flags, partLimit);
}

Vector3D NCTool::getExtents(int zone) const {
    if (isProfileDefinedTool(type) && hasCustomProfile()) {
        // The stored chain is measured directly, whatever the zone. Absolute values are needed
        // because its points may lie on the negative side of the axis.
        BoundingBox2D box = getProfileBoundingBox(customProfile);
        double radius = std::max(std::fabs(box.minimum.x), std::fabs(box.maximum.x));
        return Vector3D(2 * radius, 2 * radius, box.maximum.y);
    }
    ExtentVisitor visitor(zone);
    measureProfile(visitor, 0, ZONE_HOLDER);
    return Vector3D(2 * visitor.largestRadius, 2 * visitor.largestRadius, visitor.height);
}

double NCTool::getMaximumRadiusBelowShoulder() const {
    MaximumRadiusVisitor visitor(shoulderLength);
    // The walk ends at the shoulder twice over, by height in the visitor and by zone in the
    // walker, so a shaft beginning there does not count.
    ProfileWalker(*this, visitor).walk(0, ZONE_SHOULDER);
    return visitor.largestRadius;
}

double NCTool::getEffectiveDiameter() const {
    return type == TOOL_CUSTOM_PROFILE ? diameter : 2 * getMaximumRadiusBelowShoulder();
}

double NCTool::getMaximumRadiusBelow(double height) const {
    MaximumRadiusVisitor visitor(height);
    ProfileWalker(*this, visitor).walk(0, ZONE_HOLDER);
    return visitor.largestRadius;
}

double NCTool::getRadiusAtHeight(double height) const {
    // At the tip a flat end mill answers its full radius whatever its chamfer, while shapes that
    // touch the axis in a point answer 0. Others go on to the walk; a bull nose of diameter 12
    // with corner 2 yields its flat's radius, 4.
    if (height <= Math::getEpsilon()) {
        if (type == TOOL_FLAT_END_MILL)
            return diameter / 2;
        if (type == TOOL_BALL_END_MILL || type == TOOL_LOLLIPOP_MILL ||
            cornerRadius >= getProfileRadius() - Math::getEpsilon())
            return 0;
    }
    RadiusAtHeightVisitor visitor(height);
    ProfileWalker(*this, visitor).walk(0, ZONE_HOLDER);
    return visitor.result;
}

double NCTool::getRadiusAtShoulder() const {
    RadiusAtHeightVisitor visitor(shoulderLength);
    ProfileWalker(*this, visitor).walk(0, ZONE_SHOULDER);
    return visitor.result;
}

BoundingBox3D NCTool::getBoundingBox(int zone) const {
    Vector3D e = getExtents(zone);
    double r = e.x / 2;
    // Taking the minimum and maximum with 0 keeps the tip's height inside the box and its corners
    // in order, even for a negative extent.
    return BoundingBox3D(Vector3D(-r, -r, std::min(0.0, e.z)), Vector3D(r, r, std::max(0.0, e.z)));
}

BoundingCylinder NCTool::getBoundingCylinder(int zone) const {
    Vector3D e = getExtents(zone);
    return BoundingCylinder(e.x / 2, e.z);
}

// The outline of a profile as the rotating tool shows it.

namespace {

// Copies the chain while it runs outward. Where it turns inward, the outline keeps its radius and
// later rises straight to the point where the chain comes out past it, so grooves disappear. The
// profile is held by reference and must outlive the builder.
class OutlineBuilder {
public:
    explicit OutlineBuilder(const ProfileElementList& profile) : profile(profile) {}

    ProfileElementList build() {
        if (profile.empty())
            return out;
        out.push_back(profile[0]);
        for (size_t i = 1; i < profile.size(); ++i) {
            const ProfileElement& e = profile[i];
            Vector2D previous = profile[i - 1].getPoint();
            if (!e.isArc)
                addLine(previous, e);
            else if (following)
                followArc(previous, e);
            else
                enterArc(previous, e);
        }
        // If the chain ends inside the outline, the top is still missing; while following, the
        // last point has already been added.
        if (!following)
            riseTo(profile.back().y);
        return out;
    }

private:
    const ProfileElementList& profile;
    ProfileElementList out;
    // True while the outline's last point is also the chain's current point.
    bool following = false;

    Vector2D last() const { return out.back().getPoint(); }

    void riseTo(double y) {
        if (y > out.back().y)
            out.emplace_back(out.back().x, y);
    }

    void appendArc(const Vector2D& end, const ProfileElement& e) {
        ProfileElement arc(end.x, end.y, e.centerX, e.centerY);
        // The constructor makes arcs counter-clockwise, so the direction has to be copied.
        arc.ccw = e.ccw;
        out.push_back(arc);
    }

    void addLine(const Vector2D& previous, const ProfileElement& e) {
        if (following) {
            if (e.x >= previous.x)
                out.emplace_back(e.x, e.y);
            else
                following = false;
            return;
        }
        Vector2D o = last();
        if (!(e.x > o.x))
            return;
        // Where the line crosses the outline's radius.
        double t = e.x == previous.x ? 0 : clampValue((o.x - previous.x) / (e.x - previous.x), 0, 1);
        // Chain (5, 0), (5, 10), (3, 10), (3, 20), (8, 20): nothing is added until the last line,
        // where t = 0.4 and the rise goes to 20. The outline is (5, 0), (5, 20), (8, 20), without
        // the groove.
        riseTo(previous.y + t * (e.y - previous.y));
        out.emplace_back(e.x, e.y);
        following = true;
    }

    // An arc from `start` (on its circle) while the outline follows the chain.
    void followArc(const Vector2D& start, const ProfileElement& e) {
        Vector2D center = e.getCenter();
        Vector2D end = e.getPoint();
        Vector2D from = start - center;
        double radius = from.length();
        double sweep = getDirectedAngle(from, end - center, e.ccw);
        // An arc that passes its widest point is kept only up to there. From (0, 0) about (0, 5)
        // to (3, 9), the outline takes the quarter to (5, 5) and stops following.
        double widest = getDirectedAngle(from, Vector2D(1, 0), e.ccw);
        if (widest <= sweep + Math::getEpsilon() && start != end) {
            // The arc turns inward after its widest point.
            if (widest > Math::getEpsilon())
                appendArc(center + Vector2D(radius, 0), e);
            following = false;
            return;
        }
        // An arc of more than half a turn that misses the widest point first runs inward. It
        // matters again only from the point opposite its start at the same radius, if it gets that
        // far.
        if (sweep > Math::getPi()) {
            Vector2D o = last();
            Vector2D mirror(o.x, 2 * center.y - o.y);
            if (!isDirectionOnArc(start, end, center, e.ccw, mirror)) {
                following = false;
                return;
            }
            riseTo(mirror.y);
        }
        appendArc(end, e);
    }

    // An arc while the outline does not follow: it joins where the arc comes back
    // out to the outline's radius.
    void enterArc(const Vector2D& start, const ProfileElement& e) {
        Vector2D center = e.getCenter();
        Vector2D end = e.getPoint();
        Vector2D from = start - center;
        double radius = from.length();
        Vector2D o = last();
        double dx = o.x - center.x;
        // The vertical line at the outline's radius misses the circle, so there is nowhere to
        // join.
        if (!(std::fabs(dx) <= radius))
            return;
        bool longWay = getDirectedAngle(from, end - center, e.ccw) > Math::getPi();
        double dy = std::sqrt(std::max(radius * radius - dx * dx, 0.0));
        // That line cuts the circle twice; arcs over half a turn take the upper cut, others the
        // lower. For the quarter from (0, 0) about (0, 5) and outline radius 3, dy is 4 and the
        // entry is (3, 1).
        Vector2D entry(o.x, center.y + (longWay ? dy : -dy));
        if (!isDirectionOnArc(start, end, center, e.ccw, entry))
            return;
        riseTo(entry.y);
        // Set before followArc, which may clear it again when the arc turns inward.
        following = true;
        followArc(entry, e);
    }
};

}  // namespace

ProfileElementList NCTool::getProfileOutline(const ProfileElementList& profile) {
    return OutlineBuilder(profile).build();
}

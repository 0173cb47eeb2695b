/*
 * Reduces a tool record to a few radii, heights and a slope, then answers the underside's height
 * from them alone. The constructor does all checks and sorts out the tool types; heightAt goes
 * through the zones outwards without knowing the type. It relies on the fields a type leaves unset
 * staying zero.
 */
#include "standins/xqsimulation/CutterProfile.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "geometry/Math.h"

namespace xqs {

using namespace Math;

namespace {

double radians(double degrees) { return degrees / DEGREES_PER_RADIAN; }

void require(bool condition, const char* text) {
    if (!condition)
        throw std::invalid_argument(text);
}

}  // namespace

CutterProfile::CutterProfile(const ToolShape& shape) {
    double radius = shape.radius;
    require(std::isfinite(radius) && isPositiveProper(radius), "the tool's radius is not above zero");
    reach_ = radius;
    if (shape.type == kBall || shape.type == kLollipop) {
        cornerRadius_ = radius;
        coneStart_ = radius;
        return;
    }
    if (shape.type == kDrill) {
        // Flat radius and cone start stay zero, so the cone begins at the tip: 118 degrees and
        // radius 3 give a height of about 1.8 at the rim.
        double angle = shape.taper > 0 ? shape.taper : kDefaultPointAngle;
        require(angle < 180, "the drill's point angle is not below 180 degrees");
        coneSlope_ = 1.0 / std::tan(radians(angle / 2));
        return;
    }
    double corner = shape.cornerRadius;
    require(std::isfinite(corner) && corner >= 0 && corner <= radius,
            "the tool's corner radius is not between zero and its radius");
    flatRadius_ = radius - corner;
    cornerRadius_ = corner;
    coneStart_ = radius;
    if (shape.type != kTaperedMill || shape.taper == 0)
        return;
    require(std::isfinite(shape.taper) && shape.taper > 0 && shape.taper < 90,
            "the tapered mill's angle is not between 0 and 90 degrees");
    // The side touches the corner where the corner's slope equals the side's.
    double taper = radians(shape.taper);
    // Radius 3, corner 1 and 30 degrees start the side at about 2.87, at height 0.5.
    coneStart_ = flatRadius_ + corner * std::cos(taper);
    coneHeight_ = corner * (1 - std::sin(taper));
    coneSlope_ = 1.0 / std::tan(taper);
    double flute = std::isfinite(shape.fluteLength) ? shape.fluteLength : 0;
    // A flute shorter than the corner must not pull the reach inside the cone's start.
    reach_ = std::max(coneStart_, coneStart_ + (flute - coneHeight_) * std::tan(taper));
}

double CutterProfile::heightAt(double distance) const {
    if (distance <= flatRadius_)
        return 0;
    if (distance <= coneStart_) {
        double u = distance - flatRadius_;
        return cornerRadius_ - std::sqrt(std::max(0.0, cornerRadius_ * cornerRadius_ - u * u));
    }
    return coneHeight_ + (distance - coneStart_) * coneSlope_;
}

}  // namespace xqs

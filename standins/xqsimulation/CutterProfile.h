#pragma once
// The lower envelope of a tool turning about a vertical axis: how high its
// underside stands above its tip at a distance from the axis.

#include <string>

namespace xqs {

// What a section's tool record says, in millimetres and degrees.
struct ToolShape {
    int type = 0;
    double radius = 0;
    double cornerRadius = 0;
    double fluteLength = 0;
    double taper = 0;
};

class CutterProfile {
public:
    // Kernel tool types with a shape of their own; the others are end mills.
    static constexpr int kBall = 2;
    static constexpr int kLollipop = 11;
    static constexpr int kDrill = 4;
    static constexpr int kTaperedMill = 12;
    static constexpr double kDefaultPointAngle = 118.0;

    CutterProfile() = default;
    // Throws std::invalid_argument, saying which value is wrong, for a shape
    // that is not a tool (a radius not above zero, a corner radius beyond the
    // radius, an angle out of range).
    explicit CutterProfile(const ToolShape& shape);

    // The distance from the axis that the tool reaches.
    double getReach() const { return reach_; }
    // The underside's height above the tip at `distance` (0 .. reach) from the
    // axis; it grows with the distance and is convex.
    double heightAt(double distance) const;
    // True when the underside is flat up to the reach.
    bool isFlat() const { return flatRadius_ >= reach_; }
    // True when the underside is a half sphere of the reach's radius.
    bool isBall() const { return flatRadius_ == 0 && cornerRadius_ == reach_; }

private:
    // Flat disk up to flatRadius_; then a quarter torus of cornerRadius_ up to
    // coneStart_; then a straight side rising by coneSlope_ per millimetre.
    double reach_ = 0;
    double flatRadius_ = 0;
    double cornerRadius_ = 0;
    double coneStart_ = 0;
    double coneHeight_ = 0;
    double coneSlope_ = 0;
};

}  // namespace xqs

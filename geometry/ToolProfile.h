#pragma once
// The walk along a tool's profile: the half outline of the rotating tool in the
// (radius, height) plane, from the tip on the axis up the cutting part, the
// shoulder, the shaft and the holder and back to the axis. The walk is defined
// once per tool kind and reports its steps to a visitor, which turns them into
// a measurement.

#include <cstdint>

#include "geometry/NCTool.h"

// The steps of a walk. Each returns whether the walk goes on.
//  jumpTo(x): horizontal move at the current height to radius x.
//  riseTo(y): vertical move up to height y (only sent when it rises).
//  lineBy(x, d): straight line to (x, height + d).
//  arc(radius, sweep, start, ccw): the current point lies on a circle of that
//    radius at angle `start` (radians from the +radius axis toward +height); the
//    step follows the circle by `sweep` counter-clockwise or clockwise.
class ProfileVisitor {
public:
    virtual ~ProfileVisitor() = default;
    // The zone (ToolZone) of the steps that follow.
    virtual void setZone(int zone) { (void)zone; }
    virtual bool jumpTo(double x) = 0;
    virtual bool riseTo(double y) = 0;
    virtual bool lineBy(double x, double d) = 0;
    virtual bool arc(double radius, double sweep, double start, bool ccw) = 0;
};

// The largest radius and the height reached; a step in a zone above the zone
// limit stops the walk.
class ExtentVisitor : public ProfileVisitor {
public:
    int32_t zoneLimit = 0;
    int32_t zone = 0;
    double largestRadius = 0;
    double radius = 0;
    double height = 0;

    explicit ExtentVisitor(int32_t zoneLimit) : zoneLimit(zoneLimit) {}
    void setZone(int z) override { zone = z; }
    bool jumpTo(double x) override;
    bool riseTo(double y) override;
    bool lineBy(double x, double d) override;
    bool arc(double radius, double sweep, double start, bool ccw) override;
};

// The largest radius of the profile at heights up to the height limit.
class MaximumRadiusVisitor : public ProfileVisitor {
public:
    double heightLimit = 0;
    double largestRadius = 0;
    double height = 0;
    double radius = 0;

    explicit MaximumRadiusVisitor(double heightLimit) : heightLimit(heightLimit) {}
    bool jumpTo(double x) override;
    bool riseTo(double y) override;
    bool lineBy(double x, double d) override;
    bool arc(double radius, double sweep, double start, bool ccw) override;
};

// The radius of the profile where it first reaches the height limit; 0 when the
// walk ends below it.
class RadiusAtHeightVisitor : public ProfileVisitor {
public:
    double heightLimit = 0;
    double result = 0;
    double height = 0;
    double radius = 0;

    explicit RadiusAtHeightVisitor(double heightLimit) : heightLimit(heightLimit) {}
    bool jumpTo(double x) override;
    bool riseTo(double y) override;
    bool lineBy(double x, double d) override;
    bool arc(double radius, double sweep, double start, bool ccw) override;
};

// Runs the walk of one tool with one visitor.
class ProfileWalker {
public:
    ProfileWalker(const NCTool& tool, ProfileVisitor& visitor) : tool(tool), visitor(visitor) {}
    // Flags as NCTool::measureProfile; the part limit (0 to 3) is the last zone
    // walked. False when the visitor stopped the walk.
    bool walk(int flags, int partLimit);

private:
    const NCTool& tool;
    ProfileVisitor& visitor;
    double r = 0;
    double h = 0;

    bool jumpTo(double x);
    bool riseTo(double y);
    bool riseBy(double d) { return riseTo(h + d); }
    bool lineBy(double x, double d);
    bool arc(double radius, double sweep, double start, bool ccw);

    bool walkCuttingPart();
    // The cutting part of the families that need more than a line or two.
    bool walkDrillPoint();
    bool walkFlatEnd();
    bool walkChamferedEnd();
    bool walkSlotMill();
    bool walkUndercut();
    bool walkTaperedMill();
    bool walkTapEnd();
    // The corner radius as the chamfered and tapered ends use it: not below 0, at
    // most the profile radius.
    double getProfileCorner() const;
    bool walkShoulder();
    bool walkShaft(double holderFace);
    bool walkSections(const std::vector<ToolGeometry::Section>& sections, double bottom, double top,
                      bool limited);
    bool walkCustomProfile(int flags, int partLimit, double holderFace);
};

// A cylinder about the tool axis: origin, radius, height and a kind code.
struct BoundingCylinder {
    double x = 0;
    double y = 0;
    double z = 0;
    double radius = 0;
    double height = 0;
    int32_t kind = 2;

    BoundingCylinder() = default;
    BoundingCylinder(double radius, double height) : radius(radius), height(height) {}
};

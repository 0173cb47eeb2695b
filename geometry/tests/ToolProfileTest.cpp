#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/NCTool.h"
#include "geometry/ToolProfile.h"

namespace {

// Writes each step as text, with its zone.
class RecordingVisitor : public ProfileVisitor {
public:
    std::vector<std::string> steps;
    std::vector<double> values;   // first argument of each step
    std::vector<double> seconds;  // second argument (0 when none)
    int zone = 0;

    void setZone(int z) override { zone = z; }
    bool jumpTo(double x) override { return add("jump", x, 0); }
    bool riseTo(double y) override { return add("rise", y, 0); }
    bool lineBy(double x, double d) override { return add("line", x, d); }
    bool arc(double radius, double sweep, double, bool ccw) override {
        return add(ccw ? "ccw" : "cw", radius, sweep);
    }

private:
    bool add(const char* name, double a, double b) {
        steps.push_back(std::string(name) + std::to_string(zone));
        values.push_back(a);
        seconds.push_back(b);
        return true;
    }
};

NCTool ballEndMill() {
    NCTool tool;
    tool.type = TOOL_BALL_END_MILL;
    tool.diameter = 10;
    tool.cornerRadius = 5;
    tool.fluteLength = 20;
    tool.shoulderLength = 30;
    tool.bodyLength = 60;
    tool.shaftDiameter = 10;
    return tool;
}

TEST(ToolProfileTest, BallEndMillExtents) {
    NCTool tool = ballEndMill();
    Vector3D extents = tool.getExtents(ZONE_HOLDER);
    EXPECT_DOUBLE_EQ(10, extents.x);
    EXPECT_DOUBLE_EQ(10, extents.y);
    EXPECT_DOUBLE_EQ(60, extents.z);

    tool.stickout = 50;
    ExtentVisitor visitor(ZONE_HOLDER);
    tool.measureProfile(visitor, NCTool::PROFILE_OPEN, ZONE_HOLDER);
    EXPECT_DOUBLE_EQ(50, visitor.height);
    EXPECT_DOUBLE_EQ(5, visitor.largestRadius);
    extents = tool.getExtents(ZONE_HOLDER);
    EXPECT_DOUBLE_EQ(10, extents.x);
    EXPECT_DOUBLE_EQ(10, extents.y);
    EXPECT_DOUBLE_EQ(50, extents.z);

    // Up to the shoulder only.
    EXPECT_DOUBLE_EQ(30, tool.getExtents(ZONE_SHOULDER).z);
    BoundingBox3D box = tool.getBoundingBox(ZONE_HOLDER);
    EXPECT_DOUBLE_EQ(-5, box.minimum.x);
    EXPECT_DOUBLE_EQ(-5, box.minimum.y);
    EXPECT_EQ(0, box.minimum.z);
    EXPECT_DOUBLE_EQ(5, box.maximum.y);
    EXPECT_DOUBLE_EQ(50, box.maximum.z);
    BoundingCylinder cylinder = tool.getBoundingCylinder(ZONE_HOLDER);
    EXPECT_DOUBLE_EQ(5, cylinder.radius);
    EXPECT_EQ(50, cylinder.height);
    EXPECT_EQ(2, cylinder.kind);

    RecordingVisitor steps;
    ProfileWalker(tool, steps).walk(0, ZONE_HOLDER);
    EXPECT_EQ((std::vector<std::string>{"ccw0", "rise0", "rise1", "jump2", "rise2", "jump3"}), steps.steps);
}

TEST(ToolProfileTest, CuttingParts) {
    NCTool drill;
    drill.type = TOOL_DRILL;
    drill.diameter = 10;
    drill.taperAngle = 118;
    RecordingVisitor steps;
    ProfileWalker(drill, steps).walk(0, ZONE_CUTTING);
    ASSERT_EQ("line0", steps.steps[0]);
    EXPECT_NEAR(3.0043, steps.seconds[0], 1e-4);

    NCTool dovetail;
    dovetail.type = TOOL_DOVETAIL_MILL;
    dovetail.diameter = 10;
    dovetail.cornerRadius = 1;
    dovetail.taperAngle = 45;
    dovetail.fluteLength = 5;
    RecordingVisitor dove;
    ProfileWalker(dovetail, dove).walk(0, ZONE_CUTTING);
    ASSERT_EQ("jump0", dove.steps[0]);
    EXPECT_NEAR(2.5858, dove.values[0], 1e-4);
    ASSERT_EQ("ccw0", dove.steps[1]);
    EXPECT_DOUBLE_EQ(3 * M_PI / 4, dove.seconds[1]);

    // A dovetail without a corner at a 90-degree side stays finite.
    dovetail.cornerRadius = 0;
    dovetail.taperAngle = 90;
    Vector3D extents = dovetail.getExtents(ZONE_HOLDER);
    EXPECT_TRUE(std::isfinite(extents.x) && std::isfinite(extents.z));

    NCTool reamer;
    reamer.type = TOOL_REAMER;
    reamer.diameter = 10;
    reamer.tipDiameter = 8;
    reamer.fluteLength = 12;
    RecordingVisitor ream;
    ProfileWalker(reamer, ream).walk(NCTool::PROFILE_OPEN, ZONE_CUTTING);
    EXPECT_EQ((std::vector<std::string>{"jump0", "line0", "rise0"}), ream.steps);
    EXPECT_EQ(1, ream.seconds[1]);

    NCTool slot;
    slot.type = TOOL_SLOT_MILL;
    slot.diameter = 20;
    slot.cornerRadius = 1;
    slot.fluteLength = 6;
    slot.shoulderLength = 10;
    slot.shaftDiameter = 8;
    RecordingVisitor slots;
    ProfileWalker(slot, slots).walk(NCTool::PROFILE_OPEN, ZONE_SHOULDER);
    EXPECT_EQ((std::vector<std::string>{"jump0", "ccw0", "rise0", "ccw0", "jump0", "rise1"}), slots.steps);
    EXPECT_EQ(9, slots.values[0]);
    EXPECT_EQ(4, slots.values[4]);
    ExtentVisitor slotExtent(ZONE_HOLDER);
    slot.measureProfile(slotExtent, 0, ZONE_SHOULDER);
    EXPECT_DOUBLE_EQ(10, slotExtent.largestRadius);
    EXPECT_DOUBLE_EQ(10, slotExtent.height);

    // A lollipop head is as wide as its diameter, though its arc runs past the widest point.
    NCTool lollipop;
    lollipop.type = TOOL_LOLLIPOP_MILL;
    lollipop.diameter = 10;
    lollipop.cornerRadius = 5;
    lollipop.shaftDiameter = 5;
    lollipop.fluteLength = 9;
    ExtentVisitor head(ZONE_CUTTING);
    lollipop.measureProfile(head, NCTool::PROFILE_OPEN, ZONE_CUTTING);
    EXPECT_DOUBLE_EQ(5, head.largestRadius);
    EXPECT_NEAR(2.5, head.radius, 1e-12);  // back in at the shaft
    EXPECT_NEAR(5 + 5 * std::cos(M_PI / 6), head.height, 1e-12);

    // Unnamed kinds have no cutting part; a custom kind without its profile is a cylinder.
    NCTool other;
    other.type = 24;
    other.diameter = 10;
    other.fluteLength = 5;
    EXPECT_EQ(0, other.getExtents(ZONE_CUTTING).x);
    other.type = TOOL_CUSTOM_PROFILE;
    EXPECT_EQ(10, other.getExtents(ZONE_CUTTING).x);
    EXPECT_EQ(5, other.getExtents(ZONE_CUTTING).z);
}

TEST(ToolProfileTest, ShoulderAndShaft) {
    // A shoulder diameter equal to the diameter walks no shoulder step; the
    // holder face cuts the last shaft section.
    NCTool tool;
    tool.type = TOOL_FLAT_END_MILL;
    tool.diameter = 10;
    tool.fluteLength = 20;
    tool.shoulderLength = 30;
    tool.bodyLength = 60;
    tool.shoulderDiameter = 10;
    tool.stickout = 45;
    tool.shaftSections = {{0, 12}, {10, 12}, {10, 20}};
    tool.holderSections = {{0, 40}, {20, 40}};
    RecordingVisitor steps;
    ProfileWalker(tool, steps).walk(0, ZONE_HOLDER);
    EXPECT_EQ((std::vector<std::string>{"jump0", "rise0", "rise1", "jump2", "line2", "line2", "jump3",
                                        "line3", "jump3"}),
              steps.steps);
    EXPECT_EQ(6, steps.values[3]);
    EXPECT_EQ(6, steps.values[4]);  // 30 to 40 at radius 6
    EXPECT_EQ(8, steps.values[5]);  // cut at 45: halfway from 6 to 10
    EXPECT_EQ(5, steps.seconds[5]);
    Vector3D extents = tool.getExtents(ZONE_HOLDER);
    EXPECT_EQ(40, extents.x);
    EXPECT_DOUBLE_EQ(65, extents.z);

    // A wider shoulder is the largest radius below the shoulder.
    tool.shoulderDiameter = 14;
    EXPECT_EQ(7, tool.getMaximumRadiusBelowShoulder());
    tool.shoulderDiameter = 8;
    EXPECT_EQ(5, tool.getMaximumRadiusBelowShoulder());
    EXPECT_DOUBLE_EQ(6.8, tool.getMaximumRadiusBelow(42));  // on the cut section at 42
    EXPECT_EQ(20, tool.getMaximumRadiusBelow(1000));
}

TEST(ToolProfileTest, RadiusAtHeight) {
    NCTool ball = ballEndMill();
    EXPECT_EQ(0, ball.getRadiusAtHeight(0));
    EXPECT_NEAR(std::sqrt(25 - 9.0), ball.getRadiusAtHeight(2), 1e-12);
    EXPECT_DOUBLE_EQ(5, ball.getRadiusAtHeight(10));
    EXPECT_DOUBLE_EQ(5, ball.getRadiusAtShoulder());
    EXPECT_NEAR(std::sqrt(25 - 9.0), ball.getMaximumRadiusBelow(2), 1e-12);
    EXPECT_EQ(0, ball.getRadiusAtHeight(100));  // above the tool

    NCTool flat;
    flat.type = TOOL_FLAT_END_MILL;
    flat.diameter = 6;
    flat.fluteLength = 10;
    EXPECT_EQ(3, flat.getRadiusAtHeight(0));

    // A radius mill flares outward over its concave corner.
    NCTool radius;
    radius.type = TOOL_RADIUS_MILL;
    radius.diameter = 4;
    radius.cornerRadius = 2;
    radius.fluteLength = 10;
    EXPECT_NEAR(2 + 2 - std::sqrt(4 - 1.0), radius.getRadiusAtHeight(1), 1e-12);
    EXPECT_NEAR(2 + 2 - std::sqrt(4 - 1.0), radius.getMaximumRadiusBelow(1), 1e-12);
    EXPECT_EQ(4, radius.getMaximumRadiusBelow(5));

    // A chamfer mill: tip radius 1, side at 45 degrees up to radius 5.
    NCTool chamfer;
    chamfer.type = TOOL_CHAMFER_MILL;
    chamfer.diameter = 10;
    chamfer.tipDiameter = 2;
    chamfer.taperAngle = 45;
    chamfer.fluteLength = 8;
    EXPECT_NEAR(3, chamfer.getRadiusAtHeight(2), 1e-12);
    EXPECT_EQ(5, chamfer.getRadiusAtHeight(6));
}

TEST(ToolProfileTest, EffectiveDiameter) {
    // Up to the shoulder: a shoulder wider than the cutter counts.
    NCTool flat;
    flat.type = TOOL_FLAT_END_MILL;
    flat.diameter = 6;
    flat.fluteLength = 10;
    flat.shoulderLength = 20;
    EXPECT_EQ(6, flat.getEffectiveDiameter());
    flat.shoulderDiameter = 8;
    EXPECT_EQ(8, flat.getEffectiveDiameter());
    // A custom profile takes its stated diameter, whatever its profile.
    NCTool custom;
    custom.type = TOOL_CUSTOM_PROFILE;
    custom.diameter = 12;
    EXPECT_EQ(12, custom.getEffectiveDiameter());
}

TEST(ToolProfileTest, CustomProfile) {
    NCTool tool;
    tool.type = TOOL_FLAT_END_MILL;
    tool.diameter = 2;
    tool.fluteLength = 4;
    tool.shoulderLength = 4;
    tool.bodyLength = 10;
    // From the origin, a quarter arc out to radius 3, then up.
    tool.customProfile = {ProfileElement(0, 0), ProfileElement(3, 3, 0, 3), ProfileElement(3, 10)};

    RecordingVisitor steps;
    ProfileWalker(tool, steps).walk(NCTool::PROFILE_CUSTOM, ZONE_HOLDER);
    EXPECT_EQ((std::vector<std::string>{"ccw0", "line0", "jump3"}), steps.steps);
    EXPECT_EQ(3, steps.values[0]);
    EXPECT_DOUBLE_EQ(M_PI / 2, steps.seconds[0]);
    EXPECT_EQ(7, steps.seconds[1]);
    // Without the flag the kind's own shape is walked.
    EXPECT_EQ(2, tool.getExtents(ZONE_HOLDER).x);

    // The custom kind walks its profile always.
    tool.type = TOOL_CUSTOM_PROFILE;
    Vector3D extents = tool.getExtents(ZONE_HOLDER);
    EXPECT_NEAR(6, extents.x, 1e-12);
    EXPECT_NEAR(10, extents.z, 1e-12);
    EXPECT_NEAR(3, tool.getMaximumRadiusBelowShoulder(), 1e-12);

    // An arc of more than half a turn is walked the short way, ending at its point.
    NCTool longArc;
    longArc.type = TOOL_CUSTOM_PROFILE;
    ProfileElement threeQuarters(4, 2, 2, 2);
    threeQuarters.ccw = false;
    longArc.customProfile = {ProfileElement(2, 0), threeQuarters};
    RecordingVisitor arcSteps;
    ProfileWalker(longArc, arcSteps).walk(NCTool::PROFILE_OPEN, ZONE_HOLDER);
    ASSERT_EQ((std::vector<std::string>{"line0", "ccw0"}), arcSteps.steps);
    EXPECT_DOUBLE_EQ(M_PI / 2, arcSteps.seconds[1]);
    ExtentVisitor extent(ZONE_HOLDER);
    longArc.measureProfile(extent, NCTool::PROFILE_OPEN, ZONE_HOLDER);
    EXPECT_NEAR(4, extent.radius, 1e-12);
    EXPECT_NEAR(2, extent.height, 1e-12);

    // Profile-defined kinds measure their profile list.
    NCTool insert;
    insert.type = 23;
    insert.customProfile = {ProfileElement(0, 0), ProfileElement(4, 1), ProfileElement(1, 7)};
    extents = insert.getExtents(ZONE_HOLDER);
    EXPECT_EQ(8, extents.x);
    EXPECT_EQ(7, extents.z);
}

}  // namespace

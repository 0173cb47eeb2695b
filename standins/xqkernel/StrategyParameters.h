#pragma once
// The parameters a strategy computes with, read once from the operation's
// numbered parameters when a run starts. Lengths are millimetres, angles
// degrees. A number that was never written keeps the default given here.

#include <vector>

#include "geometry/Vector3D.h"

namespace xqk {

class ParameterStore;

// The angle a ramp or helix descends at when none usable was written.
inline constexpr double kDefaultRampAngle = 3;

struct StrategyParameters {
    // Tool: type 1 flat, 2 ball, 3 bull nose, 4 drill (0 unknown).
    int toolType = 0;
    double cutterRadius = 0;  // 1; 0 when not written
    double cornerRadius = 0;  // 2
    double fluteLength = 0;   // 3
    double taperAngle = 0;    // 4
    double tolerance = 0;     // 5; 0 when not written
    // 6: 0 climb, 1 conventional, 2 both ways (zig-zag), 3 and 4 one way down/up.
    int millingType = 0;
    double radialStock = 0;  // 7
    double axialStock = 0;   // 8
    // Depth limits 9 and 10 apply when 204 is set.
    bool depthLimits = false;
    double startDepth = 0;
    double endDepth = 0;
    double boundaryOffset = 0;        // 11
    double roughingMinStepover = 0;   // 13
    double roughingMaxStepover = 0;   // 14
    double finishingMinStepover = 0;  // 17
    double finishingMaxStepover = 0;  // 18
    int offsetDirection = 0;          // 21
    double maxStepdown = 0;           // 25
    double finishStepdown = 0;        // 26
    int numFinishLevels = 0;          // 27
    bool machineFromInside = false;   // 35

    // Leads (39 to 48).
    double leadInHorizontalRadius = 0;
    double leadInHorizontalSweep = 0;
    double leadInVerticalRadius = 0;
    double leadInLinearDistance = 0;
    bool leadInPerpendicular = false;
    double leadOutHorizontalRadius = 0;
    double leadOutHorizontalSweep = 0;
    double leadOutVerticalRadius = 0;
    double leadOutLinearDistance = 0;
    bool leadOutPerpendicular = false;

    // Ramps: 49 type (1 profile, 2 smooth profile, 4 helix, 8 zigzag, 16 plunge,
    // 64 predrill; 0 none), 50 minimum diameter, 51 angle, 52 stepdown, 53
    // height, 55 largest helix diameter.
    int rampType = 16;
    double rampMinDiameter = 0;
    double rampMaxAngle = 0;
    double rampMaxStepdown = 0;
    double rampHeight = 0;
    double rampHelixMaxDiameter = 0;

    // Linking: 60 retract type, heights 61 to 63 (absolute Z; `hasRetractHeight`
    // and `hasClearanceHeight` say whether they were written), 64 rapid retract,
    // 66 stay-down distance, 70 safe distance.
    int retractType = 0;
    double feedHeight = 0;
    bool hasRetractHeight = false;
    double retractHeight = 0;
    bool hasClearanceHeight = false;
    double clearanceHeight = 0;
    bool rapidRetract = false;
    double maxStaydownDistance = 0;
    double safeDistance = 0;

    double machiningAngle = 0;     // 101
    bool fitArcs = false;          // 128
    double stlTolerance = 0;       // 130
    double extensionDistance = 0;  // 131
    // 136: bits 1 XY, 2 YZ, 4 XZ, 16 XZ and YZ, 8 helical arcs become lines.
    int linearizationType = 0;
    int cuttingMode = 0;      // 137
    double restOffset = 0;    // 143
    double arcTolerance = 0;  // 170

    // Drilling: 203 bottom and 211 top with their types 212 and 214 (1
    // absolute, 2 from the opposite end, 0 relative to the position); 215 adds
    // the drill tip to the depth.
    bool hasDrillBottom = false;
    double drillBottom = 0;
    bool hasDrillTop = false;
    double drillTop = 0;
    int drillBottomType = 0;
    int drillTopType = 0;
    bool addTipToDepth = false;

    // Positions written to the point parameters 0, 1 and 6, and the fixed Z levels.
    std::vector<Vector3D> entryPoints;
    std::vector<Vector3D> predrillPoints;
    std::vector<Vector3D> centrePoints;
    std::vector<double> zLevels;

    // The angle entries ramp at: the one written when it lies between 0 and 90
    // degrees, else kDefaultRampAngle, so that a ramp or helix asked for at 0
    // still ramps instead of plunging at feed.
    double entryRampAngle() const;
    // True when the entries ramp (49 is a profile, helix or zig-zag ramp) but
    // the angle written cannot: entryRampAngle stands in for it.
    bool rampAngleReplaced() const;

    static StrategyParameters read(const ParameterStore& store);
};

}  // namespace xqk

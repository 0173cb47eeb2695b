#include "standins/xqkernel/Strategy2D.h"

#include <algorithm>
#include <cmath>

#include "standins/xqkernel/MachiningInputs.h"
#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/XQKernel.h"

namespace xqk {

namespace {

cam::Entry entryOf(int rampType) {
    switch (rampType) {
        case 1:
        case 2:
            return cam::Entry::kProfileRamp;
        case 4:
            return cam::Entry::kHelix;
        case 8:
            return cam::Entry::kZigZagRamp;
        default:
            return cam::Entry::kPlunge;
    }
}

}  // namespace

std::vector<std::vector<Vector3D>> contours2D(const StrategyJob& job) {
    return contourPoints(job, {XQ_INPUT_CONTOUR_TYPE_CURVE, XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY},
                         job.parameters.tolerance);
}

double stepover2D(const StrategyParameters& p) {
    return p.roughingMaxStepover > 0    ? p.roughingMaxStepover
           : p.finishingMaxStepover > 0 ? p.finishingMaxStepover
                                        : p.cutterRadius;
}

cam::Parameters2D parameters2D(const StrategyJob& job, const std::vector<std::vector<Vector3D>>& contours) {
    const StrategyParameters& p = job.parameters;
    cam::Parameters2D q;
    q.toolRadius = p.cutterRadius;
    q.stock = p.radialStock;
    q.tolerance = p.tolerance;
    q.stepover = stepover2D(p);
    double highest = -HUGE_VAL;
    for (const auto& contour : contours) {
        for (const Vector3D& point : contour) {
            highest = std::max(highest, point.z);
        }
    }
    if (!std::isfinite(highest)) {
        highest = 0;
    }
    q.topZ = p.depthLimits ? std::max(p.startDepth, p.endDepth) : highest;
    q.bottomZ = (p.depthLimits ? std::min(p.startDepth, p.endDepth) : highest) + p.axialStock;
    if (!p.depthLimits) {
        // The contours lie at the depth to cut; the material above them stands
        // to the top of the loaded surfaces, or, when none is loaded, as high
        // as the linking heights reach.
        double top = -HUGE_VAL;
        for (const auto& [type, surface] : job.surfaces) {
            for (size_t i = 0; surface && i < surface->size(); ++i) {
                top = std::max(top, surface->corner(i).z);
            }
        }
        if (!std::isfinite(top)) {
            top = p.hasRetractHeight ? p.retractHeight : p.hasClearanceHeight ? p.clearanceHeight : -HUGE_VAL;
        }
        q.stockTopZ = std::isfinite(top) ? top : -HUGE_VAL;
    }
    q.stepdown = p.maxStepdown;
    if (!p.depthLimits && q.stepdown > 0 && q.stockTopZ > q.topZ) {
        // The material above the contours is cut in levels at the stepdown
        // from its top, not in one plunge to the contours' depth.
        q.topZ = q.stockTopZ;
    }
    q.climb = p.millingType != 1;
    q.side = p.offsetDirection == 1 ? cam::Side::kLeft : cam::Side::kRight;
    q.entry = entryOf(p.rampType);
    q.rampAngleDegrees = p.entryRampAngle();
    q.helixMaxDiameter = p.rampHelixMaxDiameter;
    q.heights = heightsOf(p);
    return q;
}

}  // namespace xqk

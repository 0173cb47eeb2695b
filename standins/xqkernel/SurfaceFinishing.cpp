/*
 * Turns a job's parameters into what a finishing layout needs and turns the finished runs into
 * cutting passes. The checks append to the caller's list of problems, and the layout takes its box
 * and reach from the drop cutter's part.
 */
#include "standins/xqkernel/SurfaceFinishing.h"

#include <algorithm>
#include <cmath>

#include "standins/xqkernel/ParameterRanges.h"
#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/Finishing.h"
#include "standins/xqkernel/cam/MeshIndex.h"

namespace xqk {

namespace {}  // namespace

void verifySurfaceFinishing(const StrategyJob& job, std::vector<std::string>& problems) {
    requirePartSurface(job, problems);
    requirePositive(job.parameters.finishingMaxStepover, "The stepover", problems);
    checkWork(job, job.parameters.finishingMaxStepover, "the stepover", 0, nullptr, problems);
}

cam::DropLimits dropLimitsOf(const StrategyParameters& p) {
    cam::DropLimits limits;
    // Either order of the two depths works: -2 and -10 give top -2 and bottom -10 whichever is the
    // start. Without depth limits the defaults of DropLimits stay.
    if (p.depthLimits) {
        limits.top = std::max(p.startDepth, p.endDepth);
        limits.bottom = std::min(p.startDepth, p.endDepth);
    }
    return limits;
}

void setCentredLayout(cam::CentredParameters& layout, const StrategyJob& job, const cam::DropCutter& part) {
    const StrategyParameters& p = job.parameters;
    const cam::MeshIndex& mesh = part.getMesh();
    const Vector3D& lo = mesh.getMinimum();
    const Vector3D& hi = mesh.getMaximum();
    layout.centre = p.centrePoints.empty() ? Vector2D((lo.x + hi.x) / 2, (lo.y + hi.y) / 2)
                                           : Vector2D(p.centrePoints.front().x, p.centrePoints.front().y);
    layout.innerRadius = std::max(job.store.real(param::kInnerRadius, 0), 0.0);
    layout.outerRadius = job.store.real(param::kOuterRadius, -1);
    // Written as a negation so that a NaN radius also falls back to the part's size.
    if (!(layout.outerRadius > layout.innerRadius)) {
        double farthest = 0;
        for (double x : {lo.x, hi.x}) {
            for (double y : {lo.y, hi.y}) {
                farthest = std::max(farthest, std::hypot(x - layout.centre.x, y - layout.centre.y));
            }
        }
        // The reach lets the tool pass the farthest corner: a 100 by 60 box centred at its middle
        // gives 58.3, and a reach of 5 makes it 63.3. The second term counts when the inner radius
        // already lies beyond the part.
        layout.outerRadius = std::max(farthest + part.getReach(), layout.innerRadius + part.getReach());
    }
    layout.stepover = p.finishingMaxStepover;
    layout.outward = p.machineFromInside;
    layout.tolerance = p.tolerance;
    layout.limits = dropLimitsOf(p);
}

cam::Toolpath passesOf(const std::vector<std::vector<Vector3D>>& runs) {
    cam::Toolpath passes;
    for (const auto& run : runs) {
        // An empty run has no first point to move to, so it makes no pass.
        if (run.empty()) {
            continue;
        }
        cam::Pass pass{cam::kCutting, {}};
        for (const Vector3D& p : run) {
            pass.moves.push_back({cam::kLine, p, {}});
        }
        passes.push_back(std::move(pass));
    }
    return passes;
}

}  // namespace xqk

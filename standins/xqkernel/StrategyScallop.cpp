// Scallop finishing (kernel strategy 34): passes at a constant 3D stepover (18)
// over the part, each the offset of the ones before it measured on the surface
// the cutter's centre runs on, from the edge of the area inwards (outwards
// from the middle when the part is machined from the inside, 35). For a ball
// the cusp between neighbours stays at the height a flat surface would leave
// at the stepover. The centre stays inside the machining boundaries grown by
// their offset (11) and within the depth limits; a number of steps (19) above
// 0 caps the passes. Closed passes run counter-clockwise, clockwise for
// milling type 1; both ways (2) lets the linking reverse them. The shared
// linking joins them, ring by ring.

#include <algorithm>

#include "standins/xqkernel/LevelMachining.h"
#include "standins/xqkernel/LinkedStrategy.h"
#include "standins/xqkernel/MachiningInputs.h"
#include "standins/xqkernel/SurfaceFinishing.h"
#include "standins/xqkernel/XQKernel.h"
#include "standins/xqkernel/cam/Offsetting.h"
#include "standins/xqkernel/cam/Scallop.h"

namespace xqk {

namespace {

constexpr int kClockwise = 1;

class Scallop final : public LinkedStrategy {
public:
    Scallop() { joinAlongSurface_ = true; }

    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        verifySurfaceFinishing(job, problems);
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        const cam::DropCutter& part = requirePartCutter(job);
        const cam::Cutter cutter = cutterOf(p);
        cam::ScallopParameters s;
        s.stepover = p.finishingMaxStepover;
        s.tolerance = p.tolerance;
        s.centreLift = std::max(cutter.cornerRadius + cutter.radialStock, 0.0);
        if (cutter.cornerRadius >= cutter.radius) {
            s.ballRadius = std::max(cutter.radius + cutter.radialStock, 0.0);
        }
        s.limits = dropLimitsOf(p);
        std::vector<cam::Ring> boundaries =
            ringsOf(job, XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY, p.tolerance);
        if (!boundaries.empty()) {
            s.boundary = cam::Offsetting(p.tolerance).offset(boundaries, p.boundaryOffset);
            if (s.boundary.empty()) {
                throw KernelError("The machining boundaries leave nothing to machine");
            }
        }
        s.maxPasses = std::max(job.store.integer(param::kFinishingMaxSteps).value_or(0), 0);

        std::vector<cam::ScallopPass> passes;
        try {
            passes = cam::scallopPasses(part, s, [&run] { return run.stopRequested(); });
        } catch (const std::invalid_argument& e) {
            throw KernelError(e.what());
        }
        run.throwIfStopped();

        int rings = 0;
        for (const cam::ScallopPass& pass : passes) {
            rings = std::max(rings, pass.ring + 1);
        }
        std::vector<std::vector<Vector3D>> runs;
        groups_.clear();
        for (cam::ScallopPass& pass : passes) {
            if (p.millingType == kClockwise) {
                std::reverse(pass.points.begin(), pass.points.end());
            }
            groups_.push_back(p.machineFromInside ? rings - 1 - pass.ring : pass.ring);
            runs.push_back(std::move(pass.points));
        }
        run.progress(1);
        return passesOf(runs);
    }
};

const bool registered =
    registerStrategy(34, [] { return std::unique_ptr<Strategy>(std::make_unique<Scallop>()); });

}  // namespace

}  // namespace xqk

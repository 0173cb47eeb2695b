// Radial finishing (kernel strategy 30): rays from the centre (point 6) out
// to the outer radius, swept from the start angle (101) to the end angle
// (182), at most the stepover (18) apart at the outer radius; the tool is
// dropped onto the part along each ray. Rays run outward when the part is
// machined from the inside (35), else inward; both ways (6 = 2) lets the
// linking take each ray from its nearer end.

#include "platform/xqkernel/LinkedStrategy.h"
#include "platform/xqkernel/SurfaceFinishing.h"
#include "platform/xqkernel/cam/DropCutter.h"
#include "platform/xqkernel/cam/Finishing.h"

namespace xqk {

namespace {

constexpr int kAngleTo = 182;

class Radial final : public LinkedStrategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        requirePartSurface(job, problems);
        requirePositive(job.parameters.finishingMaxStepover, "The stepover", problems);
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        const cam::DropCutter* part = partCutter(job);
        if (!part) {
            throw KernelError("No readable part surface was loaded");
        }
        CentredLayout layout = centredLayoutOf(job, *part);
        cam::RadialParameters r;
        r.centre = layout.centre;
        r.innerRadius = layout.innerRadius;
        r.outerRadius = layout.outerRadius;
        r.fromDegrees = p.machiningAngle;
        r.toDegrees = job.store.real(kAngleTo, p.machiningAngle);
        r.stepover = p.finishingMaxStepover;
        r.outward = p.machineFromInside;
        r.tolerance = p.tolerance;
        r.limits = dropLimitsOf(p);
        auto runs = cam::radialCuts(*part, r, 0, [&run] { return run.stopRequested(); });
        run.throwIfStopped();
        run.progress(1);
        return passesOf(runs);
    }
};

const bool registered =
    registerStrategy(30, [] { return std::unique_ptr<Strategy>(std::make_unique<Radial>()); });

}  // namespace

}  // namespace xqk

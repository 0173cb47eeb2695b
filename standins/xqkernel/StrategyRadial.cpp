// Radial finishing (kernel strategy 30): rays from the centre (point 6) out
// to the outer radius, swept from the start angle (101) to the end angle
// (182), at most the stepover (18) apart at the outer radius; the tool is
// dropped onto the part along each ray. Rays run outward when the part is
// machined from the inside (35), else inward; both ways (6 = 2) lets the
// linking take each ray from its nearer end.

#include "standins/xqkernel/LinkedStrategy.h"
#include "standins/xqkernel/SurfaceFinishing.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/Finishing.h"

namespace xqk {

namespace {

class Radial final : public LinkedStrategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        verifySurfaceFinishing(job, problems);
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        const cam::DropCutter& part = requirePartCutter(job);
        cam::RadialParameters r;
        setCentredLayout(r, job, part);
        r.fromDegrees = p.machiningAngle;
        r.toDegrees = job.store.real(param::kAngleRangeTo, p.machiningAngle);
        auto runs = cam::radialCuts(part, r, 0, [&run] { return run.stopRequested(); });
        run.throwIfStopped();
        run.progress(1);
        return passesOf(runs);
    }
};

const bool registered =
    registerStrategy(30, [] { return std::unique_ptr<Strategy>(std::make_unique<Radial>()); });

}  // namespace

}  // namespace xqk

// Spiral finishing (kernel strategy 31): an Archimedean spiral about the
// centre (point 6) from the inner to the outer radius, its turns the stepover
// (18) apart, the tool dropped onto the part along it. It winds outward when
// the part is machined from the inside (35), else inward; counter-clockwise
// for climb milling, clockwise for conventional (6 = 1).

#include "standins/xqkernel/LinkedStrategy.h"
#include "standins/xqkernel/SurfaceFinishing.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/Finishing.h"

namespace xqk {

namespace {

constexpr int kConventional = 1;

class Spiral final : public LinkedStrategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        verifySurfaceFinishing(job, problems);
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        const cam::DropCutter& part = requirePartCutter(job);
        cam::SpiralParameters s;
        setCentredLayout(s, job, part);
        s.counterClockwise = p.millingType != kConventional;
        auto runs = cam::spiralCuts(part, s, 0, [&run] { return run.stopRequested(); });
        run.throwIfStopped();
        run.progress(1);
        return passesOf(runs);
    }

protected:
    // The pieces of the spiral keep their order and direction.
    std::vector<cam::Cut> cutsOf(const StrategyJob& job, cam::Toolpath& passes) override {
        std::vector<cam::Cut> cuts = LinkedStrategy::cutsOf(job, passes);
        for (size_t k = 0; k < cuts.size(); ++k) {
            cuts[k].group = static_cast<int>(k);
            cuts[k].reversible = false;
        }
        return cuts;
    }
};

const bool registered =
    registerStrategy(31, [] { return std::unique_ptr<Strategy>(std::make_unique<Spiral>()); });

}  // namespace

}  // namespace xqk

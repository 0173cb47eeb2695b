// 2D pocket (kernel strategy 2): the region inside the machining contours
// (even-odd, so inner contours are islands) cleared by rings offset inward by
// the tool radius and radial stock and then by the stepover until nothing is
// left, cut level by level (see Strategy2D.h).

#include "standins/xqkernel/ParameterRanges.h"
#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/Strategy2D.h"
#include "standins/xqkernel/XQKernel.h"

namespace xqk {

namespace {

class Pocket2D final : public Strategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        requireContours(job, {XQ_INPUT_CONTOUR_TYPE_CURVE, XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY},
                        problems);
        if (job.parameters.roughingMaxStepover < 0 || job.parameters.finishingMaxStepover < 0) {
            problems.push_back("The stepover must be greater than 0");
        }
        checkWork(job, stepover2D(job.parameters), "the stepover", job.parameters.maxStepdown, "the stepdown",
                  problems);
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        auto contours = contours2D(job);
        cam::Toolpath path =
            cam::pocket2D(contours, parameters2D(job, contours), [&run] { return run.stopRequested(); });
        run.throwIfStopped();
        explainEntries(job, run, &path);
        run.progress(1);
        return path;
    }
};

const bool registered =
    registerStrategy(2, [] { return std::unique_ptr<Strategy>(std::make_unique<Pocket2D>()); });

}  // namespace

}  // namespace xqk

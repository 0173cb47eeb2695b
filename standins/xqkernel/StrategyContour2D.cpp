// 2D contour (kernel strategy 1): each machining contour offset by the tool
// radius and radial stock to the side of the offset direction, closed ones
// with round corners, cut level by level (see Strategy2D.h).

#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/Strategy2D.h"
#include "standins/xqkernel/XQKernel.h"

namespace xqk {

namespace {

class Contour2D final : public Strategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        requireContours(job, {XQ_INPUT_CONTOUR_TYPE_CURVE, XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY},
                        problems);
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        auto contours = contours2D(job);
        cam::Toolpath path =
            cam::contour2D(contours, parameters2D(job, contours), [&run] { return run.stopRequested(); });
        run.throwIfStopped();
        explainEntries(job, run, &path);
        run.progress(1);
        return path;
    }
};

const bool registered =
    registerStrategy(1, [] { return std::unique_ptr<Strategy>(std::make_unique<Contour2D>()); });

}  // namespace

}  // namespace xqk

// Project (kernel strategy 32): the input curves (type 0) dropped onto the
// part. With a number of stepdowns (27) above one and a stepdown (26) the
// curves are cut first that many stepdowns over the surface, level by level
// down to it.

#include <algorithm>

#include "standins/xqkernel/LinkedStrategy.h"
#include "standins/xqkernel/MachiningInputs.h"
#include "standins/xqkernel/SurfaceFinishing.h"
#include "standins/xqkernel/XQKernel.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/Finishing.h"

namespace xqk {

namespace {

// Each level repeats every pass, so this bounds the size of the toolpath; verify reports a larger
// number and generate clamps to it.
constexpr int kMaxLevels = 10000;

class Project final : public LinkedStrategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        requirePartSurface(job, problems);
        requireContours(job, {XQ_INPUT_CONTOUR_TYPE_CURVE}, problems);
        const StrategyParameters& p = job.parameters;
        // With one level the lift is 0 and the stepdown has no effect, so it may stay unset.
        if (p.numFinishLevels > 1)
            requirePositive(p.finishStepdown, "The stepdown", problems);
        if (p.numFinishLevels > kMaxLevels)
            problems.push_back("The number of stepdowns is too large");
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        const cam::DropCutter& part = requirePartCutter(job);
        std::vector<std::vector<Vector2D>> curves;
        // Only X and Y are kept: the curve's own height is ignored and Z comes from the part.
        for (const auto& points : contourPoints(job, {XQ_INPUT_CONTOUR_TYPE_CURVE}, p.tolerance / 2)) {
            std::vector<Vector2D> curve;
            for (const Vector3D& q : points) {
                curve.emplace_back(q.x, q.y);
            }
            curves.push_back(std::move(curve));
        }
        // The part is cut against once; the levels below reuse these runs.
        auto runs = cam::projectedCuts(part, curves, p.tolerance, dropLimitsOf(p), 0,
                                       [&run] { return run.stopRequested(); });
        run.throwIfStopped();
        // Zero or a negative number still gives one level, on the surface itself.
        int levels = std::clamp(p.numFinishLevels, 1, kMaxLevels);
        cam::Toolpath passes;
        groups_.clear();
        // Highest level first: 3 levels with a stepdown of 0.5 are lifted by 1, 0.5 and 0 and get
        // groups 0, 1 and 2.
        for (int level = levels - 1; level >= 0; --level) {
            double lift = level * p.finishStepdown;
            for (const cam::Pass& pass : passesOf(runs)) {
                // The copy is lifted, not the runs, so lifts do not add up from level to level.
                passes.push_back(pass);
                for (cam::Move& m : passes.back().moves) {
                    m.end.z += lift;
                }
                // One entry for each pass, in the same order as passes; adding or skipping a pass
                // must do the same here.
                groups_.push_back(levels - 1 - level);
            }
        }
        run.progress(1);
        return passes;
    }
};

const bool registered =
    registerStrategy(32, [] { return std::unique_ptr<Strategy>(std::make_unique<Project>()); });

}  // namespace

}  // namespace xqk

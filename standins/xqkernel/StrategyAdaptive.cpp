// Adaptive clearing (kernel strategy 6) and 2D adaptive clearing (5): each
// level's region is cleared by rings grown outward from its deepest spot at
// the optimal load (34), so that after the first ring the tool cuts no wider
// than the load; the region's edge comes last. Adaptive clearing takes the
// region of the 3D pocket at levels from the stepdown (25) (with the fixed Z
// levels and, when 29 asks, the flat areas); 2D adaptive clearing takes the
// closed input curves, less the tool's radius and the radial stock, at levels
// the stepdown apart from the top depth down to the bottom depth. A 2D job
// needs neither written: without a load it cuts at the stepover of the other
// 2D strategies, without a stepdown at the bottom depth alone.

#include <algorithm>
#include <cmath>
#include <optional>

#include "standins/xqkernel/LevelMachining.h"
#include "standins/xqkernel/MachiningInputs.h"
#include "standins/xqkernel/ParameterRanges.h"
#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/Strategy2D.h"
#include "standins/xqkernel/XQKernel.h"
#include "standins/xqkernel/cam/AreaClearing.h"
#include "standins/xqkernel/cam/HeightMap.h"

namespace xqk {

namespace {

class Adaptive final : public ClearingStrategy {
public:
    explicit Adaptive(bool planar) : planar_(planar) {}

    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        if (planar_)
            requireContours(job, {XQ_INPUT_CONTOUR_TYPE_CURVE, XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY},
                            problems);
        else
            requirePartSurface(job, problems);
        requirePositive(load(job), "The optimal load", problems);
        if (!planar_)
            requirePositive(job.parameters.maxStepdown, "The stepdown", problems);
        checkWork(job, load(job), "the optimal load", planar_ ? 0 : job.parameters.maxStepdown,
                  "the stepdown", problems);
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        cam::ClearingParameters clearing = clearingParameters(job, load(job));
        explainEntries(job, run);
        return planar_ ? planar(job, run, clearing) : surface(job, run, clearing);
    }

private:
    // The optimal load; a 2D job without one takes the 2D stepover.
    double load(const StrategyJob& job) const {
        std::optional<double> optimal = job.store.real(param::kOptimalLoad);
        return optimal ? *optimal : planar_ ? stepover2D(job.parameters) : 0.0;
    }

    // Rings of every level, computed in parallel, then cut from the top down.
    cam::Toolpath cutLevels(const std::vector<double>& levels, double top, double highest,
                            const std::function<std::vector<cam::Ring>(double)>& regionAt,
                            const StrategyJob& job, StrategyRun& run, const cam::ClearingParameters& c) {
        std::vector<std::vector<cam::Ring>> regions(levels.size()), rings(levels.size());
        cam::parallelFor(
            levels.size(),
            [&](size_t k) {
                regions[k] = regionAt(levels[k]);
                rings[k] = cam::adaptiveRings(regions[k], c.stepover, c.tolerance);
            },
            [&run] { return run.stopRequested(); });
        run.throwIfStopped();
        run.progress(0.9);
        cam::PathBuilder builder(heightsOf(job.parameters), highest);
        double zFrom = top;
        levels_ = levels;
        for (size_t k = 0; k < levels.size(); ++k) {
            run.throwIfStopped();
            cam::clearRegion(builder, c, regions[k], rings[k], levels[k], std::max(zFrom, levels[k]));
            zFrom = levels[k];
        }
        run.progress(1);
        return builder.finish();
    }

    cam::Toolpath surface(const StrategyJob& job, StrategyRun& run, const cam::ClearingParameters& c) {
        LevelMachining machining(job, run, true);
        return cutLevels(
            machining.levels(), machining.getTop(), machining.getMaterialTop(),
            [&](double z) { return machining.region(z); }, job, run, c);
    }

    cam::Toolpath planar(const StrategyJob& job, StrategyRun& run, const cam::ClearingParameters& c) {
        const StrategyParameters& p = job.parameters;
        std::vector<cam::Ring> outline = ringsOf(job, XQ_INPUT_CONTOUR_TYPE_CURVE, p.tolerance);
        for (cam::Ring& ring : ringsOf(job, XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY, p.tolerance)) {
            outline.push_back(std::move(ring));
        }
        double highest = -HUGE_VAL;
        for (const InputContour& contour : job.contours) {
            for (const cam::Move& m : contour.moves) {
                highest = std::max(highest, m.end.z);
            }
        }
        if (!std::isfinite(highest)) {
            highest = 0;
        }
        double top = p.depthLimits ? std::max(p.startDepth, p.endDepth) : highest;
        double bottom = (p.depthLimits ? std::min(p.startDepth, p.endDepth) : highest) + p.axialStock;
        if (bottom > top) {
            throw KernelError("The bottom depth lies above the top depth");
        }
        std::vector<cam::Ring> region =
            cam::Offsetting(p.tolerance).offset(outline, -(p.cutterRadius + p.radialStock));
        return cutLevels(
            cam::levelsBetween(top, bottom, p.maxStepdown), top, top, [&](double) { return region; }, job,
            run, c);
    }

    bool planar_;
};

const bool registered =
    registerStrategy(6, [] { return std::unique_ptr<Strategy>(std::make_unique<Adaptive>(false)); }) &&
    registerStrategy(5, [] { return std::unique_ptr<Strategy>(std::make_unique<Adaptive>(true)); });

}  // namespace

}  // namespace xqk

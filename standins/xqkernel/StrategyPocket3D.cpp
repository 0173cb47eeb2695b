// 3D pocket (kernel strategy 3) and horizontal clearing (7). At each level
// the region where the tool's centre may go, below the level, inside the
// stock and the machining boundaries (and, with a stock mesh, where rest
// stock stands), is cleared by rings at the roughing stepover (14): the
// region's edge and its inward offsets, from the innermost ring out when 35
// is set. Each level is entered from the one above by the ramp type (49).
//
// The pocket's levels come from the stepdown (25), the finishing levels (26
// and 27), the fixed Z levels and the flat areas (29). Horizontal clearing
// cuts the part's flat areas: at each flat face's height and at the number
// of finishing levels (27) the finishing stepdown (26) apart above it, only
// where the part stands no lower than the flat face.

#include <algorithm>
#include <cmath>

#include "standins/xqkernel/LevelMachining.h"
#include "standins/xqkernel/MachiningInputs.h"
#include "standins/xqkernel/ParameterRanges.h"
#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/cam/AreaClearing.h"
#include "standins/xqkernel/cam/HeightMap.h"
#include "standins/xqkernel/cam/Regions.h"

namespace xqk {

namespace {

struct Level {
    double z;
    // Horizontal clearing: the flat face the level belongs to.
    double floor;
};

class Pocket3D final : public ClearingStrategy {
public:
    explicit Pocket3D(bool horizontal) : horizontal_(horizontal) {}

    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        requirePartSurface(job, problems);
        requirePositive(job.parameters.roughingMaxStepover, "The stepover", problems);
        if (horizontal_)
            requirePositive(job.parameters.finishStepdown, "The stepdown", problems);
        else
            requirePositive(job.parameters.maxStepdown, "The stepdown", problems);
        checkWork(job, job.parameters.roughingMaxStepover, "the stepover",
                  horizontal_ ? 0 : job.parameters.maxStepdown, "the stepdown", problems);
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        LevelMachining machining(job, run, true);
        std::vector<Level> levels = horizontal_ ? flatLevels(machining, p) : plainLevels(machining);
        if (horizontal_ && levels.empty())
            run.warning("The part has no flat areas to clear");
        cam::ClearingParameters clearing = clearingParameters(job, p.roughingMaxStepover);
        explainEntries(job, run);
        std::vector<std::vector<cam::Ring>> regions(levels.size()), rings(levels.size());
        cam::Regions ops(p.tolerance);
        cam::parallelFor(
            levels.size(),
            [&](size_t k) {
                regions[k] = machining.region(levels[k].z);
                if (horizontal_) {
                    regions[k] =
                        ops.intersection(regions[k], machining.raised(levels[k].floor - p.tolerance));
                }
                rings[k] = cam::pocketRings(regions[k], clearing.stepover, p.tolerance, clearing.fromInside);
            },
            machining.getStop());
        run.throwIfStopped();
        run.progress(0.9);
        cam::PathBuilder builder(heightsOf(job.parameters), machining.getMaterialTop());
        double zFrom = machining.getTop();
        levels_.clear();
        for (const Level& level : levels) {
            if (!horizontal_) {  // horizontal clearing cuts only about the flats
                levels_.push_back(level.z);
            }
        }
        for (size_t k = 0; k < levels.size(); ++k) {
            run.throwIfStopped();
            cam::clearRegion(builder, clearing, regions[k], rings[k], levels[k].z,
                             std::max(zFrom, levels[k].z));
            zFrom = levels[k].z;
        }
        run.progress(1);
        return builder.finish();
    }

private:
    static std::vector<Level> plainLevels(const LevelMachining& machining) {
        std::vector<Level> out;
        for (double z : machining.levels()) {
            out.push_back({z, 0});
        }
        return out;
    }

    static std::vector<Level> flatLevels(const LevelMachining& machining, const StrategyParameters& p) {
        std::vector<Level> out;
        int count = std::max(p.numFinishLevels, 1);
        for (double flat : machining.flatHeights()) {
            for (int k = count - 1; k >= 0; --k) {
                double z = flat + k * p.finishStepdown;
                if (z <= machining.getTop() + 1e-9) {
                    out.push_back({z, flat});
                }
            }
        }
        std::stable_sort(out.begin(), out.end(), [](const Level& a, const Level& b) { return a.z > b.z; });
        return out;
    }

    bool horizontal_;
};

const bool registered =
    registerStrategy(3, [] { return std::unique_ptr<Strategy>(std::make_unique<Pocket3D>(false)); }) &&
    registerStrategy(7, [] { return std::unique_ptr<Strategy>(std::make_unique<Pocket3D>(true)); });

}  // namespace

}  // namespace xqk

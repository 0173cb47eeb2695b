// Parallel roughing (kernel strategy 37): the raster of parallel finishing
// with the stepover 14, cut at Z levels the stepdown (25) apart wherever the
// cutter's surface lies below the level; each cut is entered from the level
// above by a ramp at the ramp angle (51) along the cut, or by a plunge for the
// ramp types plunge (16) and predrill (64). Given a stock surface, it clears
// the stock from its top over its box wherever it stands more than the rest
// offset (143) above a level, and its rapids stay above it.

#include "standins/xqkernel/LinkedStrategy.h"
#include "standins/xqkernel/MachiningInputs.h"
#include "standins/xqkernel/ParameterRanges.h"
#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/cam/Raster.h"

namespace xqk {

namespace {

constexpr int kRampPlunge = 16;
constexpr int kRampPredrill = 64;

class ParallelRoughing final : public Strategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        requirePartSurface(job, problems);
        requirePositive(job.parameters.roughingMaxStepover, "The stepover", problems);
        requirePositive(job.parameters.maxStepdown, "The stepdown", problems);
        checkWork(job, job.parameters.roughingMaxStepover, "the stepover", job.parameters.maxStepdown,
                  "the stepdown", problems);
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        const cam::MeshIndex mesh = partIndex(job, p.cutterRadius);
        cam::DropCutter cutter(mesh, cutterOf(p));
        cam::RasterParameters r = rasterParameters(job, p.roughingMaxStepover);
        r.stepdown = p.maxStepdown;
        bool plunge = p.rampType == kRampPlunge || p.rampType == kRampPredrill || p.rampType == 0;
        r.entry = plunge ? cam::RasterEntry::kPlunge : cam::RasterEntry::kRamp;
        r.rampAngleDegrees = p.entryRampAngle();
        if (!plunge) {
            explainEntries(job, run);
        }
        StockSurface stock(job);
        r.stock = stock.getCutter();
        cam::Toolpath path = cam::parallelRoughing(cutter, r, [&run] { return run.stopRequested(); });
        run.throwIfStopped();
        checkHolder(job, run, path, mesh);
        run.progress(1);
        return path;
    }
};

const bool registered =
    registerStrategy(37, [] { return std::unique_ptr<Strategy>(std::make_unique<ParallelRoughing>()); });

}  // namespace

}  // namespace xqk

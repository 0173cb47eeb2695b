// Parallel finishing (kernel strategy 24): raster lines at the machining angle
// (101) and stepover (18) over the part, on the drop-cutter surface of the
// cutter with its stock (7, 8), clipped to the machining boundaries grown by
// the boundary offset (11) and to the depth limits (9, 10 with 204); zig-zag
// for milling type 2, one way otherwise (reversed for 1 and 4); vertical leads
// of radius 39 and 44 or straight ones of 42 and 47; close cuts (66) joined on
// the surface.

#include "standins/xqkernel/LinkedStrategy.h"
#include "standins/xqkernel/MachiningInputs.h"
#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/SurfaceFinishing.h"
#include "standins/xqkernel/XQKernel.h"
#include "standins/xqkernel/cam/Raster.h"

namespace xqk {

namespace {

class ParallelFinishing final : public Strategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        verifySurfaceFinishing(job, problems);
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        const cam::MeshIndex mesh = partIndex(job, p.cutterRadius);
        cam::DropCutter cutter(mesh, cutterOf(p));
        cam::RasterParameters r = rasterParameters(job, p.finishingMaxStepover);
        // Given the stock left by earlier operations, its rapids stay above it.
        StockSurface stock(job);
        r.stock = stock.getCutter();
        cam::Toolpath path = cam::parallelFinishing(cutter, r, [&run] { return run.stopRequested(); });
        run.throwIfStopped();
        checkHolder(job, run, path, mesh);
        run.progress(1);
        return path;
    }
};

const bool registered =
    registerStrategy(24, [] { return std::unique_ptr<Strategy>(std::make_unique<ParallelFinishing>()); });

}  // namespace

}  // namespace xqk

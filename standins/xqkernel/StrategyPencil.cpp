// Pencil milling (kernel strategies 20 and 29): the tool along the corners of
// the part, where a ball of the cutter's radius (1, grown by the radial stock
// 7) touches it in two places, traced into chains and dropped onto the part
// with the cutter and its stock. Multiple pencil (29) adds passes offset to
// both sides of each chain at the stepover (18), as many each side as the
// number of steps (19) gives, or out to the part's edge for -1; the outermost
// are cut first. A part without a concave corner gives no pass and a warning.
// The passes are ordered and linked by the shared linking, a corner's own
// pass in whichever direction joins it to its neighbours.

#include <algorithm>
#include <cmath>

#include "standins/xqkernel/LinkedStrategy.h"
#include "standins/xqkernel/MachiningInputs.h"
#include "standins/xqkernel/ParameterRanges.h"
#include "standins/xqkernel/SurfaceFinishing.h"
#include "standins/xqkernel/cam/DoubleContact.h"

namespace xqk {

namespace {

constexpr int kMultiple = 29;
// Offsets each side when the steps ask for the whole part, at most.
constexpr int kMostSteps = 10000;
// The group of the corners' own passes, after every offset.
constexpr int kCorner = kMostSteps;

class Pencil final : public LinkedStrategy {
public:
    explicit Pencil(bool multiple) : multiple_(multiple) { joinAlongSurface_ = true; }

    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        requirePartSurface(job, problems);
        if (multiple_ && steps(job) != 0) {
            requirePositive(job.parameters.finishingMaxStepover, "The stepover", problems);
            checkWork(job, job.parameters.finishingMaxStepover, "the stepover", 0, nullptr, problems);
        }
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        const cam::DropCutter& part = requirePartCutter(job);
        cam::DoubleContactParameters corners;
        corners.radius = p.cutterRadius + std::max(p.radialStock, 0.0);
        corners.tolerance = p.tolerance;
        std::vector<std::vector<cam::DoubleContact>> chains;
        try {
            chains =
                cam::doubleContactChains(part.getMesh(), corners, [&run] { return run.stopRequested(); });
        } catch (const std::invalid_argument& e) {
            throw KernelError(e.what());
        }
        run.throwIfStopped();
        std::vector<std::vector<Vector3D>> runs;
        groups_.clear();
        const int count = multiple_ ? steps(job) : 0;
        for (const auto& chain : chains) {
            run.throwIfStopped();
            if (chain.size() < 2) {
                continue;
            }
            std::vector<Vector2D> centre;
            for (const cam::DoubleContact& c : chain) {
                centre.emplace_back(c.centre.x, c.centre.y);
            }
            // Outermost first, both sides, then the corner itself: the
            // linking keeps the groups in turn.
            std::vector<std::vector<Vector3D>> offsets;
            std::vector<int> stepOf;
            const int most = count < 0 ? kMostSteps : count;
            for (int k = 1; k <= most && multiple_; ++k) {
                run.throwIfStopped();
                bool any = false;
                for (double side : {1.0, -1.0}) {
                    std::vector<Vector3D> line = offsetRun(part, centre, side * k * p.finishingMaxStepover);
                    any = any || !line.empty();
                    if (!line.empty()) {
                        offsets.push_back(std::move(line));
                        stepOf.push_back(k);
                    }
                }
                if (!any) {
                    break;
                }
            }
            for (size_t k = 0; k < offsets.size(); ++k) {
                runs.push_back(std::move(offsets[k]));
                groups_.push_back(kMostSteps - stepOf[k]);
            }
            std::vector<Vector3D> line = offsetRun(part, centre, 0);
            if (!line.empty()) {
                runs.push_back(std::move(line));
                groups_.push_back(kCorner);
            }
        }
        if (runs.empty()) {
            run.warning("The part has no concave corner for pencil milling: no pass was made.");
        }
        run.progress(1);
        return passesOf(runs);
    }

protected:
    // The ball in a corner touches both of its sides, so no way along it is
    // climb or conventional: a corner's pass runs whichever way joins it to
    // its neighbours. Offset passes keep the milling type's direction.
    std::vector<cam::Cut> cutsOf(const StrategyJob& job, cam::Toolpath& passes) override {
        std::vector<cam::Cut> cuts = LinkedStrategy::cutsOf(job, passes);
        for (cam::Cut& cut : cuts) {
            cut.reversible = cut.reversible || cut.group == kCorner;
        }
        return cuts;
    }

private:
    static int steps(const StrategyJob& job) {
        if (auto n = job.store.integer(param::kFinishingMaxSteps)) {
            return *n;
        }
        return static_cast<int>(std::lround(job.store.real(param::kFinishingMaxSteps, 0)));
    }

    // The chain moved sideways by `distance` (left of its direction when
    // positive), the cutter dropped onto the part at each point; points off
    // the part end the run there and only the longest part is kept.
    static std::vector<Vector3D> offsetRun(const cam::DropCutter& part, const std::vector<Vector2D>& centre,
                                           double distance) {
        std::vector<Vector3D> best, current;
        auto flush = [&] {
            if (current.size() > best.size()) {
                best = current;
            }
            current.clear();
        };
        for (size_t i = 0; i < centre.size(); ++i) {
            Vector2D along = centre[std::min(i + 1, centre.size() - 1)] - centre[i == 0 ? 0 : i - 1];
            Vector2D side =
                along.length() > 0 ? Vector2D(-along.y, along.x) / along.length() : Vector2D(0, 0);
            Vector2D at = centre[i] + side * distance;
            double z = part.getTipZ(at.x, at.y);
            if (z == cam::kNoContact) {
                flush();
                continue;
            }
            current.emplace_back(at.x, at.y, z);
        }
        flush();
        return best.size() >= 2 ? best : std::vector<Vector3D>{};
    }

    bool multiple_;
};

const bool registered =
    registerStrategy(20, [] { return std::unique_ptr<Strategy>(std::make_unique<Pencil>(false)); }) &&
    registerStrategy(kMultiple, [] { return std::unique_ptr<Strategy>(std::make_unique<Pencil>(true)); });

}  // namespace

}  // namespace xqk

// Morph finishing (kernel strategy 40): passes that blend from one guide curve
// to the other, dropped onto the part when one is loaded. The guide curves
// come as curves (type 0) in pairs, each pair morphed by itself. Passes are at
// most the maximum stepover (14; the finishing stepover 18 when that is not
// set) apart along the rungs between the curves, evenly spread. The cutting
// mode (137) orders them: 0 from the first curve, 3 from the second, 1 from
// the middle outwards, 2 from both curves inwards; milling type 1 runs them the
// way the first curve runs, 0 the other way, 2 both ways (zig-zag).

#include <algorithm>
#include <cstdlib>

#include "standins/xqkernel/LinkedStrategy.h"
#include "standins/xqkernel/MachiningInputs.h"
#include "standins/xqkernel/ParameterRanges.h"
#include "standins/xqkernel/SurfaceFinishing.h"
#include "standins/xqkernel/XQKernel.h"
#include "standins/xqkernel/cam/Morph.h"

namespace xqk {

namespace {

enum Order { kFromFirst = 0, kFromMiddle = 1, kFromBoth = 2, kFromSecond = 3 };
constexpr int kAlongFirst = 1;
constexpr int kBothWays = 2;

double stepoverOf(const StrategyParameters& p) {
    return p.roughingMaxStepover > 0 ? p.roughingMaxStepover : p.finishingMaxStepover;
}

// The machining position of pass k of 0..n; of two passes as far from the
// middle, the one on the first curve's side comes first.
int positionOf(int k, int n, int order) {
    const int twice = std::abs(2 * k - n);
    const int side = 2 * k < n ? 0 : 1;
    switch (order) {
        case kFromSecond:
            return n - k;
        case kFromMiddle:
            return twice * 2 + side;
        case kFromBoth:
            return (n - twice) * 2 + side;
        default:
            return k;
    }
}

class Morph final : public LinkedStrategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        requirePositive(stepoverOf(job.parameters), "The stepover", problems);
        checkWork(job, stepoverOf(job.parameters), "the stepover", 0, nullptr, problems);
        if (job.contoursOf(XQ_INPUT_CONTOUR_TYPE_CURVE).size() < 2) {
            problems.push_back("Morph needs a pair of guide curves");
        }
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        const cam::DropCutter* part = partCutter(job);
        auto curves = contourPoints(job, {XQ_INPUT_CONTOUR_TYPE_CURVE}, p.tolerance / 2);
        if (curves.size() < 2) {
            throw KernelError("Morph needs a pair of guide curves");
        }
        cam::MorphParameters m;
        m.stepover = stepoverOf(p);
        m.tolerance = p.tolerance;
        m.limits = dropLimitsOf(p);
        const int order = job.store.integer(param::kCuttingMode).value_or(kFromFirst);

        std::vector<std::vector<Vector3D>> runs;
        groups_.clear();
        int base = 0;
        for (size_t pair = 0; pair + 1 < curves.size(); pair += 2) {
            run.throwIfStopped();
            std::vector<std::vector<std::vector<Vector3D>>> passes;
            try {
                passes = cam::morphPasses(part, curves[pair], curves[pair + 1], m,
                                          [&run] { return run.stopRequested(); });
            } catch (const std::invalid_argument& e) {
                throw KernelError(e.what());
            }
            run.throwIfStopped();
            const int n = static_cast<int>(passes.size()) - 1;
            int most = 0;
            for (int k = 0; k <= n; ++k) {
                const int position = positionOf(k, n, order);
                most = std::max(most, position);
                for (auto& piece : passes[static_cast<size_t>(k)]) {
                    bool along =
                        p.millingType == kAlongFirst || (p.millingType == kBothWays && position % 2 == 0);
                    if (!along) {
                        std::reverse(piece.begin(), piece.end());
                    }
                    runs.push_back(std::move(piece));
                    groups_.push_back(base + position);
                }
            }
            base += most + 1;
            run.progress(static_cast<double>(pair + 2) / static_cast<double>(curves.size()));
        }
        run.progress(1);
        return passesOf(runs);
    }
};

const bool registered =
    registerStrategy(40, [] { return std::unique_ptr<Strategy>(std::make_unique<Morph>()); });

}  // namespace

}  // namespace xqk

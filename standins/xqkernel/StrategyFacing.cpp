// Facing (kernel strategy 18): passes at the stepover (18) and angle (101)
// over the machining boundaries (type 1, grown by 11), else the stock
// boundaries (type 2), else the box of the stock (surface 1) or of the part,
// from the top of the stock down to the part's top plus the axial stock (8),
// within the depth limits. Levels come at most the stepdown (25) apart, with
// the finishing levels (27) a finishing stepdown (26) apart at the bottom.
// The pattern (150): 0 and 1 one way (climb, conventional), 2 zig-zag, 3 one
// path; constant engagement (4, 5) is cut as zig-zag with a warning. The tool
// runs past the region by the overlaps across (148) and along (149).

#include <algorithm>
#include <cmath>

#include "standins/xqkernel/LinkedStrategy.h"
#include "standins/xqkernel/MachiningInputs.h"
#include "standins/xqkernel/ParameterRanges.h"
#include "standins/xqkernel/XQKernel.h"
#include "standins/xqkernel/cam/Facing.h"

namespace xqk {

namespace {

constexpr int kMaxLevels = 10000;

struct Box {
    Vector3D lo{HUGE_VAL, HUGE_VAL, HUGE_VAL};
    Vector3D hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    void add(const Vector3D& p) {
        lo = Vector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    bool isEmpty() const { return lo.x > hi.x; }
};

Box boxOf(const Surface* surface) {
    Box box;
    for (size_t i = 0; surface && i < surface->size(); ++i) {
        box.add(surface->corner(i));
    }
    return box;
}

cam::Ring rectangle(const Box& b) {
    return {{b.lo.x, b.lo.y}, {b.hi.x, b.lo.y}, {b.hi.x, b.hi.y}, {b.lo.x, b.hi.y}};
}

class Facing final : public LinkedStrategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        const StrategyParameters& p = job.parameters;
        if (!p.depthLimits)
            requirePartSurface(job, problems);
        requirePositive(p.finishingMaxStepover, "The stepover", problems);
        checkWork(job, p.finishingMaxStepover, "the stepover", p.maxStepdown, "the stepdown", problems);
        if (p.cutterRadius > 0 && p.finishingMaxStepover > 2 * p.cutterRadius)
            problems.push_back("The stepover must not exceed the cutter's diameter");
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        Box part = boxOf(job.findSurface(XQ_INPUT_SURFACE_TYPE_ORIGINAL));
        Box stock = boxOf(job.findSurface(XQ_INPUT_SURFACE_TYPE_STOCK));
        cam::Offsetting offsetting(p.tolerance);

        std::vector<cam::Ring> region;
        Box outline;
        auto ringsOf = [&](int type) {
            std::vector<cam::Ring> rings;
            for (const auto& points : contourPoints(job, {type}, p.tolerance / 2)) {
                cam::Ring ring;
                for (const Vector3D& q : points) {
                    ring.emplace_back(q.x, q.y);
                    outline.add(q);
                }
                rings.push_back(std::move(ring));
            }
            return rings;
        };
        region = ringsOf(XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY);
        if (!region.empty()) {
            region = offsetting.offset(region, p.boundaryOffset);
        } else if (region = ringsOf(XQ_INPUT_CONTOUR_TYPE_STOCK_BOUNDARY); region.empty()) {
            Box b = !stock.isEmpty() ? stock : part;
            if (b.isEmpty()) {
                throw KernelError("Facing needs a region: a boundary, a stock or a part surface");
            }
            region = {rectangle(b)};
        }

        double bottom = part.isEmpty() ? -HUGE_VAL : part.hi.z + p.axialStock;
        double top = !stock.isEmpty() ? stock.hi.z : !outline.isEmpty() ? outline.hi.z : bottom;
        if (p.depthLimits) {
            top = std::min(top == -HUGE_VAL ? HUGE_VAL : top, std::max(p.startDepth, p.endDepth));
            bottom = std::max(bottom, std::min(p.startDepth, p.endDepth));
            top = std::max(top, bottom);
        }
        if (top < bottom - p.tolerance) {
            throw KernelError("The stock does not stand above the face");
        }
        std::vector<double> levels = levelsOf(p, std::max(top, bottom), bottom);

        cam::FacingParameters f;
        f.toolRadius = p.cutterRadius;
        f.stepover = p.finishingMaxStepover;
        f.angleDegrees = p.machiningAngle;
        f.tolerance = p.tolerance;
        f.overlapAcross = job.store.real(param::kOverlapAcross, 0);
        f.overlapAlong = job.store.real(param::kOverlapAlong, 0);
        int type = job.store.integer(param::kPassPattern, 2);
        f.pattern = type == 0 || type == 1 ? cam::FacingPattern::kOneWay
                    : type == 3            ? cam::FacingPattern::kOnePath
                                           : cam::FacingPattern::kZigZag;
        f.climb = type != 1 && type != 5;
        if (type == 4 || type == 5) {
            run.warning(
                "Constant-engagement facing is not supported by this kernel; the face is cut zig-zag.");
        }

        cam::Toolpath passes;
        groups_.clear();
        for (size_t k = 0; k < levels.size(); ++k) {
            run.throwIfStopped();
            for (const auto& cut : cam::facingCuts(region, f, levels[k])) {
                cam::Pass pass{cam::kCutting, {}};
                for (const Vector3D& q : cut) {
                    pass.moves.push_back({cam::kLine, q, {}});
                }
                passes.push_back(std::move(pass));
                groups_.push_back(static_cast<int>(k));
            }
            run.progress(static_cast<double>(k + 1) / static_cast<double>(levels.size()));
        }
        return passes;
    }

protected:
    // Facing passes keep the direction the pattern gives them.
    std::vector<cam::Cut> cutsOf(const StrategyJob& job, cam::Toolpath& passes) override {
        std::vector<cam::Cut> cuts = LinkedStrategy::cutsOf(job, passes);
        for (cam::Cut& c : cuts) {
            c.reversible = false;
        }
        return cuts;
    }

private:
    // From the top down: the roughing levels at most the stepdown apart, then
    // the finishing levels; the last is the bottom.
    static std::vector<double> levelsOf(const StrategyParameters& p, double top, double bottom) {
        int finishing = p.finishStepdown > 0 ? std::clamp(p.numFinishLevels, 0, kMaxLevels) : 0;
        double roughBottom = std::min(top, bottom + finishing * p.finishStepdown);
        std::vector<double> levels;
        if (roughBottom < top) {
            try {
                levels = cam::levelsBetween(top, roughBottom, p.maxStepdown);
            } catch (const std::invalid_argument& e) {
                throw KernelError(e.what());
            }
        }
        for (int k = finishing - 1; k >= 0; --k) {
            double z = bottom + k * p.finishStepdown;
            if (z < top - 1e-9 && (levels.empty() || z < levels.back() - 1e-9)) {
                levels.push_back(z);
            }
        }
        if (levels.empty()) {
            levels.push_back(bottom);
        }
        return levels;
    }
};

const bool registered =
    registerStrategy(18, [] { return std::unique_ptr<Strategy>(std::make_unique<Facing>()); });

}  // namespace

}  // namespace xqk

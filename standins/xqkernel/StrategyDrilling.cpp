// Drilling (kernel strategies 35 and 39): one predrill pass per given
// position, from a rapid approach at the clearance height to the hole's
// bottom, then a rapid back up. Holes are drilled in the order given.
//
// Heights of a hole at position P: the top is the drill top (211) when its
// type (214) is 1 (absolute), else P.z plus the drill top. The bottom is the
// drill bottom (203) when its type (212) is 1, the top plus it when 2 (from
// the opposite end), else P.z plus it; a drill bottom never written leaves
// the bottom at P.z. With 215 set the drill's tip (cutter radius over the tan
// of the half point angle, 4) is added to the depth. The feed starts at the
// retract height (62) or, without one, at the safe distance (70) above the top.

#include <cmath>
#include <numbers>

#include "standins/xqkernel/Strategy.h"

namespace xqk {

namespace {

constexpr int kDrillToolType = 4;

class Drilling final : public Strategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        if (job.parameters.predrillPoints.empty())
            problems.push_back("No drill positions were given");
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        cam::Toolpath passes;
        const size_t count = p.predrillPoints.size();
        for (size_t i = 0; i < count; ++i) {
            run.throwIfStopped();
            drill(p, p.predrillPoints[i], i + 1, passes);
            run.progress(static_cast<double>(i + 1) / static_cast<double>(count));
        }
        return passes;
    }

private:
    static double tipLength(const StrategyParameters& p) {
        if (!p.addTipToDepth || p.toolType != kDrillToolType || !(p.taperAngle > 0 && p.taperAngle < 90))
            return 0;
        return p.cutterRadius / std::tan(p.taperAngle * std::numbers::pi / 180.0);
    }

    static void drill(const StrategyParameters& p, const Vector3D& at, size_t number, cam::Toolpath& passes) {
        double top = p.drillTopType == 1 ? p.drillTop : at.z + p.drillTop;
        double bottom = at.z;
        if (p.hasDrillBottom) {
            if (p.drillBottomType == 1)
                bottom = p.drillBottom;
            else if (p.drillBottomType == 2)
                bottom = top + p.drillBottom;
            else
                bottom = at.z + p.drillBottom;
        }
        bottom -= tipLength(p);
        if (!(bottom < top))
            throw KernelError("Drill position " + std::to_string(number) +
                              ": the bottom does not lie below the top");
        double start =
            p.hasRetractHeight ? std::max(p.retractHeight, top) : top + std::max(p.safeDistance, 0.0);
        double clearance = std::max(p.hasClearanceHeight ? p.clearanceHeight : start, start);

        cam::Pass approach{cam::kRapid, {{cam::kLine, Vector3D(at.x, at.y, clearance), {}}}};
        if (start < clearance)
            approach.moves.push_back({cam::kLine, Vector3D(at.x, at.y, start), {}});
        passes.push_back(std::move(approach));
        passes.push_back({cam::kPredrill, {{cam::kLine, Vector3D(at.x, at.y, bottom), {}}}});
        passes.push_back({cam::kRapid, {{cam::kLine, Vector3D(at.x, at.y, clearance), {}}}});
    }
};

std::unique_ptr<Strategy> makeDrilling() { return std::make_unique<Drilling>(); }

const bool registered = registerStrategy(35, makeDrilling) && registerStrategy(39, makeDrilling);

}  // namespace

}  // namespace xqk

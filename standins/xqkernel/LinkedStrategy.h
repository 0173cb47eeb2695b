#pragma once
// A strategy whose generate step answers bare cuts, ordered and linked by the
// shared linking, the straight moves of its cuts first split where they would
// cut into the part between the computed points: the nearest next start, stay-down links where the part lets
// them, rapids at the height the retract type gives, leads by the linking
// parameters, and the holder check when its mode asks for one.
//
// generate answers one cut per pass by default: each pass's first move ends
// where the cut starts, and `groups_` may give each pass its group (a level
// machined before the next). A strategy whose cuts span several passes or
// must keep their direction overrides `cutsOf`.

#include <memory>
#include <vector>

#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/cam/Linking.h"

namespace xqk {

class StockSurface;

namespace cam {
class DropCutter;
class MeshIndex;
}  // namespace cam

class LinkedStrategy : public Strategy {
public:
    LinkedStrategy();
    ~LinkedStrategy() override;

    void order(const StrategyJob& job, StrategyRun& run, cam::Toolpath& passes) override;
    void link(const StrategyJob& job, StrategyRun& run, cam::Toolpath& passes) override;

protected:
    // The cuts of the generated passes: one per pass, in the group `groups_`
    // gives it (else 0), reversible when the milling type is both ways (2).
    virtual std::vector<cam::Cut> cutsOf(const StrategyJob& job, cam::Toolpath& passes);

    // The tool over the part and check surfaces, built once per run; null
    // without a part surface.
    const cam::DropCutter* partCutter(const StrategyJob& job);
    // The same, throwing KernelError without a part surface.
    const cam::DropCutter& requirePartCutter(const StrategyJob& job);

    // The tool over the stock surface the job gives, built once per run; null without one.
    const cam::DropCutter* stockCutter(const StrategyJob& job);
    // The linking parameters of the job with its stock.
    cam::LinkParameters linkParameters(const StrategyJob& job);

    // The group of each generated pass, or empty.
    std::vector<int> groups_;
    // The cuts lie on the part: stay-down links ride on it, and cuts within
    // the cutter's radius of each other are joined so whatever the stay-down
    // distance says (pieces of one pass or corner).
    bool joinAlongSurface_ = false;

private:
    // How near cuts are joined along the part (0: as the stay-down distance says).
    double joinDistance(const StrategyJob& job) const;

    std::unique_ptr<cam::MeshIndex> mesh_;
    std::unique_ptr<cam::DropCutter> cutter_;
    // The tool shrunk by the tolerance, that the moves between computed points must not reach into.
    std::unique_ptr<cam::DropCutter> shrunk_;
    bool built_ = false;
    std::unique_ptr<StockSurface> stock_;
    std::vector<cam::Cut> cuts_;
    bool ordered_ = false;
};

// The linking parameters of a job (tolerance, heights 62/63, retract type 60,
// safe distance 70, stay-down distance 66, leads 39 to 48).
cam::LinkParameters linkParametersOf(const StrategyParameters& p);

// Warns of every pass in which the shaft or holder touches the part, when the
// holder check mode (155) asks for the check.
void checkHolder(const StrategyJob& job, StrategyRun& run, const cam::Toolpath& passes,
                 const cam::MeshIndex& part);

}  // namespace xqk

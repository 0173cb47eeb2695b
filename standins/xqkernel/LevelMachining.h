#pragma once
// What the strategies that cut a part at Z levels share: the part's
// cutter-location height map, the levels, the tool-centre region at a level
// (below the level, in the stock, inside the machining boundaries, and where
// rest stock stands), the linking heights and the entry of the clearing rings.

#include <cmath>
#include <memory>
#include <vector>

#include "standins/xqkernel/LinkedStrategy.h"
#include "standins/xqkernel/cam/AreaClearing.h"
#include "standins/xqkernel/cam/Linking.h"
#include "standins/xqkernel/cam/Parallel.h"
#include "standins/xqkernel/cam/PathBuilder.h"

namespace xqk {

struct StrategyJob;
class StrategyRun;
class StockSurface;

namespace cam {
class HeightMap;
class DropCutter;
class MeshIndex;
}  // namespace cam

// Closed contours of a type as rings in XY, arcs as chords within the tolerance.
std::vector<cam::Ring> ringsOf(const StrategyJob& job, int type, double tolerance);
// The cuts of a toolpath: the runs of passes between its rapids.
std::vector<cam::Cut> cutsBetweenRapids(cam::Toolpath& passes);
// Clearing settings: milling type, ramp type, angle and diameters, stay-down distance.
cam::ClearingParameters clearingParameters(const StrategyJob& job, double stepover);

// A clearing strategy: its rings come linked within their regions already, so
// its cuts (the runs between rapids) keep their order and are joined by
// rapids, with the leads and the holder check of the shared linking.
class ClearingStrategy : public LinkedStrategy {
public:
    void order(const StrategyJob& job, StrategyRun& run, cam::Toolpath& passes) override;
    void link(const StrategyJob& job, StrategyRun& run, cam::Toolpath& passes) override;

protected:
    // The levels from the top down, each cleared wholly before the next; set
    // by generate so that the linking knows what was cut before each cut.
    std::vector<double> levels_;
};

class LevelMachining {
public:
    // Throws KernelError when the part has no triangle; stops with the run.
    // A strategy that clears material (`clearing`) starts at the top of the
    // stock surface, when the job gives one, and clears over its extent.
    LevelMachining(const StrategyJob& job, StrategyRun& run, bool clearing = false);
    ~LevelMachining();

    const cam::HeightMap& getHeights() const { return *heights_; }
    const cam::StopTest& getStop() const { return stop_; }
    // The part's highest cutter-location height (when clearing, the stock
    // surface's where that stands higher), and the part's lowest point (with
    // the axial stock), within the depth limits.
    double getTop() const { return top_; }
    // The highest tip height of the part or the stock, whatever the depth limits.
    double getMaterialTop() const { return materialTop_; }
    // The tool over the stock surface the job gives; null without one.
    const cam::DropCutter* getStockCutter() const;
    double getBottom() const { return bottom_; }

    // Levels from the top down: the stepdown (25), the finishing levels (26 and
    // 27) above the bottom, the fixed Z levels and, when 29 asks, the flat
    // areas, all within the depth limits.
    std::vector<double> levels() const;
    // Heights at which the part has flat faces the cutter sits on, within the depth limits, from the top
    // down.
    std::vector<double> flatHeights() const;

    // Where the tool's centre may cut at height z: the part below z, inside the
    // stock and the machining boundaries, and, with a stock mesh, over the
    // part's box and the stock's where the stock stands above z by more than
    // the rest offset (143).
    std::vector<cam::Ring> region(double z) const;
    // Where the part's height is at least z.
    std::vector<cam::Ring> raised(double z) const;
    // Machining boundaries grown by their offset (11); empty when none were given.
    const std::vector<cam::Ring>& getBoundary() const { return boundary_; }

private:
    const StrategyJob& job_;
    cam::StopTest stop_;
    std::unique_ptr<cam::MeshIndex> mesh_;
    std::unique_ptr<cam::DropCutter> cutter_;
    std::unique_ptr<cam::HeightMap> heights_;
    std::unique_ptr<StockSurface> stockSurface_;
    std::unique_ptr<cam::HeightMap> stockHeights_;
    std::vector<cam::Ring> boundary_;
    std::vector<cam::Ring> stock_;
    std::vector<cam::Ring> extent_;
    double top_ = 0;
    double materialTop_ = 0;
    double bottom_ = 0;
};

}  // namespace xqk

/*
 * Works out at which Z levels a part is cut and where in XY the tool's centre may go at each. The
 * LevelMachining constructor maps the cutter's heights over the part and any stock surface and
 * settles the top, the bottom and the boundaries; levels() and region() then only read them.
 * ClearingStrategy handles the resulting toolpath: it splits the passes at their rapids and links
 * the runs again in the order they were generated, using the levels to tell how far down material
 * is already gone.
 */
#include "standins/xqkernel/LevelMachining.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "standins/xqkernel/MachiningInputs.h"
#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/XQKernel.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/HeightMap.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/Regions.h"

namespace xqk {

namespace {

cam::Ring boxRing(const Vector3D& lo, const Vector3D& hi) {
    return {Vector2D(lo.x, lo.y), Vector2D(hi.x, lo.y), Vector2D(hi.x, hi.y), Vector2D(lo.x, hi.y)};
}

}  // namespace

std::vector<cam::Ring> ringsOf(const StrategyJob& job, int type, double tolerance) {
    std::vector<cam::Ring> rings;
    for (const auto& points : contourPoints(job, {type}, tolerance)) {
        cam::Ring ring;
        for (const Vector3D& p : points) {
            ring.emplace_back(p.x, p.y);
        }
        // Rings close by themselves, so an end point that repeats the start is dropped: a square
        // given as five points becomes four corners.
        if (ring.size() > 1 &&
            std::hypot(ring.front().x - ring.back().x, ring.front().y - ring.back().y) < 1e-9) {
            ring.pop_back();
        }
        // Fewer than three corners enclose no area, so such a contour is left out rather than
        // reported.
        if (ring.size() >= 3) {
            rings.push_back(std::move(ring));
        }
    }
    return rings;
}

// Moves the passes out, so the caller must refill the toolpath afterwards, as link does. The
// rapids are not carried over, and an empty pass ends a run just as a rapid does: ramp, cut,
// rapid, cut gives one cut of two passes and one of a single pass.
std::vector<cam::Cut> cutsBetweenRapids(cam::Toolpath& passes) {
    std::vector<cam::Cut> cuts;
    bool open = false;
    for (cam::Pass& pass : passes) {
        if (pass.kind == cam::kRapid || pass.moves.empty()) {
            open = false;
            continue;
        }
        if (!open) {
            cuts.push_back({});
            open = true;
        }
        cuts.back().passes.push_back(std::move(pass));
    }
    return cuts;
}

cam::ClearingParameters clearingParameters(const StrategyJob& job, double stepover) {
    const StrategyParameters& p = job.parameters;
    cam::ClearingParameters c;
    c.tolerance = p.tolerance;
    c.stepover = stepover;
    // Only type 1 turns climb milling off; both ways (2) counts as climb here.
    c.climb = p.millingType != 1;
    c.fromInside = p.machineFromInside;
    switch (p.rampType) {
        case 1:
        case 2:
            c.entry = cam::Entry::kProfileRamp;
            break;
        case 4:
            c.entry = cam::Entry::kHelix;
            break;
        case 8:
            c.entry = cam::Entry::kZigZagRamp;
            break;
        default:
            c.entry = cam::Entry::kPlunge;
    }
    c.rampAngleDegrees = p.entryRampAngle();
    c.rampMinDiameter = p.rampMinDiameter;
    c.helixMaxDiameter = p.rampHelixMaxDiameter;
    c.maxStaydown = p.maxStaydownDistance;
    return c;
}

// Left empty on purpose for the linking: sorting by the nearest start could put a cut of a lower
// level before the one above it.
void ClearingStrategy::order(const StrategyJob&, StrategyRun&, cam::Toolpath&) {}

void ClearingStrategy::link(const StrategyJob& job, StrategyRun& run, cam::Toolpath& passes) {
    std::vector<cam::Cut> cuts = cutsBetweenRapids(passes);
    // A group for each cut, numbered in generated order, keeps the sequence fixed.
    for (size_t k = 0; k < cuts.size(); ++k) {
        cuts[k].group = static_cast<int>(k);
    }
    cam::LinkParameters l = linkParameters(job);
    // Between the cuts lies material of the level not cut yet.
    l.canStayDown = [](const Vector3D&, const Vector3D&) { return false; };
    // A level below the first is cut after the one above it (cut up to the
    // rest offset where the stock stood lower there).
    double rest = std::max(job.parameters.restOffset, 0.0);
    for (cam::Cut& cut : cuts) {
        auto cutting = std::find_if(cut.passes.begin(), cut.passes.end(),
                                    [](const cam::Pass& pass) { return pass.kind == cam::kCutting; });
        // A cut without a cutting pass has no level to look up, and its clearAbove stays as it
        // was.
        if (cutting == cut.passes.end() || levels_.empty()) {
            continue;
        }
        // Entry passes change height, so the Z is read from the first cutting pass. The nearest
        // level is taken rather than an equal one: with levels 10, 7 and 4 and a rest offset of
        // 0.5, a cut at 7.001 belongs to 7 and gets clearAbove 10.5.
        double z = cutting->moves.front().end.z;
        auto level = std::min_element(levels_.begin(), levels_.end(), [z](double a, double b) {
            return std::fabs(a - z) < std::fabs(b - z);
        });
        // Nothing was cut above the top level, so its cuts get no such height.
        if (level != levels_.begin()) {
            cut.clearAbove = *(level - 1) + rest;
        }
    }
    const cam::DropCutter* part = partCutter(job);
    passes = cam::linkCuts(cuts, l, part);
    if (part) {
        checkHolder(job, run, passes, part->getMesh());
    }
}

// Keeps references to the job and, through the stop test, to the run, so both must outlive this
// object. The mesh, cutter and height map are built in that order because each is made from the
// one before.
LevelMachining::LevelMachining(const StrategyJob& job, StrategyRun& run, bool clearing)
    : job_(job), stop_([&run] { return run.stopRequested(); }) {
    const StrategyParameters& p = job.parameters;
    auto triangles = trianglesOf(job);
    if (triangles.empty()) {
        throw KernelError("No readable part surface was loaded");
    }
    mesh_ = std::make_unique<cam::MeshIndex>(std::move(triangles));
    cutter_ = std::make_unique<cam::DropCutter>(*mesh_, cutterOf(p));
    heights_ = std::make_unique<cam::HeightMap>(*cutter_, p.tolerance, stop_);
    run.throwIfStopped();
    extent_ = {heights_->getBox()};
    top_ = materialTop_ = heights_->getHighest();
    stockSurface_ = std::make_unique<StockSurface>(job);
    // The stock raises materialTop_ in either mode, but top_ only when clearing: with the part at
    // 20 and the stock at 25, top_ is 25 when clearing and 20 otherwise.
    if (const cam::DropCutter* stock = stockSurface_->getCutter()) {
        stockHeights_ = std::make_unique<cam::HeightMap>(*stock, p.tolerance, stop_);
        run.throwIfStopped();
        materialTop_ = std::max(top_, stockHeights_->getHighest());
        if (clearing) {
            // The stock is cleared from its top, wherever it reaches.
            top_ = materialTop_;
            extent_ =
                cam::Regions(p.tolerance)
                    .unite(extent_, {boxRing(stockSurface_->getMinimum(), stockSurface_->getMaximum())});
        }
    }
    std::vector<cam::Ring> boundaries = ringsOf(job, XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY, p.tolerance);
    if (!boundaries.empty()) {
        boundary_ = cam::Offsetting(p.tolerance).offset(boundaries, p.boundaryOffset);
        // An empty boundary_ means "no limit" to region(), so boundaries that vanish under their
        // offset must end the job here, or the whole part would be machined.
        if (boundary_.empty()) {
            throw KernelError("The machining boundaries leave nothing to machine");
        }
    }
    stock_ = ringsOf(job, XQ_INPUT_CONTOUR_TYPE_STOCK_BOUNDARY, p.tolerance);
    if (stock_.empty() && !stockHeights_) {
        // No stock given: the part's own box holds the tool's centre.
        stock_ = {boxRing(mesh_->getMinimum(), mesh_->getMaximum())};
    }
    // Down to the part's lowest point: the cutter may never sit that low
    // (a flat cutter on a closed solid), but the levels go there.
    bottom_ = std::min(top_, mesh_->getMinimum().z + p.axialStock);
    // The two depths may come in either order and only ever narrow the range: on a part from 0 to
    // 20, depths 30 and 5 leave 5 to 20. Depths 30 and 40 put the bottom above the top, which
    // levels() answers with an empty list.
    if (p.depthLimits) {
        top_ = std::min(top_, std::max(p.startDepth, p.endDepth));
        bottom_ = std::max(bottom_, std::min(p.startDepth, p.endDepth));
    }
}

// Defined here because the header only forward-declares the types its unique_ptr members own.
LevelMachining::~LevelMachining() = default;

const cam::DropCutter* LevelMachining::getStockCutter() const { return stockSurface_->getCutter(); }

std::vector<double> LevelMachining::flatHeights() const {
    const StrategyParameters& p = job_.parameters;
    std::vector<double> flats;
    for (const cam::Triangle& t : mesh_->getTriangles()) {
        Vector3D n = (t.b - t.a).cross(t.c - t.a);
        double l = n.getLength();
        // The normal's length is twice the triangle's area, so triangles without area drop out
        // first. The rest must be level to within about 0.003 degrees; fabs accepts either
        // winding.
        if (!(l > 0) || std::fabs(n.z) < l * (1 - 1e-9)) {
            continue;
        }
        // Only faces the cutter comes down on: its height over the middle is the face's.
        Vector3D middle = (t.a + t.b + t.c) * (1.0 / 3);
        double z = middle.z + p.axialStock;
        // A pocket floor too narrow for the cutter, or a face under another one, fails this test,
        // since the cutter rests higher there.
        if (std::fabs(heights_->heightAt(middle.x, middle.y) - z) <= p.tolerance && z <= top_ + 1e-9 &&
            z >= bottom_ - 1e-9) {
            flats.push_back(z);
        }
    }
    std::sort(flats.begin(), flats.end(), std::greater<>());
    std::vector<double> out;
    for (double z : flats) {
        // Each height is measured against the last one kept: at a tolerance of 0.01, heights 10,
        // 9.995 and 9.985 leave 10 and 9.985.
        if (out.empty() || out.back() - z > p.tolerance) {
            out.push_back(z);
        }
    }
    return out;
}

// Collects heights from up to four sources without regard to order or repeats, then sorts and
// thins them once at the end.
std::vector<double> LevelMachining::levels() const {
    const StrategyParameters& p = job_.parameters;
    if (!(top_ >= bottom_)) {
        return {};
    }
    std::vector<double> all;
    double band = bottom_;
    if (p.finishStepdown > 0 && p.numFinishLevels > 0) {
        // Counts up from the bottom and stops short of the top. With the bottom at 0, a finish
        // stepdown of 0.5 and three levels it gives 0, 0.5 and 1, and the main stepdown covers the
        // depth from 1.5 up.
        for (int k = 0; k < p.numFinishLevels && bottom_ + k * p.finishStepdown < top_; ++k) {
            all.push_back(bottom_ + k * p.finishStepdown);
        }
        band = std::min(top_, bottom_ + p.numFinishLevels * p.finishStepdown);
    }
    if (top_ > band) {
        std::vector<double> main = cam::levelsBetween(top_, band, p.maxStepdown);
        all.insert(all.end(), main.begin(), main.end());
    } else {
        // Reached when the finishing levels fill the whole depth or top and bottom are equal. The
        // bottom may then be listed twice, which the thinning below removes.
        all.push_back(bottom_);
    }
    for (double z : p.zLevels) {
        // Fixed levels outside the range are dropped, not moved to its edge.
        if (z <= top_ && z >= bottom_) {
            all.push_back(z);
        }
    }
    if (job_.store.flag(param::kDetectFlatAreas)) {
        std::vector<double> flats = flatHeights();
        all.insert(all.end(), flats.begin(), flats.end());
    }
    std::sort(all.begin(), all.end(), std::greater<>());
    std::vector<double> out;
    for (double z : all) {
        // Of levels closer than half the tolerance the higher one stays.
        if (out.empty() || out.back() - z > p.tolerance / 2) {
            out.push_back(z);
        }
    }
    return out;
}

std::vector<cam::Ring> LevelMachining::raised(double z) const {
    cam::Regions regions(job_.parameters.tolerance);
    return regions.unite(heights_->levelLoops(z), {});
}

// Starts from the whole extent, takes away where the part reaches z, and narrows what is left step
// by step. An empty stock_ or boundary_ means no such limit and has to be skipped, since
// intersecting with it would leave nothing.
std::vector<cam::Ring> LevelMachining::region(double z) const {
    const StrategyParameters& p = job_.parameters;
    cam::Regions regions(p.tolerance);
    std::vector<cam::Ring> out = regions.difference(extent_, heights_->levelLoops(z));
    if (!stock_.empty()) {
        out = regions.intersection(out, stock_);
    }
    if (!boundary_.empty()) {
        out = regions.intersection(out, boundary_);
    }
    // At z 5 with a rest offset of 0.3, places where the tool over the stock sits at 5.2 are left
    // out.
    if (stockHeights_) {
        // Rest machining: only where the stock stands above the level.
        out = regions.intersection(out, stockHeights_->levelLoops(z + p.restOffset));
    }
    return out;
}

}  // namespace xqk

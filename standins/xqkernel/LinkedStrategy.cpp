/*
 * Turns the bare passes of a strategy into a linked toolpath in two steps, order and then link.
 * The cuts travel between the steps in cuts_, while the pass list handed back by order is a copy.
 * The cutters over part and stock are built on first use and kept, and neither they nor the
 * ordered_ flag is reset, so one object serves one run. The free functions at the end translate
 * the job's settings for the linking and warn where shaft or holder meets the part.
 */
#include "standins/xqkernel/LinkedStrategy.h"

#include <algorithm>
#include <cmath>

#include "standins/xqkernel/MachiningInputs.h"
#include "standins/xqkernel/cam/ChordRefinement.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/HolderCheck.h"
#include "standins/xqkernel/cam/MeshIndex.h"

namespace xqk {

namespace {

constexpr int kBothWays = 2;

// Negative radii and distances count as zero; the sweep goes through unchanged.
cam::Lead leadOf(double horizontalRadius, double sweep, double verticalRadius, double distance,
                 bool perpendicular) {
    return {std::max(horizontalRadius, 0.0), sweep, std::max(verticalRadius, 0.0), std::max(distance, 0.0),
            perpendicular};
}

// "passes 3, 4 and 9", cut short to stay a readable message.
std::string passList(const std::vector<size_t>& passes) {
    std::string text = passes.size() == 1 ? "pass " : "passes ";
    for (size_t k = 0; k < passes.size(); ++k) {
        // After 40 numbers the rest is only counted: 45 passes end in "and 5 more".
        if (k == 40) {
            text += " and " + std::to_string(passes.size() - k) + " more";
            break;
        }
        if (k > 0) {
            text += k + 1 == passes.size() ? " and " : ", ";
        }
        // Indices count from zero, the message from one.
        text += std::to_string(passes[k] + 1);
    }
    return text;
}

}  // namespace

LinkedStrategy::LinkedStrategy() = default;
LinkedStrategy::~LinkedStrategy() = default;

// Moves the passes into the cuts, so the caller has to refill the list. Empty passes are skipped.
std::vector<cam::Cut> LinkedStrategy::cutsOf(const StrategyJob& job, cam::Toolpath& passes) {
    std::vector<cam::Cut> cuts;
    bool reversible = job.parameters.millingType == kBothWays;
    // Groups are matched to passes by position, empty ones included, so they count only when there
    // is one for every pass; otherwise all cuts share group 0.
    bool grouped = groups_.size() == passes.size();
    for (size_t k = 0; k < passes.size(); ++k) {
        if (!passes[k].moves.empty()) {
            cuts.push_back({{std::move(passes[k])}, grouped ? groups_[k] : 0, reversible});
        }
    }
    return cuts;
}

const cam::DropCutter* LinkedStrategy::partCutter(const StrategyJob& job) {
    if (!built_) {
        // Set before the work, so that a job without a usable part is not read again at each call
        // and keeps answering null.
        built_ = true;
        std::vector<cam::Triangle> triangles = trianglesOf(job);
        if (!triangles.empty() && job.parameters.cutterRadius > 0) {
            mesh_ = std::make_unique<cam::MeshIndex>(std::move(triangles));
            cutter_ = std::make_unique<cam::DropCutter>(*mesh_, cutterOf(job.parameters));
            // Taken from the linking parameters because they put 0.01 in place of a tolerance that
            // is not positive.
            double tolerance = linkParametersOf(job.parameters).tolerance;
            cam::Cutter shrunk = cam::shrunkCutter(cutterOf(job.parameters), tolerance);
            // Without any radius left after shrinking there is no shrunk_, and link then skips the
            // refinement.
            if (shrunk.radius + shrunk.radialStock > 0) {
                shrunk_ = std::make_unique<cam::DropCutter>(*mesh_, shrunk);
            }
        }
    }
    return cutter_.get();
}

const cam::DropCutter* LinkedStrategy::stockCutter(const StrategyJob& job) {
    if (!stock_) {
        // The StockSurface is kept even when the job has no stock, so its null cutter is
        // remembered too.
        stock_ = std::make_unique<StockSurface>(job);
    }
    return stock_->getCutter();
}

cam::LinkParameters LinkedStrategy::linkParameters(const StrategyJob& job) {
    cam::LinkParameters l = linkParametersOf(job.parameters);
    l.stock = stockCutter(job);
    // Called for its side effect: it builds shrunk_, which the next line reads.
    partCutter(job);
    l.shrunk = shrunk_.get();
    if (joinAlongSurface_) {
        l.alongSurface = true;
        l.joinDistance = joinDistance(job);
    }
    return l;
}

double LinkedStrategy::joinDistance(const StrategyJob& job) const {
    return joinAlongSurface_ ? std::max(job.parameters.cutterRadius, 0.0) : 0.0;
}

const cam::DropCutter& LinkedStrategy::requirePartCutter(const StrategyJob& job) {
    const cam::DropCutter* part = partCutter(job);
    if (!part) {
        throw KernelError("No readable part surface was loaded");
    }
    return *part;
}

// Link works from cuts_ once this has run, so changes made to the passes between the two steps do
// not reach the linking.
void LinkedStrategy::order(const StrategyJob& job, StrategyRun&, cam::Toolpath& passes) {
    cuts_ = cutsOf(job, passes);
    // Done before the ordering, so that no dropped cut influences the sequence.
    cam::dropShortCuts(cuts_, linkParametersOf(job.parameters).tolerance);
    cam::orderCuts(cuts_, joinDistance(job));
    ordered_ = true;
    passes.clear();
    for (const cam::Cut& cut : cuts_) {
        passes.insert(passes.end(), cut.passes.begin(), cut.passes.end());
    }
}

void LinkedStrategy::link(const StrategyJob& job, StrategyRun& run, cam::Toolpath& passes) {
    // When order was not run, the cuts are made here and keep their generated sequence.
    if (!ordered_) {
        cuts_ = cutsOf(job, passes);
        cam::dropShortCuts(cuts_, linkParametersOf(job.parameters).tolerance);
    }
    const cam::DropCutter* part = partCutter(job);
    if (part && shrunk_) {
        // The moves between the computed points stay out of the part.
        double tolerance = linkParametersOf(job.parameters).tolerance;
        for (cam::Cut& cut : cuts_) {
            // Must come before linkCuts, since it works on the cuts alone, without the links
            // between them.
            cam::refineOnPart(cut.passes, *part, *shrunk_, tolerance);
        }
    }
    passes = cam::linkCuts(cuts_, linkParameters(job), part);
    cuts_.clear();
    if (mesh_) {
        checkHolder(job, run, passes, *mesh_);
    }
}

cam::LinkParameters linkParametersOf(const StrategyParameters& p) {
    cam::LinkParameters l;
    l.tolerance = p.tolerance > 0 ? p.tolerance : 0.01;
    l.heights = heightsOf(p);
    // Type 0 retracts fully and type 2 takes the shortest way; any other value gets the minimum.
    l.retract = p.retractType == 0   ? cam::RetractPolicy::kFull
                : p.retractType == 2 ? cam::RetractPolicy::kShortest
                                     : cam::RetractPolicy::kMinimum;
    l.maxStaydown = p.maxStaydownDistance;
    l.leadIn = leadOf(p.leadInHorizontalRadius, p.leadInHorizontalSweep, p.leadInVerticalRadius,
                      p.leadInLinearDistance, p.leadInPerpendicular);
    l.leadOut = leadOf(p.leadOutHorizontalRadius, p.leadOutHorizontalSweep, p.leadOutVerticalRadius,
                       p.leadOutLinearDistance, p.leadOutPerpendicular);
    return l;
}

// Stacks the holder sections into cylinders and reports clashes as warnings only; the toolpath is
// not changed. Both callers pass the linked passes, so the numbers in the message count the
// linking passes as well.
void checkHolder(const StrategyJob& job, StrategyRun& run, const cam::Toolpath& passes,
                 const cam::MeshIndex& part) {
    if (job.store.integer(param::kHolderCheckType, 0) == 0 || job.holder.empty()) {
        return;
    }
    // The sections stand one over the other from the top of the flutes.
    double holderClearance = std::max(job.store.real(param::kHolderClearance, 0), 0.0);
    double shaftClearance = std::max(job.store.real(param::kShaftClearance, 0), 0.0);
    std::vector<cam::HolderPiece> pieces;
    // With flutes of 20, sections 30 and 40 high span 20 to 50 and 50 to 90.
    double bottom = std::max(job.parameters.fluteLength, 0.0);
    for (const HolderSection& s : job.holder) {
        bool holder = s.kind == 2;
        // A tapered section is checked as a cylinder of its wider end: radii 8 and 10 with a
        // clearance of 2 give 12 over the full height. The narrow end can therefore be reported
        // slightly early.
        double radius = std::max(s.startRadius, s.endRadius) + (holder ? holderClearance : shaftClearance);
        // A section without height adds no piece and does not shift those above it.
        if (s.height > 0) {
            pieces.push_back({bottom, bottom + s.height, radius, holder});
            bottom += s.height;
        }
    }
    std::vector<size_t> shaft, holder;
    for (const cam::HolderClash& c : cam::findHolderClashes(passes, part, pieces, job.parameters.tolerance)) {
        (c.holder ? holder : shaft).push_back(c.pass);
    }
    if (!shaft.empty()) {
        run.warning("The tool shaft touches the part in " + passList(shaft) + ".");
    }
    if (!holder.empty()) {
        run.warning("The tool holder touches the part in " + passList(holder) + ".");
    }
}

}  // namespace xqk

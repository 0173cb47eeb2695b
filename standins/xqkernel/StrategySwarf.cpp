// Swarf milling (kernel strategy 14): five-axis flank milling of the ruled
// walls loaded as swarf drive surfaces (type 3). Along each wall the tool's
// side lies on the wall, its axis parallel to the ruling, its tip at the wall's
// bottom edge raised by the axial offset (133) and the axial stock (8), and
// lifted along its axis where its end would enter the floor (the part and
// check surfaces, types 0 and 5). The radial stock (7) keeps the side off the
// wall, and the other walls stop it where it would cut into them. The tool
// stands on the side the triangles' normals face when 21 is 1, else on the
// other side; with 106 set a triangle faces the side from which its inside
// lies on the left of its edges (its corners counter-clockwise, as in STL
// files), else the opposite one. Moves are at most 109 long and turn the axis
// at most 110 degrees; climb milling (6 not 1) has the wall on the tool's
// right. Every move carries its tool axis; each wall is entered and left along
// the axis from the safe distance (70) under the clearance height (63).

#include <algorithm>

#include "base/FormatPrintf.h"
#include "standins/xqkernel/MachiningInputs.h"
#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/XQKernel.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/Swarf.h"

namespace xqk {

namespace {

constexpr int kBall = 2;
constexpr int kConventional = 1;
// Above the highest point when no clearance height was written.
constexpr double kClearanceMargin = 10;

class Swarf final : public Strategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        const Surface* drive = job.findSurface(XQ_INPUT_SURFACE_TYPE_SWARF_DRIVE);
        if (!drive) {
            problems.push_back("No swarf drive surface was loaded");
            return;
        }
        std::vector<cam::SwarfWall> walls;
        try {
            walls = cam::swarfWalls(trianglesOf(drive), job.parameters.tolerance);
        } catch (const std::invalid_argument& e) {
            problems.push_back(e.what());
            return;
        }
        for (size_t k = 0; k < walls.size(); ++k) {
            double off = cam::rulingDeviation(walls[k]);
            if (off > job.parameters.tolerance) {
                // The number in the C locale whatever the host's.
                problems.push_back(formatPrintf(
                    "Swarf wall %zu is not ruled within the tolerance: it stands %.4g off its rulings", k + 1,
                    off));
            }
        }
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        std::vector<cam::Triangle> drive = trianglesOf(job.findSurface(XQ_INPUT_SURFACE_TYPE_SWARF_DRIVE));
        std::vector<cam::SwarfWall> walls;
        try {
            walls = cam::swarfWalls(drive, p.tolerance);
        } catch (const std::invalid_argument& e) {
            throw KernelError(e.what());
        }
        run.throwIfStopped();
        std::vector<cam::Triangle> floorTriangles = trianglesOf(job);
        top_ = -HUGE_VAL;
        for (const auto* set : {&drive, &floorTriangles}) {
            for (const cam::Triangle& t : *set) {
                top_ = std::max({top_, t.a.z, t.b.z, t.c.z});
            }
        }
        std::unique_ptr<cam::MeshIndex> floorMesh;
        std::unique_ptr<cam::DropCutter> floor;
        if (!floorTriangles.empty()) {
            // A needle: the floor's height under a point.
            floorMesh = std::make_unique<cam::MeshIndex>(std::move(floorTriangles));
            floor = std::make_unique<cam::DropCutter>(*floorMesh, cam::Cutter{1e-4, 0, 0, 0});
        }
        cam::SwarfParameters s;
        s.radius = p.cutterRadius + p.radialStock;
        s.ball = p.toolType == kBall;
        s.tolerance = p.tolerance;
        s.normalSide = job.store.integer(param::kOffsetDirection).value_or(1) != 0;
        s.leftNormals = job.store.integer(param::kLeftSideNormals).value_or(1) != 0;
        s.axialOffset = job.store.real(param::kAxialOffset, 0) + p.axialStock;
        s.maxSegment = std::max(job.store.real(param::kMaxPathSegmentLength, 0), 0.0);
        s.maxAxisChange = std::max(job.store.real(param::kMaxToolAxisChange, 0), 0.0);
        s.climb = p.millingType != kConventional;

        cam::Toolpath passes;
        for (size_t k = 0; k < walls.size(); ++k) {
            run.throwIfStopped();
            std::vector<cam::SwarfPosition> path = cam::swarfPath(walls[k], s, floor.get());
            // The other walls stop the tool where it would cut into them.
            std::vector<cam::Triangle> others;
            for (size_t m = 0; m < walls.size(); ++m) {
                if (m != k) {
                    others.insert(others.end(), walls[m].triangles.begin(), walls[m].triangles.end());
                }
            }
            for (const auto& stretch : cam::clearStretches(path, others, s.radius, top_, s.tolerance)) {
                cam::Pass pass{cam::kCutting, {}};
                for (const cam::SwarfPosition& at : stretch) {
                    pass.moves.push_back({cam::kLine5DAxis, at.tip, at.axis});
                }
                passes.push_back(std::move(pass));
            }
            run.progress(static_cast<double>(k + 1) / static_cast<double>(walls.size()));
        }
        return passes;
    }

    // Each wall entered and left along the tool's axis from the safe
    // distance, with rapids over everything at the clearance height.
    void link(const StrategyJob& job, StrategyRun& run, cam::Toolpath& passes) override {
        const StrategyParameters& p = job.parameters;
        const double safe = std::max(p.safeDistance, 0.0);
        double clearance = p.hasClearanceHeight ? p.clearanceHeight : top_ + kClearanceMargin;
        for (const cam::Pass& pass : passes) {
            for (const cam::Move& m : {pass.moves.front(), pass.moves.back()}) {
                clearance = std::max(clearance, (m.end + m.centre * safe).z);
            }
        }
        cam::Toolpath linked;
        for (cam::Pass& pass : passes) {
            run.throwIfStopped();
            const cam::Move first = pass.moves.front();
            const cam::Move last = pass.moves.back();
            Vector3D over = first.end + first.centre * safe;
            linked.push_back({cam::kRapid,
                              {{cam::kLine5DAxis, Vector3D(over.x, over.y, clearance), first.centre},
                               {cam::kLine5DAxis, over, first.centre}}});
            linked.push_back(std::move(pass));
            Vector3D away = last.end + last.centre * safe;
            linked.push_back({cam::kRapid,
                              {{cam::kLine5DAxis, away, last.centre},
                               {cam::kLine5DAxis, Vector3D(away.x, away.y, clearance), last.centre}}});
        }
        passes = std::move(linked);
        run.progress(1);
    }

private:
    double top_ = 0;
};

const bool registered =
    registerStrategy(14, [] { return std::unique_ptr<Strategy>(std::make_unique<Swarf>()); });

}  // namespace

}  // namespace xqk

// The stock a job gives through its stock surface, followed through the stock
// simulation move by move: clearing strategies clear it from its top, and no
// rapid of a roughing or of the finishing after it passes through material.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/tests/LevelTestSupport.h"
#include "standins/xqsimulation/CutterProfile.h"
#include "standins/xqsimulation/HeightMap.h"
#include "standins/xqsimulation/Simulation.h"
#include "standins/xqsimulation/Stock.h"
#include "standins/xqsimulation/StockMesh.h"

namespace xqk::test {
namespace {

// Gives the strategies a run that never asks them to stop and drops their progress and warnings,
// so a warning alone cannot fail a test.
class StockRun final : public StrategyRun {
public:
    bool stopRequested() const override { return false; }
    void progress(double) override {}
    void warning(const std::string&) override {}
};

constexpr int kFlat = 1;
constexpr int kBall = 2;
constexpr double kCell = 0.5;

// The stock as the simulation keeps it, cut move by move.
class Material {
public:
    // The stop flag stays false, so the fill covers all rows before the first move is cut.
    Material(const Vector3D& lo, const Vector3D& hi) : map_(frameOf(lo, hi)) {
        std::atomic<bool> stop{false};
        xqs::Stock::box(lo, hi).fill(map_, 0, map_.getRows(), stop);
    }

    // How deep the tool's underside reaches into material anywhere on the
    // straight move from a to b (negative: how far it stays above).
    double intrusion(const Vector3D& a, const Vector3D& b, const xqs::CutterProfile& tool) const {
        const xqs::GridFrame& f = map_.getFrame();
        double deepest = -HUGE_VAL;
        // Samples lie at most half a cell, 0.25, apart: a move of 10 is checked at 41 points. The
        // lower bound of 1 keeps a move of no length from dividing zero by zero below.
        int count = std::max(1, static_cast<int>(std::ceil((b - a).getLength() / (kCell / 2))));
        for (int k = 0; k <= count; ++k) {
            Vector3D p = a + (b - a) * (static_cast<double>(k) / count);
            // The window of cells under the tool is rounded outwards and clamped to the grid; the
            // distance test below drops the extra cells. For a tool wholly off the grid the first
            // index ends up beyond the last, so the loops do nothing.
            int i0 = std::max(0, static_cast<int>(std::floor((p.x - tool.getReach() - f.x0) / f.dx)));
            int i1 =
                std::min(f.columns - 1, static_cast<int>(std::ceil((p.x + tool.getReach() - f.x0) / f.dx)));
            int j0 = std::max(0, static_cast<int>(std::floor((p.y - tool.getReach() - f.y0) / f.dy)));
            int j1 = std::min(f.rows - 1, static_cast<int>(std::ceil((p.y + tool.getReach() - f.y0) / f.dy)));
            for (int j = j0; j <= j1; ++j) {
                for (int i = i0; i <= i1; ++i) {
                    double d = std::hypot(map_.centreX(i) - p.x, map_.centreY(j) - p.y);
                    // A cell down at the frame's bottom holds no material and is left out. If no
                    // cell counts, the answer stays at -HUGE_VAL, which can never raise a caller's
                    // maximum.
                    if (d <= tool.getReach() && map_.at(i, j) > f.bottom) {
                        // With material at 10 and the tip of a ball of radius 3 at 8, the axis is
                        // 2 deep, while at distance 3 the underside stands at 11, which gives -1.
                        deepest = std::max(deepest, map_.at(i, j) - (p.z + tool.heightAt(d)));
                    }
                }
            }
        }
        return deepest;
    }

    // Cuts the toolpath; answers the deepest intrusion of any of its rapids.
    double machine(const cam::Toolpath& path, const xqs::CutterProfile& tool) {
        double worst = -HUGE_VAL;
        bool started = false;
        Vector3D at;
        cam::test::walk(path, 2, [&](const Vector3D& p, int kind) {
            // The first point has no move leading to it; it only sets where the next one starts.
            if (started) {
                // A rapid has to be measured before the cut below, which would take away the very
                // material it runs into.
                if (kind == cam::kRapid) {
                    worst = std::max(worst, intrusion(at, p, tool));
                }
                // Rapids cut as well, so material that one has passed through is gone for the
                // moves after it.
                map_.cut(at, p, tool, 0, map_.getRows());
            }
            started = true;
            at = p;
        });
        return worst;
    }

    // The remaining stock as a closed mesh, three corners a triangle.
    std::shared_ptr<const Mesh> mesh() {
        std::atomic<bool> stop{false};
        xqs::StockMesh::roundHeights(map_, 0, 0, map_.getRows(), stop);
        std::vector<double> triangles;
        xqs::StockMesh(map_).appendRows(0, map_.getRows(), triangles, stop);
        auto out = std::make_shared<Mesh>();
        // Nine numbers make a triangle, so each step of three is one corner, and the corners keep
        // their order.
        for (size_t k = 0; k + 2 < triangles.size(); k += 3) {
            out->emplace_back(triangles[k], triangles[k + 1], triangles[k + 2]);
        }
        return out;
    }

    const xqs::HeightMap& getMap() const { return map_; }

private:
    // Static because it runs while map_ is being initialised, before the object has any usable
    // state. The frame's warning text is dropped.
    static xqs::GridFrame frameOf(const Vector3D& lo, const Vector3D& hi) {
        std::string warning;
        return xqs::Simulation::frameFor(xqs::Stock::box(lo, hi), kCell, warning);
    }

    xqs::HeightMap map_;
};

// A closed box.
void addStockBox(std::vector<cam::Triangle>& out, const Vector3D& lo, const Vector3D& hi) {
    // Picks a corner by zeros and ones: 0 takes the coordinate from lo, 1 from hi.
    auto at = [&](int x, int y, int z) {
        return Vector3D(x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z);
    };
    // Each face lists its corners counter-clockwise seen from outside, so all six normals point
    // out of the box. Swapping two corners of one face would break that.
    cam::test::addQuad(out, at(0, 0, 0), at(0, 1, 0), at(1, 1, 0), at(1, 0, 0));
    cam::test::addQuad(out, at(0, 0, 1), at(1, 0, 1), at(1, 1, 1), at(0, 1, 1));
    cam::test::addQuad(out, at(0, 0, 0), at(1, 0, 0), at(1, 0, 1), at(0, 0, 1));
    cam::test::addQuad(out, at(0, 1, 0), at(0, 1, 1), at(1, 1, 1), at(1, 1, 0));
    cam::test::addQuad(out, at(0, 0, 0), at(0, 0, 1), at(0, 1, 1), at(0, 1, 0));
    cam::test::addQuad(out, at(1, 0, 0), at(1, 1, 0), at(1, 1, 1), at(1, 0, 1));
}

std::shared_ptr<const Mesh> stockMeshOf(const std::vector<cam::Triangle>& triangles) {
    auto mesh = std::make_shared<Mesh>();
    for (const cam::Triangle& t : triangles) {
        mesh->insert(mesh->end(), {t.a, t.b, t.c});
    }
    return mesh;
}

// Runs a strategy through all its steps on a job built from common values and the case's own. Part
// and stock are only read, so the same meshes can serve many jobs.
cam::Toolpath machiningPath(int strategy, int toolType, const std::vector<std::pair<int, double>>& reals,
                            std::shared_ptr<const Mesh> part, std::shared_ptr<const Mesh> stock) {
    StrategyJob job;
    job.strategy = strategy;
    job.store.setInt(0, toolType);
    for (auto [number, value] : std::vector<std::pair<int, double>>{
             {1, 3}, {5, 0.01}, {62, 40}, {63, 50}, {60, 1}, {70, 1}, {25, 4}}) {
        job.store.setDouble(number, value);
    }
    // Written after the common values so that a case can replace one: the finishing with strategy
    // 4 sets number 25 to 2 over the 4 above.
    for (auto [number, value] : reals) {
        job.store.setDouble(number, value);
    }
    // Reads the store, so every value must have been set by now.
    job.parameters = StrategyParameters::read(job.store);
    job.surfaces[XQ_INPUT_SURFACE_TYPE_ORIGINAL] = std::make_shared<const Surface>(*part);
    job.surfaces[XQ_INPUT_SURFACE_TYPE_STOCK] = std::make_shared<const Surface>(*stock);
    auto s = createStrategy(strategy);
    std::vector<std::string> problems;
    s->verify(job, problems);
    // An ASSERT cannot be used in a function that returns a value, so after a problem the path is
    // still generated and the test goes on.
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
    StockRun run;
    cam::Toolpath path = s->generate(job, run);
    s->order(job, run, path);
    s->link(job, run, path);
    return path;
}

// The radius must stay the 3 that machiningPath stores under number 1, or the simulation would cut
// with another tool than the path was made for. The flute length has no effect here, as
// CutterProfile reads it for tapered mills only.
xqs::CutterProfile profileOf(int toolType) {
    xqs::ToolShape shape;
    shape.type = toolType;
    shape.radius = 3;
    shape.cornerRadius = toolType == kBall ? 3 : 0;
    shape.fluteLength = 60;
    return xqs::CutterProfile(shape);
}

// A boss 16 across and 10 high in a box stock standing 20 above it, roughed
// with 1 of stock to leave by each clearing strategy, then finished given
// what the roughing left.
TEST(Stock, RoughingClearsTheGivenStockAndNoRapidPassesThroughMaterial) {
    const Vector3D lo(-20, -20, 0), hi(20, 20, 30);
    std::vector<cam::Triangle> boxTriangles;
    addStockBox(boxTriangles, lo, hi);
    auto part = stockMeshOf(cam::test::cylinder(8, 10, 48));
    auto box = stockMeshOf(boxTriangles);
    const double stepdown = 4, allowance = 1;

    struct Roughing {
        int strategy;
        std::vector<std::pair<int, double>> reals;
    };
    const Roughing roughings[] = {
        {37, {{14, 4}, {7, allowance}, {8, allowance}, {51, 5}}},
        {3, {{14, 4}, {7, allowance}, {8, allowance}}},
        {6, {{34, 2}, {7, allowance}, {8, allowance}}},
    };
    struct Finishing {
        int strategy;
        std::vector<std::pair<int, double>> reals;
    };
    const Finishing finishings[] = {{24, {{18, 1.5}}}, {4, {{25, 2}}}};

    cam::MeshIndex partIndex(cam::test::cylinder(8, 10, 48));
    // The same flat tool and allowance as the roughing, dropped on the part: its tip height is the
    // lowest the roughing could reach at a point.
    cam::DropCutter reachable(partIndex, {3, 0, allowance, allowance});
    for (const Roughing& r : roughings) {
        SCOPED_TRACE(r.strategy);
        for (const Finishing& f : finishings) {
            SCOPED_TRACE(f.strategy);
            // Fresh stock for each pair, so a finishing never starts from what another one left.
            Material material(lo, hi);
            EXPECT_LT(
                material.machine(machiningPath(r.strategy, kFlat, r.reals, part, box), profileOf(kFlat)),
                0.05);
            // What is left stands no higher than where the tool could go, but for a step of a level.
            const xqs::HeightMap& map = material.getMap();
            double worst = -HUGE_VAL;
            for (int j = 0; j < map.getRows(); ++j) {
                for (int i = 0; i < map.getColumns(); ++i) {
                    // Off the boss the stock's bottom at 0 is the limit. Over its middle the tool
                    // rests at 11, the boss's 10 and the allowance of 1, so material there may
                    // stand up to just under 15.05.
                    double floor = std::max(reachable.getTipZ(map.centreX(i), map.centreY(j)), 0.0);
                    worst = std::max(worst, map.at(i, j) - floor);
                }
            }
            EXPECT_LT(worst, stepdown + 0.05);

            // The mesh is taken after the roughing and before the finishing cuts, and the same
            // material is then cut further, so the finishing's rapids are judged against what
            // really remains at each move.
            cam::Toolpath finishing = machiningPath(f.strategy, kBall, f.reals, part, material.mesh());
            EXPECT_LT(material.machine(finishing, profileOf(kBall)), 0.05);
        }
    }
}

}  // namespace
}  // namespace xqk::test

// No move of a finishing strategy cuts into the part by more than the
// tolerance, between its points as at them: the tool shrunk by the tolerance
// along its surface, dropped all along every cutting and transition move,
// never stands above the move (a tool grazing a steep wall within the
// tolerance is no gouge). Every strategy, each tool shape, on a wavy surface,
// on a pocket with steep walls and corners and on a hill whose sides steepen
// to a near wall. The points of the level strategies touch the part (the
// tool grown by the tolerance reaches it), and pencil and scallop feed on the
// part, not in the air above it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/tests/LevelTestSupport.h"

namespace xqk::test {
namespace {

class GougeRun final : public StrategyRun {
public:
    bool stopRequested() const override { return false; }
    void progress(double) override {}
    void warning(const std::string&) override {}
};

constexpr double kTolerance = 0.01;

// A wavy height field over [-15, 15]^2, two triangles a cell.
std::vector<cam::Triangle> wavyPart() {
    auto z = [](double x, double y) { return 2 * std::sin(x / 3) * std::cos(y / 4) + 0.05 * x; };
    std::vector<cam::Triangle> out;
    const int n = 40;
    const double size = 30, step = size / n;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            double x0 = -15 + i * step, y0 = -15 + j * step, x1 = x0 + step, y1 = y0 + step;
            cam::test::addQuad(out, {x0, y0, z(x0, y0)}, {x1, y0, z(x1, y0)}, {x1, y1, z(x1, y1)},
                               {x0, y1, z(x0, y1)});
        }
    }
    return out;
}

// An oval hill over [-15, 15]^2 on a tilted plane, its sides rising 8 mm
// within about 2 mm, on a finer grid: steep faces of many triangles, as a
// scanned part has them.
std::vector<cam::Triangle> steepPart() {
    auto z = [](double x, double y) {
        return 8 / (1 + std::exp(-(7 - std::hypot(x, 1.3 * y)) * 3)) + 0.1 * x;
    };
    std::vector<cam::Triangle> out;
    const int n = 60;
    const double size = 30, step = size / n;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            double x0 = -15 + i * step, y0 = -15 + j * step, x1 = x0 + step, y1 = y0 + step;
            cam::test::addQuad(out, {x0, y0, z(x0, y0)}, {x1, y0, z(x1, y0)}, {x1, y1, z(x1, y1)},
                               {x0, y1, z(x0, y1)});
        }
    }
    return out;
}

cam::Toolpath finishingPath(int strategy, const std::vector<cam::Triangle>& part, int toolType,
                            double corner) {
    StrategyJob job;
    job.strategy = strategy;
    job.store.setInt(0, toolType);
    if (strategy == 29) {
        job.store.setInt(19, 2);  // two offsets each side of the corners
    }
    for (auto [number, value] : std::vector<std::pair<int, double>>{
             {1, 3}, {2, corner}, {5, kTolerance}, {18, 1.5}, {25, 1.5}, {63, 50}, {70, 1}, {66, 5}}) {
        job.store.setDouble(number, value);
    }
    job.parameters = StrategyParameters::read(job.store);
    auto mesh = std::make_shared<Mesh>();
    for (const cam::Triangle& t : part) {
        mesh->insert(mesh->end(), {t.a, t.b, t.c});
    }
    job.surfaces[XQ_INPUT_SURFACE_TYPE_ORIGINAL] = std::make_shared<const Surface>(std::move(*mesh));
    auto s = createStrategy(strategy);
    GougeRun run;
    cam::Toolpath path = s->generate(job, run);
    s->order(job, run, path);
    s->link(job, run, path);
    return path;
}

TEST(Gouge, NoFinishingMoveCutsIntoThePartBeyondTheTolerance) {
    struct Tool {
        const char* name;
        int type;
        double corner;
    };
    const Tool tools[] = {{"flat", 1, 0}, {"ball", 2, 3}, {"bull nose", 3, 1}};
    struct Part {
        const char* name;
        std::vector<cam::Triangle> triangles;
    };
    const Part parts[] = {
        {"pocket", cam::test::squarePocket(8, 14, 5)}, {"wavy", wavyPart()}, {"steep", steepPart()}};
    // Z-level, spiral contour, pencil, multiple pencil, scallop, radial,
    // spiral and parallel finishing.
    for (int strategy : {4, 26, 20, 29, 34, 30, 31, 24}) {
        const bool level = strategy == 4 || strategy == 26;
        const bool joined = strategy == 20 || strategy == 29 || strategy == 34;
        for (const Part& part : parts) {
            cam::MeshIndex index(part.triangles);
            for (const Tool& tool : tools) {
                SCOPED_TRACE(std::to_string(strategy) + " " + part.name + " " + tool.name);
                cam::DropCutter oracle(index, {3, tool.corner, -kTolerance, -kTolerance});
                cam::DropCutter grown(index, {3, tool.corner, kTolerance, kTolerance});
                cam::Toolpath path = finishingPath(strategy, part.triangles, tool.type, tool.corner);
                double deepest = -HUGE_VAL;
                Vector3D where;
                // Feed length, and the part of it over the part by more than 0.05 mm.
                double feed = 0, air = 0;
                Vector3D last;
                bool started = false;
                cam::test::walk(path, 0.05, [&](const Vector3D& p, int kind) {
                    if (kind == cam::kCutting || kind == cam::kTransition) {
                        double z = oracle.getTipZ(p.x, p.y);
                        if (z != cam::kNoContact && z - p.z > deepest) {
                            deepest = z - p.z;
                            where = p;
                        }
                    }
                    if (started && kind != cam::kRapid) {
                        double length = (p - last).getLength();
                        double z = grown.getTipZ(p.x, p.y);
                        feed += length;
                        air += z == cam::kNoContact || z < p.z - 0.05 ? length : 0;
                    }
                    last = p;
                    started = true;
                });
                EXPECT_LE(deepest, 1e-6) << "at " << where.x << ", " << where.y << ", " << where.z;
                if (joined) {
                    EXPECT_LE(air, 0.15 * feed) << "of " << feed << " mm";
                }
                if (level) {
                    for (const cam::Pass& pass : path) {
                        for (const cam::Move& m : pass.moves) {
                            double z = grown.getTipZ(m.end.x, m.end.y);
                            if (pass.kind == cam::kCutting && (z == cam::kNoContact || z < m.end.z - 1e-6)) {
                                ADD_FAILURE()
                                    << "over the part at " << m.end.x << ", " << m.end.y << ", " << m.end.z;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace xqk::test

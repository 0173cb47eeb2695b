// Rest material on the add-in's road (an operation's NCI read back, the stock
// simulation of a 1,000 x 1,000 grid, the rest stock written as STL) in
// cells x moves per second, beside a plain height-map loop that stamps the
// tool's disk along the same moves over a grid of the same size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "geometry/NCContext.h"
#include "qor/ApplicationContext.h"
#include "qor/mastercam/BinaryNCIWriter.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationSnapshot.h"
#include "qor/parameters/Strategy.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/tools/ToolSpecification.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/MachineControl.h"
#include "standins/mastercam/Records.h"

namespace {

// Both benchmarks take their sizes from these constants, so a change here alters the simulated job
// and the plain loop together.
constexpr double kSide = 100;  // mm
constexpr double kCell = 0.1;  // the resolution the tolerance below gives
constexpr double kRadius = 3;
// Below the stock's top, which lies at z = 0 in both benchmarks.
constexpr double kDepth = -5;
// Less than the 6 mm tool diameter, so neighbouring rows overlap and a cell is cut by about three
// of them.
constexpr double kStepover = 2;

// The pocket's moves: rows kStepover apart, each cut into 1 mm moves.
std::vector<Vector3D> zigzag() {
    // With these constants there are 51 rows (y = 0, 2, ... 100) of 101 points each, 5151 in all.
    // The step of 2 is exact in a double, so the row at y = 100 is not lost to rounding.
    std::vector<Vector3D> points;
    bool right = true;
    for (double y = 0; y <= kSide; y += kStepover) {
        for (int k = 0; k <= static_cast<int>(kSide); ++k) {
            points.emplace_back(right ? k : kSide - k, y, kDepth);
        }
        // Every other row runs backwards, so a row starts at the x where the last one ended and
        // the link between them is a single 2 mm move in y.
        right = !right;
    }
    return points;
}

// Holds a host with two operations: source_ carries the tool and the zigzag as its NCI, own_ is
// the one whose rest material is generated from it. The constructor does this once, outside the
// timed loop; run() can then be repeated on the same data.
class RestMaterialJob {
public:
    RestMaterialJob() {
        getNativeLocale(u"Built-in");
        ApplicationContext::create();
        mastercam::op_group group = mastercam::control::makeMachineGroup(1, 1);
        group.stock_kind = mastercam::STOCK_BOX;
        for (double& size : group.stock_size) {
            size = kSide;
        }
        // The loop above made all sizes 100; only the height differs.
        group.stock_size[2] = 20;
        // Point 0 is the low corner (0, 0, -20) and the other 23 all repeat the high corner (100,
        // 100, 0), so the points span the box of stock_size with its top at z = 0.
        for (int i = 0; i < 24; ++i) {
            group.outline[i][0] = i == 0 ? 0 : kSide;
            group.outline[i][1] = i == 0 ? 0 : kSide;
            group.outline[i][2] = i == 0 ? -20 : 0;
        }
        mastercam::control::setMachineGroup(group);
        mastercam::control::setActiveMachineGroup(1);

        mastercam::operation record;
        // Fields not set below stay zero in both operations, which are added from this one record.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = 3;
        source_ = mastercam::control::addOperation(record);
        record.opcode = mastercam::OP_TYPE_CHOOK;
        own_ = mastercam::control::addOperation(record);
        MasterCam::beginSession();
        mastercam::Operation operation(static_cast<uint32_t>(source_));
        ToolSpecification tool;
        tool.type = TOOL_FLAT_END_MILL;
        tool.unit = UNIT_MILLIMETERS;
        // Gives 6 mm, the same disk that the plain loop stamps with kRadius.
        tool.diameter = 2 * kRadius;
        tool.fluteLength = 20;
        tool.shoulderLength = 25;
        operation.setTool(0, tool);
        MasterCam::flush(operation);

        points_ = zigzag();
        mastercam::BinaryNCIWriter writer(source_);
        writer.beginDocument();
        writer.setContext(NCContext());
        writer.beginSection();
        writer.toolChange();
        // Starts above the stock, so the first linear move, to (0, 0, -5), is a straight plunge.
        writer.rapid(Vector3D(0, 0, 10), 0);
        for (const Vector3D& point : points_) {
            writer.linear(point, 500, 0);
        }
        writer.endSection();
        writer.endDocument();
    }
    ~RestMaterialJob() { ApplicationContext::destroy(); }

    bool run() {
        // The session, snapshots and parameters are set up anew on each call, so their cost is
        // part of the measured time.
        MasterCam::beginSession();
        Regenerate regeneration{OperationSnapshot(mastercam::Operation(static_cast<uint32_t>(own_)))};
        regeneration.paths.intermediateFolder = toWide(qorbench::scratchFolder().string());
        regeneration.parameters = Parameters(Strategy::POCKET, UNIT_MILLIMETERS);
        regeneration.parameters.set(ParameterID::TOLERANCE, kCell);
        regeneration.parameters.set(ParameterID::REST_MATERIAL_ADJUSTMENT_MODE, 0);
        std::vector<OperationSnapshot> sources{
            OperationSnapshot(mastercam::Operation(static_cast<uint32_t>(source_)))};
        double restData = 0;
        return regeneration.generateRestMaterial(sources, restData);
    }
    const std::vector<Vector3D>& points() const { return points_; }

private:
    // Declared first, so it exists before the constructor's body uses the host and is destroyed
    // last, after the destructor has ended the application context.
    mastercam::control::HostScope host_;
    int32_t source_ = 0;
    int32_t own_ = 0;
    std::vector<Vector3D> points_;
};

// 100 / 0.1 gives 1000 cells a side, so 1,000,000. It stays a double because the product with 5151
// moves already exceeds a 32-bit integer.
double cellCount() {
    const double side = kSide / kCell;
    return side * side;
}

void BM_RestMaterialRoad(benchmark::State& state) {
    RestMaterialJob job;
    for (auto _ : state) {
        if (!job.run()) {
            state.SkipWithError("rest material failed");
            break;
        }
    }
    const double moves = static_cast<double>(job.points().size());
    state.counters["moves"] = moves;
    state.counters["cells"] = cellCount();
    // kIsRate divides the total by the elapsed time, which is wall time because of UseRealTime
    // below.
    state.counters["cells x moves/s"] = benchmark::Counter(
        cellCount() * moves * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RestMaterialRoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain loop: the grid filled with the stock's top, then the tool's disk
// stamped at every cell's step along each move.
void BM_PlainHeightMap(benchmark::State& state) {
    const std::vector<Vector3D> points = zigzag();
    const int side = static_cast<int>(kSide / kCell);
    std::vector<float> grid(static_cast<size_t>(side) * static_cast<size_t>(side));
    // The radius in cells, rounded up: 3 / 0.1 gives 30.
    const int reach = static_cast<int>(std::ceil(kRadius / kCell));
    for (auto _ : state) {
        // Each iteration starts from uncut stock, with its top at 0.
        std::fill(grid.begin(), grid.end(), 0.0f);
        for (size_t m = 1; m < points.size(); ++m) {
            const Vector3D& a = points[m - 1];
            const Vector3D& b = points[m];
            // A 1 mm move gives 10 steps and the 2 mm link 20. The minimum of 1 keeps a move
            // shorter than a cell from dividing by zero below.
            const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / kCell));
            for (int s = 0; s <= steps; ++s) {
                const double t = static_cast<double>(s) / steps;
                const double cx = (a.x + (b.x - a.x) * t) / kCell;
                const double cy = (a.y + (b.y - a.y) * t) / kCell;
                const auto z = static_cast<float>(a.z + (b.z - a.z) * t);
                // The square around the disk, clipped to the grid because the path runs along the
                // stock's edges: at cx = 1000 the columns are 970 to 999.
                const int i0 = std::max(0, static_cast<int>(cx) - reach);
                const int i1 = std::min(side - 1, static_cast<int>(cx) + reach);
                const int j0 = std::max(0, static_cast<int>(cy) - reach);
                const int j1 = std::min(side - 1, static_cast<int>(cy) + reach);
                for (int j = j0; j <= j1; ++j) {
                    for (int i = i0; i <= i1; ++i) {
                        const double dx = i - cx;
                        const double dy = j - cy;
                        // Compares squared distances in cells, here against 900, which spares a
                        // square root per cell.
                        if (dx * dx + dy * dy <= static_cast<double>(reach * reach)) {
                            float& cell = grid[static_cast<size_t>(j) * static_cast<size_t>(side) +
                                               static_cast<size_t>(i)];
                            // Keeps the lowest height, so overlapping stamps never raise a cell
                            // that is already cut.
                            cell = std::min(cell, z);
                        }
                    }
                }
            }
        }
        // Keeps the compiler from dropping the stamping, whose result is not read otherwise.
        benchmark::DoNotOptimize(grid.data());
    }
    // The point count again, as for the road, so both rates multiply the same cells and moves per
    // iteration.
    const double moves = static_cast<double>(points.size());
    state.counters["moves"] = moves;
    state.counters["cells x moves/s"] = benchmark::Counter(
        cellCount() * moves * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainHeightMap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

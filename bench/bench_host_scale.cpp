// The host program's whole run of one parallel finishing operation
// ("qorhost run PART --op parallel") on parts of growing size: the same
// surface each time, the sample mould's heights sampled on a 1.25 mm grid
// (12,288 triangles), every triangle cut into n x n smaller ones lying in its
// plane, so that the toolpath stays the same while the triangles grow to
// about 110 k, 1 M and 4 M. Each run is a child process; the benchmark gives
// its processor time ("CPU-s", every thread of the child), its peak resident
// set, and, from the run on the plain grid as the base, the processor time
// and the peak memory each added triangle costs. Beside them, in this
// process, the drop-cutter's own share of the same job: the index built over
// the triangles ("index-CPU-s") and the raster cut over it with the ball and
// the raster the operation uses ("cut-CPU-s"), and the child's processor time
// as a multiple of the two together ("CPU/drop-cutter").

#include <sys/resource.h>
#include <time.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/os/Processes.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/tools/ToolSpecification.h"
#include "samples/MouldShape.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Records.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/Raster.h"

namespace control = mastercam::control;
namespace fs = std::filesystem;
using qorbench::scratchFolder;

namespace {

constexpr double kGrid = 1.25;
constexpr double kMegabyte = 1024.0 * 1024.0;
// The ball the sheet's first tool is, and the raster the operation cuts with.
constexpr double kBallRadius = 3;

// The mould's heights on the grid, two triangles a cell, counter-clockwise
// seen from above.
std::vector<xqk::cam::Triangle> gridTriangles() {
    const int nx = static_cast<int>(std::lround(mould::kStockSize[0] / kGrid));
    const int ny = static_cast<int>(std::lround(mould::kStockSize[1] / kGrid));
    auto at = [](int i, int j) {
        const double x = i * kGrid;
        const double y = j * kGrid;
        return Vector3D(x, y, mould::height(x, y));
    };
    std::vector<xqk::cam::Triangle> triangles;
    triangles.reserve(static_cast<size_t>(2 * nx * ny));
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return triangles;
}

// Each triangle cut into n x n, in its plane and with its winding. Points are
// rounded to floats, as the host keeps them.
std::vector<xqk::cam::Triangle> subdivide(const std::vector<xqk::cam::Triangle>& coarse, int n) {
    auto rounded = [](const Vector3D& p) {
        return Vector3D(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    };
    std::vector<xqk::cam::Triangle> fine;
    fine.reserve(coarse.size() * static_cast<size_t>(n * n));
    for (const xqk::cam::Triangle& t : coarse) {
        const Vector3D u = (t.b - t.a) * (1.0 / n);
        const Vector3D v = (t.c - t.a) * (1.0 / n);
        auto point = [&](int i, int j) { return rounded(t.a + u * i + v * j); };
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i + j < n; ++i) {
                fine.push_back({point(i, j), point(i + 1, j), point(i, j + 1)});
                if (i + j + 1 < n) {
                    fine.push_back({point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)});
                }
            }
        }
    }
    return fine;
}

void addBall() {
    mastercam::tp_tool tool;
    std::memset(static_cast<void*>(&tool), 0, sizeof tool);
    tool.slot = mould::kBall6;
    tool.tool_no = mould::kBall6;
    tool.type = static_cast<int16_t>(MasterCam::toHostToolType(TOOL_BALL_END_MILL));
    tool.dia = 2 * kBallRadius;
    tool.crad = kBallRadius;
    tool.metric = 1;
    tool.layout = mastercam::CLASSIC_LAYOUT_EXTENDED;
    tool.radial_step[0] = 100;
    tool.axial_step[0] = 100;
    tool.flutes = 2;
    tool.feed = 2000;
    tool.plunge = 500;
    tool.retract = 3000;
    tool.rpm = 12000;
    tool.flute_len = 20;
    tool.shoulder_len = 30;
    tool.body_len = 50;
    tool.shaft_dia = 2 * kBallRadius;
    const std::u16string name = u"6 mm ball";
    std::copy(name.begin(), name.end(), tool.name);
    control::setTool(tool);
}

// A part of the stock, the ball and the triangles as one surface.
void writePart(const std::string& path, const std::vector<xqk::cam::Triangle>& triangles) {
    control::HostScope host;
    control::setTime(mould::kPartTime);
    control::setDocumentUnit(control::DocumentUnit::METRIC);
    mastercam::op_group group = control::makeMachineGroup(1, 1);
    group.stock_kind = mastercam::STOCK_BOX;
    for (int axis = 0; axis < 3; ++axis) {
        group.stock_size[axis] = mould::kStockSize[axis];
    }
    for (int corner = 0; corner < 24; ++corner) {
        const int c = corner % 8;
        group.outline[corner][0] = (c & 1) != 0 ? mould::kStockSize[0] : 0;
        group.outline[corner][1] = (c & 2) != 0 ? mould::kStockSize[1] : 0;
        group.outline[corner][2] = (c & 4) != 0 ? mould::kStockSize[2] : 0;
    }
    control::setMachineGroup(group);
    addBall();
    control::MeshSpec mesh;
    mesh.points.reserve(9 * triangles.size());
    mesh.indices.reserve(3 * triangles.size());
    for (const xqk::cam::Triangle& t : triangles) {
        for (const Vector3D* p : {&t.a, &t.b, &t.c}) {
            mesh.indices.push_back(static_cast<int32_t>(mesh.points.size() / 3));
            mesh.points.insert(mesh.points.end(), {static_cast<float>(p->x), static_cast<float>(p->y),
                                                   static_cast<float>(p->z)});
        }
    }
    control::addSurface(mesh);
    MasterCam::invalidateSession();
    control::savePartFile(path);
}

double childSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double processSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct HostRun {
    double cpu = 0;
    double peakMegabytes = 0;
    std::string failure;
};

// The host program built with this benchmark, or another one named by
// QOR_HOST_SCALE_PROGRAM (an older build, run beside this one).
std::string hostProgram() {
    const char* other = std::getenv("QOR_HOST_SCALE_PROGRAM");
    return other != nullptr && *other != '\0' ? other : QOR_HOST_PROGRAM;
}

HostRun runHost(const std::string& part, const std::string& name) {
    HostRun run;
    const std::string out = (scratchFolder() / (name + "-out")).string();
    const std::string log = (scratchFolder() / (name + ".txt")).string();
    int status = -1;
    uint64_t resident = 0;
    const double before = childSeconds();
    const int error = platform::runChildToEnd({hostProgram(), "run", part, "--op", "parallel", "--out", out},
                                              log, status, resident);
    run.cpu = childSeconds() - before;
    run.peakMegabytes = static_cast<double>(resident) / kMegabyte;
    if (error != 0 || status != 0) {
        run.failure = "the host program's run failed (error " + std::to_string(error) + ", exit status " +
                      std::to_string(status) + "; its output: " + log + ")";
    }
    return run;
}

// The runs are slow and the base is shared: each part is made and run once.
struct Measured {
    size_t triangles = 0;
    HostRun host;
    double indexCpu = 0;
    double cutCpu = 0;
};

const Measured& measure(int n) {
    static std::map<int, Measured> done;
    auto found = done.find(n);
    if (found != done.end()) {
        return found->second;
    }
    Measured m;
    std::vector<xqk::cam::Triangle> triangles = subdivide(gridTriangles(), n);
    m.triangles = triangles.size();
    const std::string part = (scratchFolder() / ("scale-" + std::to_string(n) + ".part")).string();
    writePart(part, triangles);
    m.host = runHost(part, "scale-" + std::to_string(n));
    fs::remove(part);
    fs::remove(part + ".meshes.stl");

    // The drop-cutter's work on the same triangles: the operation's defaults
    // (stepover, tolerance, zig-zag at 0 degrees) over the whole part.
    double start = processSeconds();
    xqk::cam::MeshIndex index(std::move(triangles), kBallRadius);
    m.indexCpu = processSeconds() - start;
    xqk::cam::DropCutter cutter(index, {kBallRadius, kBallRadius, 0, 0});
    xqk::cam::RasterParameters raster;
    raster.tolerance = 0.01;
    raster.stepover = 1;
    raster.direction = xqk::cam::RasterDirection::kZigZag;
    start = processSeconds();
    xqk::cam::Toolpath path = xqk::cam::parallelFinishing(cutter, raster);
    m.cutCpu = processSeconds() - start;
    benchmark::DoNotOptimize(path);
    return done.emplace(n, std::move(m)).first->second;
}

void BM_HostRunParallel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Measured* m = nullptr;
    for (auto _ : state) {
        m = &measure(n);
    }
    if (!m->host.failure.empty()) {
        state.SkipWithError(m->host.failure.c_str());
        return;
    }
    state.counters["triangles"] = static_cast<double>(m->triangles);
    state.counters["CPU-s"] = m->host.cpu;
    state.counters["maxrss-MB"] = m->host.peakMegabytes;
    state.counters["index-CPU-s"] = m->indexCpu;
    state.counters["cut-CPU-s"] = m->cutCpu;
    state.counters["CPU/drop-cutter"] = m->host.cpu / (m->indexCpu + m->cutCpu);
    if (n > 1) {
        const Measured& base = measure(1);
        const double added = static_cast<double>(m->triangles - base.triangles);
        state.counters["us/triangle"] = (m->host.cpu - base.host.cpu) / added * 1e6;
        state.counters["bytes/triangle"] =
            (m->host.peakMegabytes - base.host.peakMegabytes) * kMegabyte / added;
    }
}

}  // namespace

// The plain grid first (the base), then about 110 k, 1 M and 4 M triangles.
BENCHMARK(BM_HostRunParallel)
    ->Arg(1)
    ->Arg(3)
    ->Arg(9)
    ->Arg(18)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

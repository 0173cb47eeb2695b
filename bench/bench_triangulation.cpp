// Triangulation of host geometry: facets per second from a host solid face or
// surface of 1 M triangles (a surface shares each point among its triangles,
// as the host's meshes do) through the triangulator (transform, normals, colour, the
// 862-facet buffer) into a binary STL file, beside a plain write of the same
// bytes in the writer's block size (with the sync the writer's end does, or
// without), and beside the triangulation into a sink that only counts. The
// regeneration's part STL adds the tool-plane placement in millimetres, the
// box of the facets and the record in the part file's cache.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "bench/BenchSupport.h"
#include "geometry/BinarySTLWriter.h"
#include "qor/ApplicationContext.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/MastercamTriangulator.h"
#include "qor/mastercam/Operation.h"
#include "qor/regeneration/Regenerate.h"
#include "standins/mastercam/GlobalsControl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/SurfaceControl.h"

namespace fs = std::filesystem;
using qorbench::scratchFolder;
namespace control = mastercam::control;

namespace {

constexpr int kColumns = 1000, kRows = 500;
constexpr size_t kFacets = size_t(kColumns) * kRows * 2;
constexpr size_t kFileBytes = kBinarySTLHeaderSize + kFacets * kBinarySTLRecordSize;

// A host with one operation whose drive geometry is a wavy grid: one face of
// a solid, or one surface.
struct Part {
    control::HostScope host;
    int32_t opId = 0;

    explicit Part(bool surface = false) {
        control::MeshSpec mesh;
        mesh.points.reserve(size_t(kColumns + 1) * (kRows + 1) * 3);
        for (int j = 0; j <= kRows; ++j) {
            for (int i = 0; i <= kColumns; ++i) {
                mesh.points.insert(mesh.points.end(), {float(i) * 0.1f, float(j) * 0.1f,
                                                       float(std::sin(i * 0.05) * std::cos(j * 0.05))});
            }
        }
        mesh.indices.reserve(kFacets * 3);
        for (int j = 0; j < kRows; ++j) {
            for (int i = 0; i < kColumns; ++i) {
                const int32_t a = j * (kColumns + 1) + i, b = a + 1, c = a + kColumns + 1, d = c + 1;
                mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
            }
        }
        mastercam::operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        opId = control::addOperation(record);
        if (surface) {
            control::addToolpathGeometry(opId, control::addSurface(mesh), false);
            return;
        }
        mastercam::DB_LIST_ENT* solid = control::addSolid({mesh});
        control::addFaceSelection(opId, solid, {{control::solidFaces(solid)[0], 0, 0}});
    }
};

void report(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
    state.counters["facets/s"] =
        benchmark::Counter(double(state.iterations()) * double(kFacets), benchmark::Counter::kIsRate);
}

// Argument 0: the solid face, 1: the surface.
void BM_TriangulateToBinarySTL(benchmark::State& state) {
    Part part(state.range(0) != 0);
    std::u16string path = fromUTF8((scratchFolder() / "part.stl").string());
    for (auto _ : state) {
        MastercamTriangulator triangulator;
        triangulator.operationId = uint32_t(part.opId);
        triangulator.tolerance = 0.01;
        BinarySTLWriter writer(path);
        if (triangulator.triangulate(static_cast<ColorFacetStream*>(&writer)) != 0 ||
            writer.getWrittenCount() != kFacets) {
            state.SkipWithError("triangulation failed");
            return;
        }
    }
    report(state);
}
BENCHMARK(BM_TriangulateToBinarySTL)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The regeneration's part STL of the same face, in an inch document (scaled
// to millimetres) with the tool plane moved off the origin.
void BM_GeneratePartStereolithography(benchmark::State& state) {
    Part part(state.range(0) != 0);
    control::setDocumentUnit(control::DocumentUnit::ENGLISH);
    MasterCam::beginSession();
    ApplicationContext::create();
    Regenerate regeneration{OperationSnapshot(mastercam::Operation(uint32_t(part.opId)))};
    regeneration.paths.partPath = fromUTF8((scratchFolder() / "part1.stl").string());
    regeneration.parameters.toolView.origin = Vector3D(10, 0, 0);
    for (auto _ : state) {
        regeneration.generateStereolithography(regeneration.paths.partPath, 0.01, true, false);
        if (regeneration.hasFailed()) {
            state.SkipWithError("stereolithography failed");
            break;
        }
    }
    ApplicationContext::destroy();
    MasterCam::invalidateSession();
    report(state);
}
BENCHMARK(BM_GeneratePartStereolithography)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

class CountingSink final : public ColorFacetStream {
public:
    bool begin() override { return true; }
    bool addColorFacets(const ColorFacet* facets, size_t n) override {
        benchmark::DoNotOptimize(facets);
        count += n;
        return true;
    }
    bool end() override { return true; }
    size_t count = 0;
};

// Without the file: host mesh to facets only.
void BM_TriangulateToSink(benchmark::State& state) {
    Part part(state.range(0) != 0);
    for (auto _ : state) {
        MastercamTriangulator triangulator;
        triangulator.operationId = uint32_t(part.opId);
        triangulator.tolerance = 0.01;
        CountingSink sink;
        if (triangulator.triangulate(&sink) != 0 || sink.count != kFacets) {
            state.SkipWithError("triangulation failed");
            return;
        }
    }
    report(state);
}
BENCHMARK(BM_TriangulateToSink)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same bytes written plainly in the writer's block size.
void BM_RawWrite(benchmark::State& state) {
    if (!qorbench::rawWriteLoop(state, (scratchFolder() / "raw.bin").string(), kFileBytes,
                                BinarySTLWriter::kBlockRecords * kBinarySTLRecordSize)) {
        return;
    }
    report(state);
}
BENCHMARK(BM_RawWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

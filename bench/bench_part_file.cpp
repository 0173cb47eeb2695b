// The host's part file with one large surface: the load (the mesh file's
// records read and their equal corners welded into shared points) and the
// save (the triangles written back as records with their normals), for a
// height field of 2 n^2 triangles in rows, each triangle's corners apart as a
// converter hands them over.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "bench/BenchSupport.h"
#include "standins/mastercam/HostControl.h"

namespace {

namespace control = mastercam::control;

control::MeshSpec gridSurface(int n) {
    constexpr float kStep = 0.5f;
    auto height = [](int i, int j) {
        return static_cast<float>(2 * std::sin(i * 0.05) * std::cos(j * 0.07));
    };
    control::MeshSpec mesh;
    mesh.points.reserve(18 * static_cast<size_t>(n) * static_cast<size_t>(n));
    mesh.indices.reserve(6 * static_cast<size_t>(n) * static_cast<size_t>(n));
    auto corner = [&](int i, int j) {
        mesh.indices.push_back(static_cast<int32_t>(mesh.points.size() / 3));
        mesh.points.insert(mesh.points.end(), {i * kStep, j * kStep, height(i, j)});
    };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            corner(i, j), corner(i + 1, j), corner(i + 1, j + 1);
            corner(i, j), corner(i + 1, j + 1), corner(i, j + 1);
        }
    }
    return mesh;
}

// The part of an n x n grid, saved once per process.
const std::string& gridPart(int n) {
    static std::map<int, std::string> parts;
    auto found = parts.find(n);
    if (found == parts.end()) {
        const std::string path =
            (qorbench::scratchFolder() / ("grid-" + std::to_string(n) + ".part")).string();
        control::HostScope host;
        control::addSurface(gridSurface(n));
        control::savePartFile(path);
        found = parts.emplace(n, path).first;
    }
    return found->second;
}

void BM_PartFileLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string& path = gridPart(n);
    for (auto _ : state) {
        control::HostScope host;
        control::loadPartFile(path);
    }
    state.SetItemsProcessed(state.iterations() * 2 * n * n);
}
BENCHMARK(BM_PartFileLoad)->Arg(235)->Arg(707)->Unit(benchmark::kMillisecond);

void BM_PartFileSave(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string& path = gridPart(n);
    control::HostScope host;
    control::loadPartFile(path);
    const std::string copy = path + ".copy";
    for (auto _ : state) {
        control::savePartFile(copy);
    }
    state.SetItemsProcessed(state.iterations() * 2 * n * n);
}
BENCHMARK(BM_PartFileSave)->Arg(235)->Arg(707)->Unit(benchmark::kMillisecond);

}  // namespace

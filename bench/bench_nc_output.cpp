// The output road of a regeneration: toolpath binder -> mapping stream -> a sink
// that accepts everything, in input moves per second, beside a plain loop that
// copies the same move records. The toolpath is a zigzag of cutting passes with
// lead-ins, rapids and a rounded corner at the end of every pass. With argument 1
// the corners are linearised at 0.01 instead of kept as arcs.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/Vector3D.h"
#include "nc/NCMappingStream.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCStreamDefaultImpl.h"
#include "nc/ToolpathToNCStreamBinder.h"

namespace {

struct Record {
    bool arc;
    int type;
    Vector3D to;
    Vector3D center;
};

const Vector3D UP(0, 0, 1);

// Passes of 200 cutting moves each, joined by a half-circle corner of radius 2.
std::vector<Record> makeToolpath(int passes) {
    std::vector<Record> records;
    for (int pass = 0; pass < passes; ++pass) {
        double y = 4.0 * pass;
        bool forward = pass % 2 == 0;
        double x0 = forward ? 0 : 100;
        double step = forward ? 0.5 : -0.5;
        records.push_back({false, MovementType::RAPID, Vector3D(x0, y, 5), {}});
        records.push_back({false, MovementType::LEAD_IN, Vector3D(x0, y, 0), {}});
        for (int i = 1; i <= 200; ++i)
            records.push_back(
                {false, MovementType::CUTTING, Vector3D(x0 + step * i, y, 0.01 * std::sin(i)), {}});
        double x1 = x0 + step * 200;
        records.push_back({true, MovementType::LEAD_OUT, Vector3D(x1, y + 4, 0), Vector3D(x1, y + 2, 0)});
    }
    return records;
}

void BM_BinderMappingSink(benchmark::State& state) {
    std::vector<Record> records = makeToolpath(50);
    NCStreamDefaultImpl sink;
    NCMappingStream mapping(&sink);
    mapping.scale = 1 / 25.4;
    mapping.linearizeTolerance = 0.01;
    mapping.arcMaximumRadius = 1e9;
    mapping.rapidFilter = 1;
    mapping.disableXYArcs = state.range(0) == 1;
    ToolpathToNCStreamBinder binder(&mapping);
    binder.defaultFeed = 1200;
    binder.leadInFeed = 300;
    for (auto _ : state) {
        bool ok = binder.begin();
        for (const Record& r : records)
            ok = ok && (r.arc ? binder.arc(r.center, r.to, UP, r.type) : binder.move(r.to, r.type));
        ok = ok && binder.end();
        if (!ok)
            state.SkipWithError("the chain refused a move");
        benchmark::DoNotOptimize(mapping.stats);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records.size()));
    state.counters["linear_out"] =
        static_cast<double>(mapping.stats.linearMoves) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BinderMappingSink)->Arg(0)->Arg(1);

// The reference: the same records copied one by one into a reused vector.
void BM_CopyRecords(benchmark::State& state) {
    std::vector<Record> records = makeToolpath(50);
    std::vector<Record> copy;
    copy.reserve(records.size());
    for (auto _ : state) {
        copy.clear();
        for (const Record& r : records)
            copy.push_back(r);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records.size()));
}
BENCHMARK(BM_CopyRecords);

}  // namespace

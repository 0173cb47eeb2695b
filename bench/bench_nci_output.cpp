// Kernel segments per second through a regeneration's output to NCI: the
// replay into the regeneration's stream, the binder and the mapping stream,
// once into a sink that takes everything (the chain's own cost) and once
// through writeNCI into the host's NCI (the NCI writer's records and the
// host's section). Beside them, the bytes the host stores for the same
// records in one sequential write to a file.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/locale/LocaleTable.h"
#include "bench/BenchSupport.h"
#include "nc/NCMappingStream.h"
#include "nc/NCStreamDefaultImpl.h"
#include "nc/ToolpathToNCStreamBinder.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/kernel/KernelUtility.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/output/ToolpathReplay.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Nci.h"
#include "standins/mastercam/NciControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/Records.h"

namespace {

using Segment = KernelUtility::ToolpathSegment;

// A zig-zag raster: lines along X joined by half circles in the XY plane, one
// segment in two an arc, after a rapid to the start.
std::vector<Segment> raster(int64_t count) {
    std::vector<Segment> segments;
    segments.reserve(static_cast<size_t>(count));
    Segment start;
    start.type = 0;
    start.moveKind = 3;
    start.z = 5;
    segments.push_back(start);
    const double length = 50;
    const double step = 0.5;
    for (int64_t i = 1; static_cast<int64_t>(segments.size()) < count; ++i) {
        const double y = step * static_cast<double>((i - 1) / 2);
        const bool forward = ((i - 1) / 2) % 2 == 0;
        Segment s;
        s.moveKind = 1;
        if (i % 2 == 1) {
            s.type = 1;
            s.x = forward ? length : 0;
            s.y = y;
            s.z = -1 - 0.001 * static_cast<double>(i % 100);
        } else {
            s.type = 2;
            s.plane = 0;
            s.direction = forward ? 3 : 2;
            s.x = forward ? length : 0;
            s.y = y + step;
            s.z = segments.back().z;
            s.cx = s.x;
            s.cy = y + step / 2;
            s.cz = s.z;
        }
        segments.push_back(s);
    }
    return segments;
}

int32_t addOperation() {
    auto record = std::make_unique<mastercam::operation>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::operation));
    record->opcode = mastercam::OP_TYPE_CHOOK;
    return mastercam::control::addOperation(*record);
}

// The host with one operation and the add-in's context, for one benchmark.
struct Host {
    Host() {
        getNativeLocale(u"Built-in");
        id = addOperation();
        MasterCam::beginSession();
        ApplicationContext::create();
        Options::options().setBeepOnCompletion(false);
        Options::options().setIntermediatePolicy(Options::KEEP_INTERMEDIATE_FILES);
    }
    ~Host() {
        ApplicationContext::destroy();
        MasterCam::invalidateSession();
    }
    std::unique_ptr<Regenerate> regeneration() const {
        auto run =
            std::make_unique<Regenerate>(OperationSnapshot(mastercam::Operation(static_cast<uint32_t>(id))));
        run->parameters = Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS);
        run->parameters.tool.cuttingFeedrate = 1000;
        run->parameters.tool.plungeFeedrate = 300;
        return run;
    }

    mastercam::control::HostScope scope;
    int32_t id = 0;
};

void BM_NCIOutputIntoNullSink(benchmark::State& state) {
    Host host;
    const std::vector<Segment> segments = raster(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<Regenerate> run = host.regeneration();
        NCStreamDefaultImpl sink;
        // The mapping stream's arc settings of a millimetre parallel set, as writeNCI takes them.
        NCMappingStream mapping(&sink);
        mapping.linearizeTolerance = 0.01;
        mapping.arcMinimumRadius = 0.05;
        mapping.arcMaximumRadius = 100000;
        mapping.arcMinimumChord = 0.05;
        ToolpathToNCStreamBinder binder(&mapping);
        binder.defaultFeed = 1000;
        run->chain.output = &binder;
        KernelSegmentReplay(segments).replay(*run);
        if (run->hasFailed()) {
            state.SkipWithError("the chain refused the toolpath");
            break;
        }
        benchmark::DoNotOptimize(mapping.stats.linearMoves);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NCIOutputIntoNullSink)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_NCIOutputIntoHostNCI(benchmark::State& state) {
    Host host;
    std::unique_ptr<Regenerate> run = host.regeneration();
    run->chain.kernelToolpath = raster(state.range(0));
    for (auto _ : state) {
        run->writeNCI();
        if (run->hasFailed()) {
            state.SkipWithError("writing the NCI failed");
            break;
        }
        run->flags.streamState = 0;
        mastercam::control::clearCalls();
    }
    // Counted as the host reads them, one at a time: a copy of every record
    // whole would take thousands of bytes for each of the few dozen stored.
    mastercam::CBnciReadWrite reader;
    const int records = reader.ReadSection(host.id, true, 0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["records"] = static_cast<double>(records);
    state.counters["stored_bytes"] = static_cast<double>(mastercam::control::nciStoredBytes(host.id));
}
BENCHMARK(BM_NCIOutputIntoHostNCI)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The floor of the file case: the bytes the host stores for the same
// toolpath's records (its NCI file's form of them), whole, in one sequential
// write to a file.
void BM_SameRecordsInOneSequentialWrite(benchmark::State& state) {
    std::string data;
    {
        Host host;
        std::unique_ptr<Regenerate> run = host.regeneration();
        run->chain.kernelToolpath = raster(state.range(0));
        run->writeNCI();
        const std::vector<uint8_t> stored = mastercam::control::nciSectionRecords(host.id);
        data.assign(stored.begin(), stored.end());
    }
    const std::string path = (qorbench::scratchFolder() / "nci.bin").string();
    for (auto _ : state) {
        // One write call takes at most 2 GiB on Linux: the bytes go in 1 GiB steps.
        if (!qorbench::writeRawFile(path, data, size_t{1} << 30, false)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
    state.counters["stored_bytes"] = static_cast<double>(data.size());
}
BENCHMARK(BM_SameRecordsInOneSequentialWrite)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

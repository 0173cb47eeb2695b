// The main job on the bundled sample part (samples/mould.part), split where
// its time goes, per operation: the triangulation of the part into the job's
// STL (the geometry preparation), the kernel run on the worker (the toolpath
// computed by the kernel library, polled every 5 ms instead of 2 s), the NCI
// output of the kernel's toolpath into the host, and the stock simulation of
// the whole job's NCI (the host program's stock after machining).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "bench/BenchSupport.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/OperationSnapshot.h"
#include "qor/regeneration/Regenerate.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/qorhost/StockAfterMachining.h"

namespace control = mastercam::control;
using qorbench::scratchFolder;

namespace {

// The sample part loaded into a host with the add-in's context, as the host
// program has it when it regenerates.
struct SampleJob {
    control::HostScope host;
    std::vector<int32_t> operations;

    SampleJob() {
        getNativeLocale(u"Built-in");
        control::loadPartFile(QOR_SAMPLE_PART);
        ApplicationContext::create();
        Options::options().setReuseStl(false);
        Options::options().setBeepOnCompletion(false);
        MasterCam::beginSession();
        OperationCache::refresh();
        for (const mastercam::operation* record : mastercam::TpMainOpMgr.GetMainOpList().ops) {
            operations.push_back(record->op_idn);
        }
    }
    ~SampleJob() {
        ApplicationContext::destroy();
        MasterCam::invalidateSession();
    }

    std::unique_ptr<Regenerate> regeneration(size_t index) const {
        MasterCam::beginSession();
        auto run = std::make_unique<Regenerate>(
            OperationSnapshot(mastercam::Operation(static_cast<uint32_t>(operations.at(index)))));
        run->intermediateFolder = fromUTF8(scratchFolder().string());
        run->kernelPollInterval = 5;
        run->createMessageEvent();
        run->secondEvent.create(true);
        return run;
    }
};

SampleJob& sample() {
    static SampleJob job;
    return job;
}

// The operation's geometry prepared: chains, part and check STL.
void BM_SampleTriangulation(benchmark::State& state) {
    const auto index = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<Regenerate> run = sample().regeneration(index);
        if (!run->prepareGeometry()) {
            state.SkipWithError("the geometry preparation failed");
            break;
        }
    }
}

// A regeneration of the operation with its geometry prepared (copied from
// `prepared`) and ready to run.
std::unique_ptr<Regenerate> readyToRun(size_t index, const Regenerate& prepared) {
    std::unique_ptr<Regenerate> run = sample().regeneration(index);
    run->partPath = prepared.partPath;
    run->checkPath = prepared.checkPath;
    run->geometryFlags = prepared.geometryFlags;
    run->collections = prepared.collections;
    run->parameters = prepared.parameters;
    run->operationCache = prepared.operationCache;
    run->secondEvent.set();  // the geometry is prepared
    return run;
}

// The operation prepared and computed by the kernel; null when either failed.
std::unique_ptr<Regenerate> computed(size_t index) {
    std::unique_ptr<Regenerate> prepared = sample().regeneration(index);
    if (!prepared->prepareGeometry()) {
        return nullptr;
    }
    std::unique_ptr<Regenerate> run = readyToRun(index, *prepared);
    run->run();
    return run->hasFailed() ? nullptr : std::move(run);
}

// The run on the worker after the preparation: cache decision, tool checks
// and the kernel job.
void BM_SampleKernel(benchmark::State& state) {
    const auto index = static_cast<size_t>(state.range(0));
    std::unique_ptr<Regenerate> prepared = sample().regeneration(index);
    if (!prepared->prepareGeometry()) {
        state.SkipWithError("the geometry preparation failed");
        return;
    }
    size_t segments = 0;
    for (auto _ : state) {
        std::unique_ptr<Regenerate> run = readyToRun(index, *prepared);
        run->run();
        if (run->hasFailed()) {
            state.SkipWithError("the kernel run failed");
            break;
        }
        segments = run->kernelToolpath.size();
    }
    state.counters["segments"] = static_cast<double>(segments);
}

// The kernel's toolpath through the output chain into the operation's NCI.
void BM_SampleNciOutput(benchmark::State& state) {
    const auto index = static_cast<size_t>(state.range(0));
    std::unique_ptr<Regenerate> run = computed(index);
    if (!run) {
        state.SkipWithError("the kernel run failed");
        return;
    }
    for (auto _ : state) {
        run->writeNCI();
    }
    state.counters["segments"] = static_cast<double>(run->kernelToolpath.size());
}

// The stock after machining of the whole job's NCI, as the host program
// writes it.
void BM_SampleSimulation(benchmark::State& state) {
    std::vector<int32_t> written;
    for (size_t index = 0; index < sample().operations.size(); ++index) {
        std::unique_ptr<Regenerate> run = computed(index);
        if (!run) {
            state.SkipWithError("the kernel run failed");
            return;
        }
        run->writeNCI();
        written.push_back(sample().operations[index]);
    }
    const std::string path = (scratchFolder() / "stock.stl").string();
    for (auto _ : state) {
        std::string error;
        if (!qorhost::writeStockAfterMachining(written, path, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}

}  // namespace

// Operations 1 to 5: parallel roughing, Z-level, parallel finishing, 2D pocket, drilling.
BENCHMARK(BM_SampleTriangulation)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleKernel)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleNciOutput)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleSimulation)->Unit(benchmark::kMillisecond);

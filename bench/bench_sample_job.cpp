// The main job on the bundled sample part (samples/mould.part), split where
// its time goes, per operation: the triangulation of the part into the job's
// STL (the geometry preparation), the kernel run on the worker (the toolpath
// computed by the kernel library, polled as the regeneration polls it), the
// NCI output of the kernel's toolpath into the host, the stock simulation of
// the whole job's NCI (the host program's stock after machining, written as
// its STL) and, apart, the writing of that stock's triangles as a binary STL.
// Each gives its wall time (real time) and "CPU-s", the processor time of the
// whole process per iteration, every thread included (the kernel and the
// simulation compute on threads of their own). Apart, the memory the whole job
// holds at its peak, per stage, and the peak resident set of the host
// program's whole run of the sample.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "bench/BenchSupport.h"
#include "geometry/BinarySTLWriter.h"
#include "geometry/FacetContainer.h"
#include "geometry/STLFile.h"
#include "nc/NCAnalyze.h"
#include "platform/os/Processes.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/OperationSnapshot.h"
#include "qor/regeneration/Regenerate.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/qorhost/NciProgram.h"
#include "standins/mastercam/qorhost/StockAfterMachining.h"

namespace control = mastercam::control;
using qorbench::scratchFolder;

// While `heapCounting` is set, the bytes C++ allocations take and give back
// (the kernel's, the host's, the add-in's and the simulation's: the shared
// libraries reach this program's operator new), as a change from when the
// counting began, and its highest since the last reset. Off, an allocation
// costs one more load, so that the timed benchmarks stay as they are.
namespace {

std::atomic<bool> heapCounting{false};
std::atomic<int64_t> heapChange{0};
std::atomic<int64_t> heapPeak{0};

void* countedAllocation(size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    if (heapCounting.load(std::memory_order_relaxed)) {
        const auto bytes = static_cast<int64_t>(malloc_usable_size(block));
        const int64_t now = heapChange.fetch_add(bytes, std::memory_order_relaxed) + bytes;
        int64_t peak = heapPeak.load(std::memory_order_relaxed);
        while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
        }
    }
    return block;
}

void countedRelease(void* block) noexcept {
    if (block != nullptr) {
        if (heapCounting.load(std::memory_order_relaxed)) {
            heapChange.fetch_sub(static_cast<int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
        }
        std::free(block);
    }
}

}  // namespace

void* operator new(size_t size) { return countedAllocation(size); }
void* operator new[](size_t size) { return countedAllocation(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAllocation(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { countedRelease(block); }
void operator delete[](void* block) noexcept { countedRelease(block); }
void operator delete(void* block, size_t) noexcept { countedRelease(block); }
void operator delete[](void* block, size_t) noexcept { countedRelease(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { countedRelease(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { countedRelease(block); }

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
        run->paths.intermediateFolder = fromUTF8(scratchFolder().string());

        run->createMessageEvent();
        run->preparation.secondEvent.create(true);
        return run;
    }
};

SampleJob& sample() {
    static SampleJob job;
    return job;
}

// Processor time of the whole process, every thread included.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Processor time per iteration of the state's loop, as "CPU-s".
class CpuClock {
public:
    CpuClock() : start_(processSeconds()) {}
    void report(benchmark::State& state) const {
        double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["CPU-s"] = (processSeconds() - start_) / iterations;
    }

private:
    double start_ = 0;
};

// The operation's geometry prepared: chains, part and check STL.
void BM_SampleTriangulation(benchmark::State& state) {
    const auto index = static_cast<size_t>(state.range(0));
    CpuClock cpu;
    for (auto _ : state) {
        std::unique_ptr<Regenerate> run = sample().regeneration(index);
        if (!run->prepareGeometry()) {
            state.SkipWithError("the geometry preparation failed");
            break;
        }
    }
    cpu.report(state);
}

// A regeneration of the operation with its geometry prepared (copied from
// `prepared`) and ready to run.
std::unique_ptr<Regenerate> readyToRun(size_t index, const Regenerate& prepared) {
    std::unique_ptr<Regenerate> run = sample().regeneration(index);
    run->paths.partPath = prepared.paths.partPath;
    run->paths.checkPath = prepared.paths.checkPath;
    run->preparation.geometryFlags = prepared.preparation.geometryFlags;
    run->preparation.collections = prepared.preparation.collections;
    run->parameters = prepared.parameters;
    run->operationCache = prepared.operationCache;
    run->preparation.secondEvent.set();  // the geometry is prepared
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
    CpuClock cpu;
    for (auto _ : state) {
        std::unique_ptr<Regenerate> run = readyToRun(index, *prepared);
        run->run();
        if (run->hasFailed()) {
            state.SkipWithError("the kernel run failed");
            break;
        }
        segments = run->chain.kernelToolpath.size();
    }
    cpu.report(state);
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
    CpuClock cpu;
    for (auto _ : state) {
        run->writeNCI();
    }
    cpu.report(state);
    state.counters["segments"] = static_cast<double>(run->chain.kernelToolpath.size());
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
    CpuClock cpu;
    for (auto _ : state) {
        std::string error;
        if (!qorhost::writeStockAfterMachining(written, path, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    cpu.report(state);
}

// The triangles of the sample's stock after machining (as the simulation
// stage writes them) written again as a binary STL.
void BM_SampleStockWriting(benchmark::State& state) {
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
    const std::string stock = (scratchFolder() / "stock.stl").string();
    std::string error;
    PrimaryFacetContainer facets;
    if (!qorhost::writeStockAfterMachining(written, stock, error) || !readSTLFile(facets, fromUTF8(stock))) {
        state.SkipWithError(error.empty() ? "the stock could not be read back" : error.c_str());
        return;
    }
    const std::u16string copy = fromUTF8((scratchFolder() / "stock-copy.stl").string());
    CpuClock cpu;
    for (auto _ : state) {
        BinarySTLWriter writer(copy);
        if (!facets.exportTo(writer, nullptr)) {
            state.SkipWithError("the stock could not be written");
            break;
        }
    }
    cpu.report(state);
    state.counters["triangles"] = static_cast<double>(facets.getFacetCount());
}

constexpr double kMegabyte = 1e6;

// The heap counted from here on: what malloc holds now, every arena and
// mapped block included, is its start.
class HeapCount {
public:
    HeapCount() {
        const struct mallinfo2 held = mallinfo2();
        start_ = static_cast<double>(held.uordblks + held.hblkhd);
        heapChange.store(0);
        heapPeak.store(0);
        heapCounting.store(true);
    }
    ~HeapCount() { heapCounting.store(false); }
    double startMegabytes() const { return start_ / kMegabyte; }

    // The highest heap of a stage, from a reset at its start (the stages of
    // the job follow one another, so the job's peak is the highest of theirs).
    class Stage {
    public:
        explicit Stage(const HeapCount& count) : count_(count) { heapPeak.store(heapChange.load()); }
        double megabytes() const {
            return (count_.start_ + static_cast<double>(heapPeak.load())) / kMegabyte;
        }

    private:
        const HeapCount& count_;
    };

private:
    double start_ = 0;
};

// The process's resident high-water mark in megabytes after resetting it to
// the resident size now (Linux); negative where the system cannot.
bool resetResidentPeak() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }
double residentPeak() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) * 1024 / kMegabyte;
        }
    }
    return -1;
}

// The whole job as the host program runs it, one operation after the other:
// each prepared and computed by the kernel (the regeneration ends before the
// next), its NCI written and read back by the host's analyser, then the stock
// after machining of all of them. Counters: the heap held before the job
// ("heap-MB"), the highest heap during each stage over the operations and
// during the whole job (that start and the C++ allocations since, every
// thread's together; all in MB), the process's resident peak during the
// job, and its resident peak since it started (its maxrss: the sample's
// preparation, the job, and what the libraries loaded at start keep resident).
void BM_SamplePeakMemory(benchmark::State& state) {
    sample();
    double before = 0, kernel = 0, nci = 0, play = 0, stock = 0, resident = -1;
    double process = -1;
    for (auto _ : state) {
        process = std::max(process, residentPeak());  // before the reset below
        const bool residentKnown = resetResidentPeak();
        const HeapCount heap;
        before = heap.startMegabytes();
        std::vector<int32_t> written;
        for (size_t index = 0; index < sample().operations.size(); ++index) {
            const HeapCount::Stage computing(heap);
            std::unique_ptr<Regenerate> run = computed(index);
            if (!run) {
                state.SkipWithError("the kernel run failed");
                return;
            }
            kernel = std::max(kernel, computing.megabytes());
            const HeapCount::Stage writing(heap);
            run->writeNCI();
            nci = std::max(nci, writing.megabytes());
            run.reset();
            written.push_back(sample().operations[index]);
            const HeapCount::Stage playing(heap);
            NCAnalyze analyse;
            std::string error;
            if (!qorhost::playNci(written.back(), analyse, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            play = std::max(play, playing.megabytes());
        }
        const HeapCount::Stage simulating(heap);
        std::string error;
        if (!qorhost::writeStockAfterMachining(written, (scratchFolder() / "stock.stl").string(), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        stock = std::max(stock, simulating.megabytes());
        resident = residentKnown ? std::max(resident, residentPeak()) : -1;
    }
    state.counters["heap-MB"] = before;
    state.counters["kernel-peak-MB"] = kernel;
    state.counters["nci-peak-MB"] = nci;
    state.counters["play-peak-MB"] = play;
    state.counters["stock-peak-MB"] = stock;
    state.counters["job-peak-MB"] = std::max({kernel, nci, play, stock});
    state.counters["resident-peak-MB"] = resident;
    state.counters["process-maxrss-MB"] = process < 0 ? -1 : std::max(process, resident);
}

// The host program's whole run of the sample as scripts/run-sample starts it,
// in a process of its own: the stages above and also every operation's reports
// with the tool pictures, which the off-screen renderer draws. Counter: the
// run's peak resident set ("maxrss-MB", as /usr/bin/time reports it).
void BM_SampleHostRun(benchmark::State& state) {
    const std::string out = (scratchFolder() / "host-run").string();
    const std::string log = (scratchFolder() / "host-run.txt").string();
    double peak = 0;
    for (auto _ : state) {
        int status = -1;
        uint64_t resident = 0;
        const int error = platform::runChildToEnd({QOR_HOST_PROGRAM, "run", QOR_SAMPLE_PART, "--out", out},
                                                  log, status, resident);
        if (error != 0 || status != 0) {
            const std::string why = "the host program's run failed (error " + std::to_string(error) +
                                    ", exit status " + std::to_string(status) + "; its output: " + log + ")";
            state.SkipWithError(why.c_str());
            return;
        }
        peak = std::max(peak, static_cast<double>(resident) / kMegabyte);
    }
    state.counters["maxrss-MB"] = peak;
}

}  // namespace

// Operations 1 to 5: parallel roughing, Z-level, parallel finishing, 2D pocket, drilling.
BENCHMARK(BM_SampleTriangulation)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SampleKernel)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SampleNciOutput)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SampleSimulation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SampleStockWriting)->Unit(benchmark::kMillisecond)->UseRealTime();
// Memory, not time: one run of the whole job is enough.
BENCHMARK(BM_SamplePeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SampleHostRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

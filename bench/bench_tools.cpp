// Tool libraries: loading and saving a 10,000-tool library beside a bare
// libxml2 SAX2 pass over the same file and a save of the already built tree,
// and sorting 10,000 tools by each column beside sorting their bare keys.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/xml/DOM.h"
#include "bench/BenchSupport.h"
#include "qor/tools/ToolLibrary.h"

namespace {

// The benchmarks share one library of kTools entries, which sourceLibrary() builds once per
// process from fixed arithmetic, so each run sees the same data. libraryFile() saves that library
// once, and both the load benchmark and the bare parse read the resulting file. These shared
// values are made on first use, outside the timed stretches, so their cost stays out of the
// figures. The save benchmarks start from the library in memory, while the sort benchmarks work on
// copies, because the shared one has to keep its shuffled order.
constexpr int kTools = 10000;

ToolLibrary makeLibrary() {
    ToolLibrary library;
    for (int i = 0; i < kTools; ++i) {
        ToolSpecification tool;
        // 7919 is odd and so shares no factor with 4096: the first 4,096 numbers all differ and
        // come out of order (0, 3823, 3550, ...), then the cycle repeats. Among 10,000 tools each
        // number occurs two or three times, which gives a sort by number ties to handle.
        tool.number = static_cast<uint32_t>((i * 7919) % 4096);
        tool.type = 5 + i % 4;
        tool.unit = i % 3 == 0 ? 0 : 1;
        // The remainder is taken before the multiplication by 0.125: i = 1 gives 1 + 37 * 0.125 =
        // 5.625, and the values run from 1 to 25.875.
        tool.diameter = 1 + (i * 37) % 200 * 0.125;
        tool.cornerRadius = (i % 5) * 0.25;
        tool.taperAngle = i % 2 == 0 ? 0 : 3;
        tool.fluteLength = 25;
        tool.shoulderLength = 30;
        tool.bodyLength = 60;
        tool.shaftDiameter = 10;
        tool.holderSections = {{20, 40}, {30, 63}};
        tool.description =
            u"End mill " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u" of the shop";
        tool.manufacturer = u"Maker " + std::u16string(1, static_cast<char16_t>(u'a' + i % 7));
        tool.productId = u"P-" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
        tool.spindleSpeed = 12000;
        tool.cuttingFeedrate = 1500;
        tool.plungeFeedrate = 300;
        tool.retractionFeedrate = 5000;
        library.tools.push_back(tool);
    }
    return library;
}

const ToolLibrary& sourceLibrary() {
    static const ToolLibrary library = makeLibrary();
    return library;
}

// The lambda runs on the first call only; later calls return the stored path. A failed save aborts
// the process, as there is no benchmark state here to report the error through.
const std::u16string& libraryFile() {
    static const std::u16string path = [] {
        const std::u16string file = (qorbench::scratchFolder() / "large.tl.xml").u16string();
        if (!DOM::saveDocument(sourceLibrary().createDocument(), file)) {
            std::abort();
        }
        return file;
    }();
    return path;
}

void BM_ToolLibraryLoad(benchmark::State& state) {
    const std::u16string& path = libraryFile();
    for (auto _ : state) {
        // A new library per iteration, so no tools are carried over from the previous load. Its
        // destruction falls in the measured time as well.
        ToolLibrary library;
        if (!library.load(path)) {
            state.SkipWithError("the library does not load");
            return;
        }
        benchmark::DoNotOptimize(library.tools.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
BENCHMARK(BM_ToolLibraryLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSAX2Pass(benchmark::State& state) {
    const std::filesystem::path path(libraryFile());
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    // Without this mark libxml2 treats the handler as SAX1 and does not call startElementNs.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = [](void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**,
                                int, int, const xmlChar**) {};
    handler.characters = [](void*, const xmlChar*, int) {};
    for (auto _ : state) {
        xmlParserCtxtPtr context = xmlCreateFileParserCtxt(path.c_str());
        if (context == nullptr) {
            state.SkipWithError("libxml2 cannot open the library");
            return;
        }
        // The context owns the structure behind sax and frees it, so the contents are overwritten
        // and the pointer stays. This also replaces the default callbacks that would build a tree,
        // which leaves no document to free afterwards.
        std::memcpy(context->sax, &handler, sizeof handler);
        xmlCtxtUseOptions(context, XML_PARSE_NONET);
        xmlParseDocument(context);
        xmlFreeParserCtxt(context);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
BENCHMARK(BM_BareSAX2Pass)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ToolLibraryCreateAndSave(benchmark::State& state) {
    const ToolLibrary& library = sourceLibrary();
    const std::u16string path = (qorbench::scratchFolder() / "saved.tl.xml").u16string();
    for (auto _ : state) {
        // createDocument() runs inside the loop, so the time over BM_SaveBuiltTree is the cost of
        // building the tree. Each iteration writes to the same path.
        if (!DOM::saveDocument(library.createDocument(), path)) {
            state.SkipWithError("the library cannot be saved");
            return;
        }
    }
}
BENCHMARK(BM_ToolLibraryCreateAndSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: saving the same tree, built once.
void BM_SaveBuiltTree(benchmark::State& state) {
    const DOM::Node document = sourceLibrary().createDocument();
    const std::u16string path = (qorbench::scratchFolder() / "tree.tl.xml").u16string();
    for (auto _ : state) {
        if (!DOM::saveDocument(document, path)) {
            state.SkipWithError("the tree cannot be saved");
            return;
        }
    }
}
BENCHMARK(BM_SaveBuiltTree)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sorting a shuffled library by the column in the argument (8: the default order).
void BM_ToolLibrarySort(benchmark::State& state) {
    const auto column = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Sorting happens in place, so each iteration needs a fresh copy; otherwise all but the
        // first would sort tools already in order. The copying itself is not timed.
        ToolLibrary library = sourceLibrary();
        state.ResumeTiming();
        library.sort(column);
        benchmark::DoNotOptimize(library.tools.data());
    }
}
BENCHMARK(BM_ToolLibrarySort)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

// The reference: the same number of bare integer keys.
void BM_SortBareKeys(benchmark::State& state) {
    std::vector<uint32_t> keys;
    for (const ToolSpecification& tool : sourceLibrary().tools) {
        keys.push_back(tool.number);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Copied with the clock stopped for the same reason as in BM_ToolLibrarySort, which keeps
        // the two comparable.
        std::vector<uint32_t> copy = keys;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_SortBareKeys)->Unit(benchmark::kMicrosecond);

}  // namespace

// Parameters documents: writing one document per strategy (the DOM and its
// text) and reading it back, beside libxml2 parsing the same text into a tree
// and saving that tree as text.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/xml/DOM.h"
#include "qor/document/ParametersDocument.h"
#include "qor/parameters/Parameters.h"

namespace {

// Every strategy with a section, and drilling, which has none.
const std::vector<Strategy::Type> kStrategies = [] {
    std::vector<Strategy::Type> strategies;
    for (Strategy::Type strategy : Strategy::ALL) {
        // Keeps the order of Strategy::ALL. A strategy's position in this list is the argument its
        // benchmarks run with, so a change to the filter renumbers them; the label set in each
        // benchmark still tells the strategy.
        if (Strategy::is3D(strategy) && strategy != Strategy::MORPH) {
            strategies.push_back(strategy);
        }
    }
    return strategies;
}();

// The index is not checked here: the registrations at the end keep it between 0 and kStrategyCount
// - 1.
Strategy::Type strategyOf(const benchmark::State& state) {
    return kStrategies[static_cast<size_t>(state.range(0))];
}

// Source text for the reading and libxml2 benchmarks, which call it before their loops so that its
// cost is not timed.
std::u16string documentText(Strategy::Type strategy) {
    return DOM::getXML(createParametersDocument(Parameters(strategy, UNIT_MILLIMETERS), UNIT_MILLIMETERS));
}

void BM_WriteDocument(benchmark::State& state) {
    const Parameters set(strategyOf(state), UNIT_MILLIMETERS);
    size_t bytes = 0;
    for (auto _ : state) {
        // Both steps are timed, building the DOM and turning it into text; only the parameter set
        // is made beforehand.
        const std::u16string text = DOM::getXML(createParametersDocument(set, UNIT_MILLIMETERS));
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetLabel(getStrategyKeyName(strategyOf(state)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ReadDocument(benchmark::State& state) {
    const std::u16string text = documentText(strategyOf(state));
    const Parameters start(strategyOf(state), UNIT_MILLIMETERS);
    for (auto _ : state) {
        // Each read starts from a fresh copy, so no pass sees values left by the one before. The
        // copy is part of the measured time.
        Parameters target = start;
        if (!readParametersFromText(text, UNIT_MILLIMETERS, target)) {
            state.SkipWithError("the document does not read");
            break;
        }
        benchmark::DoNotOptimize(target);
    }
    state.SetLabel(getStrategyKeyName(strategyOf(state)));
    // Counted in UTF-8 bytes, although the reader is given UTF-16, so that the rate has the same
    // base as the libxml2 parse.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * toUTF8(text).size()));
}

// The floor for reading: libxml2 parsing the same UTF-8 text into a tree.
void BM_Libxml2Parse(benchmark::State& state) {
    // The conversion to UTF-8 is done once, outside the timing.
    const std::string text = toUTF8(documentText(strategyOf(state)));
    for (auto _ : state) {
        xmlDocPtr document =
            xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(document);
        // Each parse returns a new tree that the caller owns. Freeing it here keeps memory level
        // over the passes and counts the release in the time.
        xmlFreeDoc(document);
    }
    state.SetLabel(getStrategyKeyName(strategyOf(state)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The floor for the text form: libxml2 saving the parsed tree.
void BM_Libxml2Save(benchmark::State& state) {
    const std::string text = toUTF8(documentText(strategyOf(state)));
    // Parsed once before the loop, so only the saving is timed; the same tree serves every pass
    // and is freed after the last.
    xmlDocPtr document =
        xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
    for (auto _ : state) {
        xmlChar* saved = nullptr;
        int size = 0;
        // Allocates a new buffer on each call and hands it to the caller, hence the xmlFree in
        // every pass.
        xmlDocDumpMemory(document, &saved, &size);
        benchmark::DoNotOptimize(saved);
        xmlFree(saved);
    }
    xmlFreeDoc(document);
    state.SetLabel(getStrategyKeyName(strategyOf(state)));
    // The rate counts the parsed text's bytes, not the saved size, which keeps it on the same base
    // as the parse.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Must stay below kStrategies: objects at namespace scope are initialised in the order they are
// defined in a file, and the registrations below read this count during the same start-up.
const int64_t kStrategyCount = static_cast<int64_t>(kStrategies.size());

// DenseRange includes both ends, hence the - 1: five strategies would run as 0 to 4.
BENCHMARK(BM_WriteDocument)->DenseRange(0, kStrategyCount - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadDocument)->DenseRange(0, kStrategyCount - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libxml2Parse)->DenseRange(0, kStrategyCount - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libxml2Save)->DenseRange(0, kStrategyCount - 1)->Unit(benchmark::kMicrosecond);

}  // namespace

// The NC XML writer: lines per second and bytes per second for a program of
// feed moves and arcs, beside a buffered write of the very same bytes line by
// line (the cost of the output alone), and the "%g" number form through
// snprintf against std::to_chars.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/BufferedOutputStream.h"
#include "geometry/NCContext.h"
#include "geometry/NCTool.h"
#include "geometry/Vector3D.h"
#include "nc/NCMoveFlags.h"
#include "nc/XMLNCWriter.h"

namespace {

// Counts the bytes and keeps them when asked to.
class CountingSink final : public OutputStream {
public:
    size_t bytes = 0;
    std::string* keep = nullptr;

    size_t write(const void* data, size_t size) override {
        bytes += size;
        if (keep != nullptr)
            keep->append(static_cast<const char*>(data), size);
        return size;
    }
    void flush() override {}
    bool isOpen() override { return true; }
};

constexpr int kMoves = 100000;

// A zig-zag of feed moves with an arc at each turn and a rapid every 100 moves.
void pushProgram(NCStream& s) {
    s.beginDocument();
    s.setContext(NCContext());
    s.setTool(NCTool());
    s.toolChange();
    s.beginSection();
    for (int i = 0; i < kMoves; ++i) {
        double x = 0.013 * i;
        double y = 25.0 * std::sin(0.01 * i);
        if (i % 100 == 0)
            s.rapid(Vector3D(x, y, 5), 0);
        if (i % 10 == 9)
            s.arcCCW(Vector3D(x, y + 1, -1), Vector3D(x, y + 2, -1), Vector3D(0, 0, 1), 1200, 0);
        else
            s.linear(Vector3D(x, y, -1.25 + 0.001 * (i % 7)), i % 3 == 0 ? 800 : 1200,
                     (i % 100 == 1 ? NCMoveFlags::START : 0));
    }
    s.endSection();
    s.endDocument();
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    for (size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2)
        lines.push_back(text.substr(begin, end - begin));
    return lines;
}

const std::string& documentBytes() {
    static const std::string bytes = [] {
        std::string text;
        CountingSink sink;
        sink.keep = &text;
        XMLNCWriter writer(sink);
        pushProgram(writer);
        return text;
    }();
    return bytes;
}

void BM_XMLNCWriter_Program(benchmark::State& state) {
    size_t lines = splitLines(documentBytes()).size();
    size_t bytes = 0;
    for (auto _ : state) {
        CountingSink sink;
        XMLNCWriter writer(sink);
        pushProgram(writer);
        bytes = sink.bytes;
    }
    state.SetItemsProcessed(int64_t(state.iterations() * lines));
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_XMLNCWriter_Program)->Unit(benchmark::kMillisecond);

// The same lines through the same 64 KiB buffer, already formatted.
void BM_BufferedWrite_SameBytes(benchmark::State& state) {
    std::vector<std::string> lines = splitLines(documentBytes());
    for (auto _ : state) {
        CountingSink sink;
        BufferedOutputStream stream(&sink);
        for (const std::string& line : lines)
            stream.writeLine(line.data(), line.size());
        stream.flush();
        benchmark::DoNotOptimize(sink.bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * lines.size()));
    state.SetBytesProcessed(int64_t(state.iterations() * documentBytes().size()));
}
BENCHMARK(BM_BufferedWrite_SameBytes)->Unit(benchmark::kMillisecond);

std::vector<double> sampleNumbers() {
    std::vector<double> values;
    for (int i = 0; i < 4096; ++i)
        values.push_back(25.0 * std::sin(0.37 * i) + 0.001 * i);
    return values;
}

void BM_FormatG_snprintf(benchmark::State& state) {
    std::vector<double> values = sampleNumbers();
    char buffer[32];
    for (auto _ : state) {
        for (double v : values)
            benchmark::DoNotOptimize(std::snprintf(buffer, sizeof(buffer), "%g", v));
    }
    state.SetItemsProcessed(int64_t(state.iterations() * values.size()));
}
BENCHMARK(BM_FormatG_snprintf);

void BM_FormatG_toChars(benchmark::State& state) {
    std::vector<double> values = sampleNumbers();
    char buffer[32];
    for (auto _ : state) {
        for (double v : values)
            benchmark::DoNotOptimize(
                std::to_chars(buffer, buffer + sizeof(buffer), v, std::chars_format::general, 6).ptr);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * values.size()));
}
BENCHMARK(BM_FormatG_toChars);

}  // namespace

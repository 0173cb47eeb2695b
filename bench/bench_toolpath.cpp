// The in-memory toolpath: an NC program of 10 M moves stored through the
// NC-to-toolpath binder (moves/s, bytes per move) beside a copy of the same
// 20-byte records; the fragment sort beside std::stable_sort on the same keys;
// random lookups by distance on 10 M moves; replay of a raw cache file beside
// reading the same file in 64 KiB blocks.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/BufferedOutputStream.h"
#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/FileInputStream.h"
#include "base/FileOutputStream.h"
#include "bench/BenchSupport.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCStreamToToolpathBinder.h"
#include "nc/NCToolpath.h"
#include "nc/RawToolpathReader.h"
#include "nc/RawToolpathWriter.h"

namespace fs = std::filesystem;
using qorbench::scratchFolder;

namespace {

// A multiple of 1000, so the last row is complete and its final move carries the END flag.
constexpr size_t kMoves = 10'000'000;

// A zigzag of cutting rows joined by rapids, one row per 1000 moves.
void feedProgram(NCStreamToToolpathBinder& binder, size_t moves) {
    binder.beginDocument();
    binder.setContext(NCContext());
    binder.setTool(NCTool());
    binder.beginSection();
    // The start of a row issues two moves and advances the index itself, so the loop goes on at
    // column 2 and a row still has 2 + 998 = 1000 moves. Row 1, for example, begins at i = 1000
    // with a rapid to (0, 1, 5) and a plunge to (0, 1, 0), continues at (2, 1), and ends at i =
    // 1999 with END.
    for (size_t i = 0; i < moves; ++i) {
        double x = double(i % 1000);
        double y = double(i / 1000);
        if (i % 1000 == 0) {
            binder.rapid(Vector3D(x, y, 5), 0);
            binder.linear(Vector3D(x, y, 0), 100, NCMoveFlags::START);
            ++i;
        } else {
            binder.linear(Vector3D(x, y, std::sin(x * 0.01)), 1000, i % 1000 == 999 ? NCMoveFlags::END : 0);
        }
    }
    binder.endSection();
    binder.endDocument();
}

void BM_NCToolpath_BindMoves(benchmark::State& state) {
    size_t moves = size_t(state.range(0));
    double bytesPerMove = 0;
    for (auto _ : state) {
        auto* binder = new NCStreamToToolpathBinder();
        // Taken after the binder exists, so its own fixed allocations stay out of the difference
        // computed below.
        size_t empty = mallinfo2().uordblks;
        feedProgram(*binder, moves);
        // Measured before the binder is deleted, while the toolpath still holds its memory, and
        // divided by the number of moves actually stored. The value of the last pass is the one
        // reported.
        bytesPerMove = double(mallinfo2().uordblks - empty) / double(binder->toolpath.moveCount);
        benchmark::DoNotOptimize(binder->toolpath.length);
        // Freeing the toolpath is not part of storing it, so the clock stands still meanwhile.
        state.PauseTiming();
        delete binder;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(moves));
    state.counters["bytes/move"] = bytesPerMove;
}
BENCHMARK(BM_NCToolpath_BindMoves)->Arg(kMoves)->Unit(benchmark::kMillisecond);

// The floor: the same number of 20-byte records copied into place.
void BM_CopyMoveRecords(benchmark::State& state) {
    size_t moves = size_t(state.range(0));
    std::vector<NCToolpath::Move> source(moves);
    for (auto _ : state) {
        // A new vector for each pass, so allocating, initialising and freeing about 200 MB is
        // timed along with the copy.
        std::vector<NCToolpath::Move> copy(moves);
        std::memcpy(copy.data(), source.data(), moves * sizeof(NCToolpath::Move));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(moves));
}
BENCHMARK(BM_CopyMoveRecords)->Arg(kMoves)->Unit(benchmark::kMillisecond);

// A toolpath of `count` two-move fragments over eight sections at random heights.
NCToolpath randomFragments(size_t count) {
    NCToolpath toolpath;
    toolpath.sections.resize(8);
    // The fixed seed gives both sort benchmarks the same fragments for the same count.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> height(-50, 50);
    for (size_t i = 0; i < count; ++i) {
        NCToolpath::Fragment f;
        double z = height(random);
        // The second point lies one unit lower, so the random height is the fragment's lowest z.
        f.addMove(Vector3D(0, 0, z + 1), 1);
        f.addMove(Vector3D(1, 0, z), 1);
        toolpath.addFragment(f);
        // Set on the stored fragment rather than on the local one, and kept within 0 to 7 to match
        // the eight sections created above.
        toolpath.fragments.back().section = uint32_t(random() % 8);
    }
    return toolpath;
}

void BM_NCToolpath_SortFragments(benchmark::State& state) {
    NCToolpath toolpath = randomFragments(size_t(state.range(0)));
    for (auto _ : state) {
        toolpath.sortFragments(Vector3D());
        benchmark::DoNotOptimize(toolpath.references.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_NCToolpath_SortFragments)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMicrosecond);

// The same references ordered by (section, lowest z), a strict weak order.
void BM_StdStableSort_SameKeys(benchmark::State& state) {
    NCToolpath toolpath = randomFragments(size_t(state.range(0)));
    std::vector<NCToolpath::FragmentReference> unsorted;
    // The references point into the toolpath's own fragments, so it must stay alive and unchanged
    // while they are used. They are collected from the last fragment to the first.
    for (auto it = toolpath.fragments.rbegin(); it != toolpath.fragments.rend(); ++it)
        unsorted.push_back({&*it, 0});
    for (auto _ : state) {
        // Every pass sorts a fresh copy, as a second pass over the same vector would find it
        // already sorted. The copy is part of the measured time.
        std::vector<NCToolpath::FragmentReference> v = unsorted;
        std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
            // The section decides first and height only within it: section 2 at z = 40 comes
            // before section 3 at z = -10.
            if (a.fragment->section != b.fragment->section)
                return a.fragment->section < b.fragment->section;
            return a.fragment->minimum.z < b.fragment->minimum.z;
        });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_StdStableSort_SameKeys)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMicrosecond);

const NCToolpath& largeToolpath() {
    // Built on the first call and kept for the life of the process; it is not deleted, so no time
    // goes into freeing it at exit.
    static const NCToolpath* toolpath = [] {
        auto* binder = new NCStreamToToolpathBinder();
        feedProgram(*binder, kMoves);
        // Moving takes the toolpath out of the binder, which can then be deleted without copying
        // the 10 million moves.
        auto* t = new NCToolpath(std::move(binder->toolpath));
        delete binder;
        // The index is built here, while the toolpath can still be modified; callers receive only
        // a const reference.
        t->buildDistanceIndex();
        return t;
    }();
    return *toolpath;
}

void BM_NCToolpath_RandomLocate(benchmark::State& state) {
    // Fetched before the loop, so building the toolpath and its index is not timed.
    const NCToolpath& toolpath = largeToolpath();
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> distance(0, toolpath.length);
    for (auto _ : state) {
        // The distances lie between 0 and the full length. Drawing the random number is timed with
        // the lookup.
        NCToolpath::Position p = toolpath.locate(distance(random));
        benchmark::DoNotOptimize(p.point);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["moves"] = double(toolpath.moveCount);
}
BENCHMARK(BM_NCToolpath_RandomLocate);

// About 58 MB: two million move records with a parameter every 1000.
const std::u16string& cacheFile() {
    static const std::u16string path = [] {
        std::u16string file = fromUTF8((scratchFolder() / "cache1.raw").string());
        FileOutputStream out(file, 65);
        BufferedOutputStream buffered(&out);
        RawToolpathWriter writer(&buffered);
        writer.begin();
        // Makes 2000 passes of 1000 moves. Move 1,234,567, for example, belongs to the pass begun
        // at 1,234,000 and goes to x = 12345.67, y = 567.
        for (int i = 0; i < 2'000'000; ++i) {
            if (i % 1000 == 0) {
                writer.beginPass();
                writer.setFloatParameter("feed", 1000);
            }
            writer.move(Vector3D(i * 0.01, i % 1000, 0), MovementType::CUTTING);
        }
        writer.end();
        // The order matters: the writer ends its output into the buffer, the buffer empties into
        // the file, and only then is the file closed. The readers take the file's size, so it must
        // be complete by then.
        buffered.flushBuffer();
        out.close();
        return file;
    }();
    return path;
}

// A target that does almost no work, so that replay time is mostly the reader's. The increment
// comes before the comparison, so every callback returns true, the first included.
class CountingStream final : public ToolpathStream {
public:
    uint64_t calls = 0;
    bool begin() override { return ++calls != 0; }
    bool toolChange() override { return ++calls != 0; }
    bool beginPass() override { return ++calls != 0; }
    bool dwell(double) override { return ++calls != 0; }
    bool move(const Vector3D&, int) override { return ++calls != 0; }
    bool arc(const Vector3D&, const Vector3D&, const Vector3D&, int) override { return ++calls != 0; }
    bool end() override { return ++calls != 0; }
};

void BM_RawToolpathReader_Replay(benchmark::State& state) {
    const std::u16string& path = cacheFile();
    uint64_t size = fs::file_size(toUTF8(path));
    for (auto _ : state) {
        FileInputStream file(path, 80);
        // A new target for each pass, so the count covers a single replay.
        CountingStream target;
        // A failed replay marks the benchmark as an error, so that a partly read file does not
        // pass for a speed.
        if (!RawToolpathReader(&target).read(file))
            state.SkipWithError("replay failed");
        benchmark::DoNotOptimize(target.calls);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_RawToolpathReader_Replay)->Unit(benchmark::kMillisecond);

void BM_FileRead_64KiBBlocks(benchmark::State& state) {
    const std::u16string& path = cacheFile();
    uint64_t size = fs::file_size(toUTF8(path));
    std::vector<char> buffer(65536);
    for (auto _ : state) {
        FileInputStream file(path, 80);
        uint64_t total = 0;
        try {
            // Ends through the end-of-stream exception, as the line reader benchmark does; the
            // total lives outside the try block and keeps the bytes read so far.
            for (;;)
                total += file.read(buffer.data(), buffer.size());
        } catch (const EndOfStreamException&) {
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_FileRead_64KiBBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

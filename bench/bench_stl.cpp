// Mesh throughput: binary STL write and read of 1 M facets (50 MB) beside raw
// writes and reads of the same bytes (the read folding every word it reads)
// and beside libadmesh (when installed); ASCII STL read of 200,000 facets beside
// a read of the same file that takes every number with from_chars; facets per
// second through the stream stages into a counting sink, and the facet
// container beside memcpy into a buffer made once.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/FileOutputStream.h"
#include "bench/BenchSupport.h"
#include "geometry/ASCIISTLReader.h"
#include "geometry/ASCIISTLWriter.h"
#include "geometry/BinarySTLReader.h"
#include "geometry/BinarySTLWriter.h"
#include "geometry/BufferedFacetStream.h"
#include "geometry/FacetContainer.h"

#if defined(QOR_HAVE_ADMESH)
#include <admesh/stl.h>
#endif

namespace fs = std::filesystem;

namespace {

using qorbench::scratchFolder;

// Facets in the shared mesh; every binary file test and both raw loops take their size from it
// through kFileBytes, so changing it here keeps the compared byte counts equal.
constexpr size_t kFacets = 1000000;
constexpr size_t kFileBytes = kBinarySTLHeaderSize + kBinarySTLRecordSize * kFacets;

// Built on the first call and then shared by all the benchmarks below, which is why it is handed
// out const: a change by one would alter what the others measure.
const std::vector<Facet>& mesh() {
    static const std::vector<Facet> facets = [] {
        std::vector<Facet> result(kFacets);
        for (size_t i = 0; i < kFacets; ++i) {
            // Facets lie in rows of 1,000, half a millimetre apart, and i / 1000 is an integer
            // division that picks the row. For i = 2503, x = 503 * 0.5 = 251.5, y = 2 * 0.5 = 1
            // and z = 2503 % 7 = 4. All coordinates are multiples of 0.5, so a float holds them
            // exactly.
            float x = float(i % 1000) * 0.5f, y = float(i / 1000) * 0.5f, z = float(i % 7);
            const float n[3] = {0, 0, 1}, p0[3] = {x, y, z}, p1[3] = {x + 0.5f, y, z + 1},
                        p2[3] = {x, y + 0.5f, z};
            result[i].set(n, p0, p1, p2);
        }
        return result;
    }();
    return facets;
}

// A file written by the writer, for the readers.
const fs::path& meshFile() {
    static const fs::path path = [] {
        fs::path file = scratchFolder() / "mesh.stl";
        BinarySTLWriter writer(fromUTF8(file.string()));
        writer.setUnit(kSTLUnitMillimeters);
        // The steps run in this order and stop at the first that fails. Aborting keeps a partly
        // written file from ever reaching the readers, whose figures would then mean nothing.
        if (!writer.begin() || !writer.addFacets(mesh().data(), kFacets) || !writer.end()) {
            std::abort();
        }
        return file;
    }();
    return path;
}

// The end of each pipeline: it accepts every call and keeps no facet, so the time measured belongs
// to the stages before it. The readers compare its total with the number of facets expected.
class CountingSink final : public FacetStream {
public:
    bool begin() override { return true; }
    bool addFacets(const Facet* facets, size_t count) override {
        benchmark::DoNotOptimize(facets);
        // The parameter hides the member of the same name, hence this->.
        this->count += count;
        return true;
    }
    bool end() override { return true; }
    size_t count = 0;
};

// The byte rate takes kFileBytes whatever `facets` says, so this suits only benchmarks that move
// the whole binary file once per iteration. Both rates divide by CPU time, as the registrations
// below do not ask for UseRealTime.
void reportFile(benchmark::State& state, size_t facets) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
    state.counters["facets/s"] =
        benchmark::Counter(double(state.iterations()) * double(facets), benchmark::Counter::kIsRate);
}

void BM_BinarySTLWrite(benchmark::State& state) {
    std::u16string path = fromUTF8((scratchFolder() / "written.stl").string());
    for (auto _ : state) {
        // A new writer for each iteration, so that opening and finishing the file are timed along
        // with the facets.
        BinarySTLWriter writer(path);
        writer.setUnit(kSTLUnitMillimeters);
        // Leaving the loop early is allowed only after SkipWithError; the library treats any other
        // early return as an error.
        if (!writer.begin() || !writer.addFacets(mesh().data(), kFacets) || !writer.end()) {
            state.SkipWithError("write failed");
            return;
        }
    }
    reportFile(state, kFacets);
}

// The same bytes in writes of the writer's block size; with the sync the
// writer's end does, or without.
void BM_RawWrite(benchmark::State& state) {
    // On false the rates are left out, since the bytes they assume were not all written.
    if (!qorbench::rawWriteLoop(state, (scratchFolder() / "raw.bin").string(), kFileBytes,
                                BinarySTLWriter::kBlockRecords * kBinarySTLRecordSize)) {
        return;
    }
    reportFile(state, kFacets);
}

void BM_BinarySTLRead(benchmark::State& state) {
    std::u16string path = fromUTF8(meshFile().string());
    for (auto _ : state) {
        CountingSink sink;
        STLFileInfo info;
        info.target = &sink;
        // A reader that reports success but delivers too few or too many facets counts as failed
        // too; otherwise a short read would look like a fast one.
        if (!readBinarySTL(info, path) || sink.count != kFacets) {
            state.SkipWithError("read failed");
            return;
        }
    }
    reportFile(state, kFacets);
}

// The same file in reads of the reader's block size, each block folded word by
// word so that every byte read is touched once.
void BM_RawRead(benchmark::State& state) {
    std::string path = meshFile().string();
    constexpr size_t kBlock = BinarySTLWriter::kBlockRecords * kBinarySTLRecordSize;
    std::vector<char> buffer(kBlock);
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        uint64_t fold = 0;
        ssize_t n;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
            // Only whole words are folded: with n = 50 the words start at 0, 8 and so on to 40,
            // and the last two bytes stay out of the sum. The unsigned sum may wrap, which does no
            // harm as its value is never checked.
            for (ssize_t at = 0; at + 8 <= n; at += 8) {
                uint64_t word;
                std::memcpy(&word, buffer.data() + at, 8);
                fold += word;
            }
        }
        ::close(fd);
        // Without a use of the sum the compiler could drop the folding loop.
        benchmark::DoNotOptimize(fold);
    }
    reportFile(state, kFacets);
}

// Must not exceed kFacets, as the facets are taken from the front of mesh().
constexpr size_t kASCIIFacets = 200000;

// The first facets of the mesh as ASCII STL.
const fs::path& asciiMeshFile() {
    static const fs::path path = [] {
        fs::path file = scratchFolder() / "mesh-ascii.stl";
        FileOutputStream output(fromUTF8(file.string()), kFileCreateOrTruncate);
        ASCIISTLWriter writer(&output);
        if (!writer.begin() || !writer.addFacets(mesh().data(), kASCIIFacets) || !writer.end()) {
            std::abort();
        }
        // Closed before the path is handed out, so that a reader never opens a file still being
        // written.
        output.close();
        return file;
    }();
    return path;
}

void reportASCIIFile(benchmark::State& state) {
    // Text has no fixed record size, so the byte count comes from the file itself.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(asciiMeshFile())));
    state.counters["facets/s"] =
        benchmark::Counter(double(state.iterations()) * double(kASCIIFacets), benchmark::Counter::kIsRate);
}

void BM_ASCIISTLRead(benchmark::State& state) {
    std::u16string path = fromUTF8(asciiMeshFile().string());
    for (auto _ : state) {
        CountingSink sink;
        ASCIISTLFileInfo info;
        info.target = &sink;
        if (!readASCIISTL(info, path) || sink.count != kASCIIFacets) {
            state.SkipWithError("read failed");
            return;
        }
    }
    reportASCIIFile(state);
}

// The least an ASCII reader does: read the file in blocks and take every
// number in it with from_chars (keywords skipped, no syntax checked).
void BM_ASCIIReadFromChars(benchmark::State& state) {
    std::string path = asciiMeshFile().string();
    constexpr size_t kBlock = 65536;
    std::vector<char> buffer(kBlock + 64);
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // Bytes of an unfinished line carried to the front of the buffer. A line must be shorter
        // than kBlock: with the buffer full, read would be asked for 0 bytes and the loop would
        // end as at the end of the file.
        size_t kept = 0;
        double sum = 0;
        size_t numbers = 0;
        ssize_t n;
        while ((n = ::read(fd, buffer.data() + kept, kBlock - kept)) > 0) {
            const char* at = buffer.data();
            const char* end = at + kept + size_t(n);
            // Up to the last line end; the rest goes to the front for the next block.
            const char* last = end;
            // A number cut by the block's end would be parsed as two. If a block ends in "  vertex
            // 1.5 0" with no line end, those 14 characters are kept and the next read asks for
            // 65536 - 14 = 65522 bytes.
            while (last != at && last[-1] != '\n') {
                --last;
            }
            while (at < last) {
                char c = *at;
                if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
                    double value = 0;
                    auto result = std::from_chars(at, last, value);
                    sum += value;
                    ++numbers;
                    // from_chars returns its start when nothing parses, as for a lone '-';
                    // stepping on by one then keeps the loop from standing still.
                    at = result.ptr == at ? at + 1 : result.ptr;
                } else {
                    ++at;
                }
            }
            kept = size_t(end - last);
            // memmove, because the kept tail may overlap the front of the buffer when it is long.
            std::memmove(buffer.data(), last, kept);
        }
        ::close(fd);
        benchmark::DoNotOptimize(sum);
        // Each facet has a normal and three vertices of three numbers, 12 in all, so 200,000
        // facets give 2,400,000. A digit in the solid's name would upset this count.
        if (numbers != kASCIIFacets * 12) {
            state.SkipWithError("wrong number count");
            return;
        }
    }
    reportASCIIFile(state);
}

#if defined(QOR_HAVE_ADMESH)
void BM_AdmeshWrite(benchmark::State& state) {
    stl_file stl;
    std::memset(&stl, 0, sizeof stl);
    stl_initialize(&stl);
    stl.stats.type = inmemory;
    // The counts come before stl_allocate, which sizes its facet array from them.
    stl.stats.number_of_facets = int(kFacets);
    stl.stats.original_num_facets = int(kFacets);
    stl_allocate(&stl);
    for (size_t i = 0; i < kFacets; ++i) {
        const Facet& f = mesh()[i];
        stl_facet& out = stl.facet_start[i];
        out.normal = {0, 0, 1};
        for (int v = 0; v < 3; ++v) {
            out.vertex[v] = {f.vertices[v].position[0], f.vertices[v].position[1], f.vertices[v].position[2]};
        }
        // The two attribute bytes that end each binary record.
        out.extra[0] = out.extra[1] = 0;
    }
    std::string path = (scratchFolder() / "admesh.stl").string();
    for (auto _ : state) {
        stl_write_binary(&stl, path.c_str(), "admesh");
    }
    stl_close(&stl);
    reportFile(state, kFacets);
}

void BM_AdmeshRead(benchmark::State& state) {
    std::string path = meshFile().string();
    for (auto _ : state) {
        stl_file stl;
        std::memset(&stl, 0, sizeof stl);
        stl_open(&stl, path.data());
        // The count is checked as in BM_BinarySTLRead, so both readers answer for the same facets.
        if (stl_get_error(&stl) || size_t(stl.stats.number_of_facets) != kFacets) {
            state.SkipWithError("admesh read failed");
        }
        stl_close(&stl);
    }
    reportFile(state, kFacets);
}
#endif

// Single facets through a buffered stream of the system's block size.
void BM_BufferedFacetStream(benchmark::State& state) {
    const std::vector<Facet>& facets = mesh();
    size_t group = size_t(state.range(0));
    for (auto _ : state) {
        CountingSink sink;
        BufferedFacetStream buffered(&sink);
        // A remainder smaller than `group` would be left out while the rate still counts kFacets,
        // so a group size must divide 1,000,000: 16 does, in 62,500 calls.
        for (size_t i = 0; i + group <= kFacets; i += group) {
            buffered.addFacets(facets.data() + i, group);
        }
        buffered.end();
        benchmark::DoNotOptimize(sink.count);
    }
    state.counters["facets/s"] =
        benchmark::Counter(double(state.iterations()) * double(kFacets), benchmark::Counter::kIsRate);
}

// Triangles of nine floats converted to facets (normals computed) on the way.
void BM_AddTriangles(benchmark::State& state) {
    std::vector<float> triangles(kFacets * 9);
    for (size_t i = 0; i < kFacets; ++i) {
        for (int v = 0; v < 3; ++v) {
            // 12 bytes are the three floats of one position. Vertex 1 of triangle 2 goes to floats
            // 21 to 23, as 9 * 2 + 3 * 1 = 21.
            std::memcpy(&triangles[9 * i + 3 * v], mesh()[i].vertices[v].position, 12);
        }
    }
    for (auto _ : state) {
        CountingSink sink;
        BufferedFacetStream buffered(&sink);
        buffered.addTriangles(triangles.data(), kFacets);
        buffered.end();
        benchmark::DoNotOptimize(sink.count);
    }
    state.counters["facets/s"] =
        benchmark::Counter(double(state.iterations()) * double(kFacets), benchmark::Counter::kIsRate);
}

// Facets appended one by one to a container, then exported.
void BM_ContainerAddExport(benchmark::State& state) {
    const std::vector<Facet>& facets = mesh();
    for (auto _ : state) {
        // Made anew each time, so the growth of its storage and its release are part of the
        // figure.
        PrimaryFacetContainer container;
        for (const Facet& facet : facets) {
            container.addFacet(facet);
        }
        CountingSink sink;
        container.exportTo(sink, nullptr);
        benchmark::DoNotOptimize(sink.count);
    }
    // Counts each facet once at its size in memory, not in the file, to match BM_MemcpyFacets.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFacets * sizeof(Facet)));
}

void BM_MemcpyFacets(benchmark::State& state) {
    const std::vector<Facet>& facets = mesh();
    // Allocated and filled before the loop, so that the copies run over memory already in place.
    std::vector<Facet> copy(kFacets);
    for (auto _ : state) {
        std::memcpy(copy.data(), facets.data(), kFacets * sizeof(Facet));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFacets * sizeof(Facet)));
}

}  // namespace

BENCHMARK(BM_BinarySTLWrite)->Unit(benchmark::kMillisecond);
// The argument is not read in BM_RawWrite itself; it reaches rawWriteLoop within `state`.
BENCHMARK(BM_RawWrite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
#if defined(QOR_HAVE_ADMESH)
BENCHMARK(BM_AdmeshWrite)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_BinarySTLRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ASCIISTLRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ASCIIReadFromChars)->Unit(benchmark::kMillisecond);
#if defined(QOR_HAVE_ADMESH)
BENCHMARK(BM_AdmeshRead)->Unit(benchmark::kMillisecond);
#endif
// The argument is the number of facets handed over per call.
BENCHMARK(BM_BufferedFacetStream)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerAddExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFacets)->Unit(benchmark::kMillisecond);

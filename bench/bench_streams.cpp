// Byte streams beside the C and C++ libraries: many small writes through the
// buffered output stream into a file against fwrite on a 64 KiB-buffered FILE;
// line reading of a 200 MB text against std::getline; SHA-256 against OpenSSL.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/BufferedOutputStream.h"
#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/FileInputStream.h"
#include "base/FileOutputStream.h"
#include "base/SHA256.h"
#include "base/TextInputStream.h"
#include "bench/BenchSupport.h"

#if defined(QOR_HAVE_OPENSSL)
#include <openssl/evp.h>
#endif

namespace fs = std::filesystem;

namespace {

using qorbench::scratchFolder;

// Each timed pass writes 64 MiB whatever the record size. The loops count up in steps of one
// record, so the reported byte count is exact only when the record divides this total: 8, 16 and
// 64 do, and 8-byte records make 8,388,608 write calls per pass.
constexpr size_t kWrittenBytes = size_t(64) << 20;

void BM_BufferedOutputStream_SmallWrites(benchmark::State& state) {
    size_t record = size_t(state.range(0));
    std::string data(record, 'r');
    std::u16string path = fromUTF8((scratchFolder() / "buffered.bin").string());
    for (auto _ : state) {
        // Opening and closing the file lie inside the timed loop here and in the fwrite benchmark,
        // so both carry the same overhead. The stream holds a pointer to the file and is declared
        // after it, so it is destroyed first.
        FileOutputStream file(path, 65);
        BufferedOutputStream stream(&file);
        for (size_t written = 0; written < kWrittenBytes; written += record) {
            stream.write(data.data(), record);
        }
        // Bytes still waiting in the buffer must reach the file before it is closed on the next
        // line.
        stream.flushBuffer();  // without the target's flush, which syncs the disk
        file.close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kWrittenBytes));
}
BENCHMARK(BM_BufferedOutputStream_SmallWrites)->Arg(8)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_fwrite_SmallWrites(benchmark::State& state) {
    size_t record = size_t(state.range(0));
    std::string data(record, 'r');
    std::string path = (scratchFolder() / "fwrite.bin").string();
    // One buffer serves every pass. It has to outlive each FILE, because setvbuf stores only the
    // pointer and fclose still writes from that memory.
    std::vector<char> buffer(65536);
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "wb");
        // setvbuf has to come after fopen and before the first write to the file.
        std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
        for (size_t written = 0; written < kWrittenBytes; written += record) {
            std::fwrite(data.data(), 1, record, file);
        }
        std::fclose(file);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kWrittenBytes));
}
BENCHMARK(BM_fwrite_SmallWrites)->Arg(8)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// About 200 MB of ASCII STL facets, CR LF line ends.
const fs::path& textFile() {
    // The static is initialised on the first call, so the file is written once per process and
    // both line readers get the same text. The output stream closes when the lambda returns, so
    // the data is complete before a caller sees the path.
    static const fs::path path = [] {
        fs::path file = scratchFolder() / "text.stl";
        std::ofstream out(file, std::ios::binary);
        std::string block;
        for (int i = 0; i < 1000; ++i) {
            block += "  facet normal 0.000000e+00 0.000000e+00 1.000000e+00\r\n    outer loop\r\n";
            for (int v = 0; v < 3; ++v) {
                // Only the first coordinate varies: i = 2 and v = 1 give 2 * 1.25 + 1, written as
                // 3.500000.
                block += "      vertex " + std::to_string(i * 1.25 + v) + " 2.500000e+01 3.750000e+01\r\n";
            }
            block += "    endloop\r\n  endfacet\r\n";
        }
        // The division rounds down and one block is added, so the file ends slightly above 200 MiB
        // and always on a whole facet.
        size_t blocks = (size_t(200) << 20) / block.size() + 1;
        for (size_t b = 0; b < blocks; ++b) {
            out.write(block.data(), std::streamsize(block.size()));
        }
        return file;
    }();
    return path;
}

void BM_TextInputStream_ReadLine(benchmark::State& state) {
    std::u16string path = fromUTF8(textFile().string());
    uint64_t bytes = 0;
    for (auto _ : state) {
        FileInputStream file(path, 80);
        TextInputStream reader(&file);
        size_t total = 0;
        try {
            // The loop has no exit of its own: the end of the file arrives as an exception, once
            // per pass. The total is declared outside the try block so that it survives that.
            for (;;) {
                total += reader.readLine().length;
            }
        } catch (const EndOfStreamException&) {
        }
        benchmark::DoNotOptimize(total);
        // Summed over the passes, so the total is reported below without multiplying by the
        // iteration count.
        bytes += reader.getByteCount();
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_TextInputStream_ReadLine)->Unit(benchmark::kMillisecond);

void BM_getline(benchmark::State& state) {
    uint64_t bytes = 0;
    for (auto _ : state) {
        std::ifstream in(textFile(), std::ios::binary);
        std::string line;
        size_t total = 0;
        while (std::getline(in, line)) {
            // std::getline drops the LF, but the CR stays in the line and is counted here.
            total += line.size();
        }
        benchmark::DoNotOptimize(total);
        bytes += fs::file_size(textFile());
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_getline)->Unit(benchmark::kMillisecond);

std::string message(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // The multiplication binds tighter than the shift, and the cast keeps the low byte: i = 1
        // gives 2654435761 >> 13 = 324027, stored as 0xBB. Equal sizes give equal bytes, so the
        // hash benchmarks work on the same message.
        data[i] = char(i * 2654435761u >> 13);
    }
    return data;
}

void BM_SHA256(benchmark::State& state) {
    std::string data = message(size_t(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(computeSHA256(data.data(), data.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
// A 64-byte message costs two compression rounds, since SHA-256 padding no longer fits into its
// only block; at 1 MiB that extra block hardly counts.
BENCHMARK(BM_SHA256)->Arg(64)->Arg(1 << 20);

void BM_SHA256_PortableBlocks(benchmark::State& state) {
    std::string data = message(size_t(state.range(0)));
    uint32_t words[8] = {};
    for (auto _ : state) {
        // Compresses whole 64-byte blocks only, 16384 of them for 1 MiB. The state starts at zero
        // and no padding is added, so the words are not the SHA-256 digest of the message; the
        // figure is the rate of the block function alone.
        sha256::compressBlocksPortable(words, reinterpret_cast<const uint8_t*>(data.data()),
                                       data.size() / 64);
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SHA256_PortableBlocks)->Arg(1 << 20);

#if defined(QOR_HAVE_OPENSSL)
void BM_SHA256_OpenSSL(benchmark::State& state) {
    std::string data = message(size_t(state.range(0)));
    unsigned char digest[32];
    unsigned int length = 0;
    for (auto _ : state) {
        // The one-shot call covers setup, hashing and finishing, and the 32-byte array is exactly
        // the size of a SHA-256 digest.
        EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SHA256_OpenSSL)->Arg(64)->Arg(1 << 20);
#endif

}  // namespace

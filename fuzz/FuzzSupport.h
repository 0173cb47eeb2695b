#pragma once
// Helpers of the fuzz targets: byte streams in memory, a private scratch
// folder for the roads that read files, and the oracle's check, which aborts
// so that the fuzzer (or the corpus replay) reports the input.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/InputStream.h"
#include "base/OutputStream.h"

namespace fuzz {

// Aborts with the oracle's complaint when `holds` is false.
inline void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz oracle: %s\n", what);
        std::abort();
    }
}

// The input as text.
inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Bytes in memory; reads answer 0 at the end.
class MemoryInput : public InputStream {
public:
    explicit MemoryInput(std::string_view bytes) : bytes_(bytes) {}
    size_t read(void* buffer, size_t size) override {
        size_t n = std::min(size, bytes_.size() - position_);
        if (n != 0) {
            std::memcpy(buffer, bytes_.data() + position_, n);
        }
        position_ += n;
        return n;
    }
    void close() override {}
    bool isOpen() override { return true; }
    uint64_t getSize() override { return bytes_.size(); }

private:
    std::string_view bytes_;
    size_t position_ = 0;
};

// Bytes written into memory, at the position (the output can seek).
class MemoryOutput : public OutputStream {
public:
    bool isOpen() override { return true; }
    bool isSeekable() override { return true; }
    int64_t seek(int64_t offset, int origin) override {
        int64_t base = origin == kSeekCurrent ? int64_t(position_)
                       : origin == kSeekEnd   ? int64_t(bytes.size())
                                              : 0;
        position_ = size_t(base + offset);
        return int64_t(position_);
    }
    size_t write(const void* data, size_t size) override {
        if (bytes.size() < position_ + size) {
            bytes.resize(position_ + size);
        }
        if (size != 0) {
            std::memcpy(bytes.data() + position_, data, size);
        }
        position_ += size;
        return size;
    }
    void flush() override {}

    std::string bytes;

private:
    size_t position_ = 0;
};

// A folder of the process's own under the temporary folder, removed at exit.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qor-fuzz-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr, "no scratch folder");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Writes the bytes into the scratch folder's file `name` (replacing it by a
// rename, so readers that keep a file's identity see a new file) and answers its path.
inline std::string writeScratchFile(const std::string& name, std::string_view bytes) {
    const std::filesystem::path path = scratchFolder() / name;
    const std::filesystem::path temporary = scratchFolder() / (name + ".new");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        check(out.good(), "scratch file not written");
    }
    std::filesystem::rename(temporary, path);
    return path.string();
}

}  // namespace fuzz

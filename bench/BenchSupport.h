#pragma once
// Helpers the benchmark programs share: a scratch folder for their files, the
// plain file write that file benchmarks compare with, and a plain std::mutex /
// std::condition_variable signal to compare with.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

namespace qorbench {

// A private folder for the benchmark's files, removed at exit.
inline const std::filesystem::path& scratchFolder() {
    // Never destroyed: the handler that removes it is registered while the
    // name is being made, so it runs after the name's own destructor would.
    static const std::filesystem::path* const folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qorbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        auto* made = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return made;
    }();
    return *folder;
}

// Writes the bytes to the file in writes of `block` bytes, with an fsync at
// the end when asked; false when a write falls short.
inline bool writeRawFile(const std::string& path, const std::string& bytes, size_t block, bool sync) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    for (size_t at = 0; ok && at < bytes.size(); at += block) {
        size_t n = std::min(block, bytes.size() - at);
        ok = ::write(fd, bytes.data() + at, n) == ssize_t(n);
    }
    if (ok && sync) {
        ::fsync(fd);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return ok;
}

// The given number of bytes written plainly in blocks, once per iteration; range 0
// of the state asks for the sync a writer's end does.
inline bool rawWriteLoop(benchmark::State& state, const std::string& path, size_t bytes, size_t block) {
    const bool sync = state.range(0) != 0;
    const std::string data(bytes, '\x11');
    for (auto _ : state) {
        if (!writeRawFile(path, data, block, sync)) {
            state.SkipWithError("write failed");
            return false;
        }
    }
    return true;
}

// An auto-reset signal on raw std primitives: wait returns once per set.
struct StdSignal {
    std::mutex lock;
    std::condition_variable changed;
    bool signaled = false;
    void set() {
        {
            std::lock_guard<std::mutex> guard(lock);
            signaled = true;
        }
        changed.notify_one();
    }
    void wait() {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return signaled; });
        signaled = false;
    }
};

}  // namespace qorbench

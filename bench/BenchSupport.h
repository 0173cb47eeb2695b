#pragma once
// Helpers the benchmark programs share: a scratch folder for their files and a
// plain std::mutex / std::condition_variable signal to compare with.

#include <stdlib.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

namespace qorbench {

// A private folder for the benchmark's files, removed at exit.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qorbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        std::atexit([] { std::filesystem::remove_all(scratchFolder()); });
        return std::filesystem::path(pattern);
    }();
    return folder;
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

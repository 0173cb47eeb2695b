#pragma once
// Helpers of the fuzz targets: a private scratch folder for the roads that
// read files, and the oracle's check, which aborts so that the fuzzer (or the
// corpus replay) reports the input. Streams in memory come from the tests' doubles.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/os/Environment.h"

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

// A folder of the process's own under the temporary folder, removed at exit.
// The path is never destroyed: the removal registered while it is made runs
// after the destructors of statics made later, so it must still find it.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path* const folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qor-fuzz-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr, "no scratch folder");
        const auto* made = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return made;
    }();
    return *folder;
}

// Points both settings hives into the scratch folder, for targets that read or
// write settings.
inline void useScratchSettings() {
    ::setenv("QOR_HOME", scratchFolder().c_str(), 1);
    ::setenv("QOR_MACHINE_HOME", scratchFolder().c_str(), 1);
    platform::environmentChanged();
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

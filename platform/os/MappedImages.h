#pragma once
// The program files mapped into the process as the kernel lists its mappings
// (/proc/self/maps): every mapped ELF file, loaded by the loader or not, with
// the base it was built for and its creation time, for reports on the process.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct MappedImage {
    uint64_t base = 0;  // the file's lowest mapping
    uint64_t size = 0;  // the span of its consecutive mappings from there
    std::string path;
    // The base the file asks for: its lowest loaded segment; the mapped base for
    // a position-independent object (any base is its own).
    uint64_t builtInBase = 0;
    // Seconds since 1970: the birth time, or the modification time where the
    // file system keeps none; none when the file cannot be asked.
    std::optional<int64_t> createdSeconds;
};

// In ascending base order.
std::vector<MappedImage> listMappedImages();

// A line of a mappings text that maps a file: its address range and the file.
struct MappedFileRange {
    uint64_t start = 0;
    uint64_t end = 0;
    std::string path;
};
// The lines of a mappings text (/proc/self/maps) that map a file (a path
// beginning with "/" and an inode other than 0), in their order.
std::vector<MappedFileRange> parseMappedFiles(const std::string& text);

}  // namespace platform

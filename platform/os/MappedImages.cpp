/*
 * Builds one entry for each mapped ELF file out of the kernel's list of mappings. The list is read
 * once and cut into file ranges, ranges of one path are folded into one image, and the file is
 * then opened by its path for its ELF header and its times. Those details therefore come from the
 * file now at that path, not from the mapped memory.
 */
#include "platform/os/MappedImages.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/os/SmallFile.h"

namespace platform {

namespace {

// The base address an ELF executable asks for: its lowest loaded segment; 0
// for a position-independent object.
std::optional<uint64_t> elfPreferredBase(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header;
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header))
        return std::nullopt;
    if (std::string_view(reinterpret_cast<const char*>(header.e_ident), 4) != "\177ELF" ||
        header.e_ident[EI_CLASS] != ELFCLASS64)
        return std::nullopt;
    if (header.e_type != ET_EXEC)
        return uint64_t{0};
    uint64_t lowest = UINT64_MAX;
    // At most 256 program headers are read, which bounds the work whatever count the header gives.
    // The file's own entry size is the stride: with a table at 64 and entries of 56 bytes, header
    // 2 is read at 176.
    for (uint16_t i = 0; i < header.e_phnum && i < 256; ++i) {
        Elf64_Phdr segment;
        in.seekg(static_cast<std::streamoff>(header.e_phoff + uint64_t{i} * header.e_phentsize));
        if (!in.read(reinterpret_cast<char*>(&segment), sizeof segment))
            break;
        if (segment.p_type == PT_LOAD)
            lowest = std::min(lowest, segment.p_vaddr);
    }
    return lowest == UINT64_MAX ? uint64_t{0} : lowest;
}

// statx can succeed without supplying a birth time, and only the mask it returns tells, so the
// mask is tested before the value.
std::optional<int64_t> creationSeconds(const std::string& path) {
    struct statx info;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::nullopt;
    // Some file systems answer a birth time of 0: the modification time then.
    const bool born = (info.stx_mask & STATX_BTIME) && info.stx_btime.tv_sec > 0;
    return born ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec;
}

}  // namespace

std::vector<MappedFileRange> parseMappedFiles(const std::string& text) {
    std::vector<MappedFileRange> ranges;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::stringstream fields(line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode;
        // The rest of the line is the path, so that a name with spaces stays whole. Anonymous
        // mappings leave it empty, and names such as [heap] fail the test for a leading slash.
        std::getline(fields >> std::ws, path);
        if (path.empty() || path[0] != '/' || inode == "0")
            continue;
        const auto dash = range.find('-');
        if (dash == std::string::npos)
            continue;
        ranges.push_back({std::strtoull(range.c_str(), nullptr, 16),
                          std::strtoull(range.c_str() + dash + 1, nullptr, 16), path});
    }
    return ranges;
}

std::vector<MappedImage> listMappedImages() {
    std::vector<MappedImage> out;
    std::map<std::string, size_t> seen;
    for (const auto& [start, end, path] : parseMappedFiles(readSmallFile("/proc/self/maps"))) {
        // Only a range that starts where the image ends extends it: 1000-2000 followed by
        // 2000-5000 (hexadecimal) gives a size of 0x4000, while a range of the same path after a
        // gap is passed over.
        if (auto found = seen.find(path); found != seen.end()) {
            MappedImage& m = out[found->second];
            if (start == m.base + m.size)
                m.size = end - m.base;
            continue;
        }
        const auto preferred = elfPreferredBase(path);
        if (!preferred)
            continue;  // not an executable image
        MappedImage m;
        m.base = start;
        m.size = end - start;
        m.path = path;
        m.createdSeconds = creationSeconds(path);
        m.builtInBase = *preferred == 0 ? start : *preferred;
        seen.emplace(path, out.size());
        out.push_back(m);
    }
    // The sort must come after the loop, because `seen` holds indices into `out` that sorting
    // would make stale.
    std::sort(out.begin(), out.end(),
              [](const MappedImage& a, const MappedImage& b) { return a.base < b.base; });
    return out;
}

}  // namespace platform

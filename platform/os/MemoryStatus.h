#pragma once
// The machine's memory figures: physical memory from /proc/meminfo, and the
// process's address space (its limit less what it has mapped).

#include <cstdint>
#include <string_view>

namespace platform {

struct MemoryStatus {
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalVirtual = 0;
    uint64_t availableVirtual = 0;
};

// Fills `status`; false (and zeros) only when /proc cannot be read.
bool queryMemoryStatus(MemoryStatus& status);

// The value of the first "Name:   value kB" line of `name` in a text of such
// lines (/proc/meminfo, /proc/self/status), in bytes; false when that line is
// missing or holds no number.
bool kilobytesIn(std::string_view text, std::string_view name, uint64_t& bytes);

}  // namespace platform

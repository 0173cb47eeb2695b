#pragma once
// The machine's memory figures: physical memory from /proc/meminfo, and the
// process's address space (its limit less what it has mapped).

#include <cstdint>

namespace platform {

struct MemoryStatus {
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalVirtual = 0;
    uint64_t availableVirtual = 0;
};

// Fills `status`; false (and zeros) only when /proc cannot be read.
bool queryMemoryStatus(MemoryStatus& status);

}  // namespace platform

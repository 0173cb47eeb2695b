/*
 * Gathers memory figures in bytes from the text of /proc files and from the process's
 * address-space limit. Each figure reads its file afresh, so the figures of one query may differ
 * slightly in time.
 */
#include "platform/os/MemoryStatus.h"

#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "platform/os/SmallFile.h"

namespace platform {

namespace {

// The user half of the x86-64 and AArch64 address space with 4-level tables.
constexpr uint64_t kUserAddressSpace = uint64_t(1) << 47;

// The named value of a /proc file of "Name:   value kB" lines.
bool readKilobytes(const char* file, const char* name, uint64_t& bytes) {
    std::string text;
    return readSmallFile(file, text) && kilobytesIn(text, name, bytes);
}

}  // namespace

bool kilobytesIn(std::string_view text, std::string_view name, uint64_t& bytes) {
    const std::optional<std::string_view> field = valueOfLine(text, name, ':');
    unsigned long long kilobytes = 0;
    // The view need not end in a null character, so it is copied for sscanf, which skips leading
    // blanks and stops before the unit: "  2048 kB" becomes 2097152 bytes.
    if (!field || std::sscanf(std::string(*field).c_str(), "%llu", &kilobytes) != 1) {
        return false;
    }
    bytes = uint64_t(kilobytes) * 1024;
    return true;
}

bool queryMemoryStatus(MemoryStatus& status) {
    status = MemoryStatus();
    bool ok = readKilobytes("/proc/meminfo", "MemTotal", status.totalPhysical);
    // The result rests on MemTotal alone; MemFree stands in where there is no MemAvailable line.
    if (!readKilobytes("/proc/meminfo", "MemAvailable", status.availablePhysical)) {
        readKilobytes("/proc/meminfo", "MemFree", status.availablePhysical);
    }
    status.totalVirtual = kUserAddressSpace;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        uint64_t(limit.rlim_cur) < status.totalVirtual) {
        status.totalVirtual = uint64_t(limit.rlim_cur);
    }
    uint64_t mapped = 0;
    readKilobytes("/proc/self/status", "VmSize", mapped);
    // The comparison keeps the unsigned subtraction from wrapping when more is mapped than the
    // limit allows.
    status.availableVirtual = mapped < status.totalVirtual ? status.totalVirtual - mapped : 0;
    return ok;
}

}  // namespace platform

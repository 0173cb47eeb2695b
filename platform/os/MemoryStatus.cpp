#include "platform/os/MemoryStatus.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// The user half of the x86-64 and AArch64 address space with 4-level tables.
constexpr uint64_t kUserAddressSpace = uint64_t(1) << 47;

// Reads "Name:   value kB" lines; answers the value in bytes, or false when absent.
bool readKilobytes(const char* file, const char* name, uint64_t& bytes) {
    FILE* in = std::fopen(file, "re");
    if (in == nullptr) {
        return false;
    }
    char line[256];
    size_t length = std::strlen(name);
    bool found = false;
    while (std::fgets(line, sizeof line, in) != nullptr) {
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            unsigned long long kilobytes = 0;
            if (std::sscanf(line + length + 1, "%llu", &kilobytes) == 1) {
                bytes = uint64_t(kilobytes) * 1024;
                found = true;
            }
            break;
        }
    }
    std::fclose(in);
    return found;
}

}  // namespace

bool queryMemoryStatus(MemoryStatus& status) {
    status = MemoryStatus();
    bool ok = readKilobytes("/proc/meminfo", "MemTotal", status.totalPhysical);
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
    status.availableVirtual = mapped < status.totalVirtual ? status.totalVirtual - mapped : 0;
    return ok;
}

}  // namespace platform

/*
 * Answers questions about the processor and this process's address space, and maps and unmaps
 * pages. CPUID queries go through a source that can be replaced, guarded by a lock, with the
 * hardware as the default. Most other figures are parsed from text under /proc or asked of sysconf
 * and the scheduler, with fallbacks where a value cannot be had. The two walks over
 * /proc/self/maps share one upper address limit and rely on the kernel listing mappings in
 * ascending order.
 */
#include "platform/os/Processor.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

#include "platform/os/SmallFile.h"

namespace platform {

namespace {

// The last usable address, not the end: code that needs an exclusive end adds 1.
constexpr uint64_t kMaximumApplicationAddress = sizeof(void*) == 8 ? 0x00007FFFFFFFFFFFull : 0xBFFFFFFFull;

struct Source {
    std::mutex lock;
    CpuidSource source;
};

Source& cpuidSource() {
    // Allocated and not freed on purpose, so a query made while static objects are being destroyed
    // still finds a live lock.
    static Source* instance = new Source();
    return *instance;
}

CpuidRegisters hardwareCpuid(uint32_t leaf, uint32_t subleaf) {
    CpuidRegisters registers;
#if defined(__x86_64__) || defined(__i386__)
    // The top bit of the leaf picks the basic or the extended range, each with its own highest
    // leaf. Asking beyond it can return another leaf's data instead of an error, so such leaves
    // come back without `valid` being set.
    uint32_t highest = __get_cpuid_max(leaf & 0x80000000u, nullptr);
    if (highest == 0 || leaf > highest) {
        return registers;
    }
    __cpuid_count(leaf, subleaf, registers.eax, registers.ebx, registers.ecx, registers.edx);
    registers.valid = true;
#else
    (void)leaf;
    (void)subleaf;
#endif
    return registers;
}

uint64_t meminfoBytes(const std::string& text, const std::string& key) {
    // The leading newline ties the key to the start of a line, so the caller must put one before
    // the text for the first line to be found. The 2 skips that newline and the colon:
    // "\nCommitLimit: 8 kB" gives 8 * 1024 = 8192.
    size_t at = text.find("\n" + key + ":");
    if (at == std::string::npos) {
        return 0;
    }
    return std::strtoull(text.c_str() + at + key.size() + 2, nullptr, 10) * 1024;
}

}  // namespace

CpuidRegisters queryCpuid(uint32_t leaf, uint32_t subleaf) {
    CpuidSource source;
    {
        // Only the copy is made under the lock. The source runs outside it, so it may itself call
        // queryCpuid or setCpuidSource without a deadlock.
        std::lock_guard<std::mutex> guard(cpuidSource().lock);
        source = cpuidSource().source;
    }
    CpuidRegisters registers = source ? source(leaf, subleaf) : hardwareCpuid(leaf, subleaf);
    // Drops register values a source may have filled in while reporting the leaf as not valid.
    if (!registers.valid) {
        registers = CpuidRegisters();
    }
    return registers;
}

// An empty function brings the hardware back. A query that has already copied the old source may
// still be running it when this returns.
void setCpuidSource(CpuidSource source) {
    std::lock_guard<std::mutex> guard(cpuidSource().lock);
    cpuidSource().source = std::move(source);
}

uint64_t readTimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return 0;
#endif
}

bool isX86_64() {
#if defined(__x86_64__)
    return true;
#else
    return false;
#endif
}

bool getThreadAffinity(uint64_t& mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) {
        return false;
    }
    // Processors from 64 up do not fit and are dropped, so a thread bound only to those yields
    // true with a mask of 0. getSystemFigures tests for that.
    mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            mask |= uint64_t{1} << cpu;
        }
    }
    return true;
}

bool setThreadAffinity(uint64_t mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 64; ++cpu) {
        if ((mask >> cpu & 1) != 0) {
            CPU_SET(cpu, &set);
        }
    }
    // A mask of 0 is refused without calling the scheduler.
    return mask != 0 && ::sched_setaffinity(0, sizeof set, &set) == 0;
}

SystemFigures getSystemFigures() {
    SystemFigures figures;
    long page = ::sysconf(_SC_PAGESIZE);
    figures.pageSize = page > 0 ? static_cast<uint32_t>(page) : 4096;
    figures.allocationGranularity = figures.pageSize;
    uint64_t minimum = std::strtoull(readSmallFile("/proc/sys/vm/mmap_min_addr").c_str(), nullptr, 10);
    // A limit of 0, or one that could not be read, becomes one page, so that the lowest page never
    // counts as usable.
    figures.minimumApplicationAddress = minimum != 0 ? minimum : figures.pageSize;
    figures.maximumApplicationAddress = kMaximumApplicationAddress;
    long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    figures.numberOfProcessors = count > 0 ? static_cast<uint32_t>(count) : 1;
    uint64_t mask = 0;
    if (getThreadAffinity(mask) && mask != 0) {
        figures.activeProcessorMask = mask;
    }
    return figures;
}

bool getCommitFigures(CommitFigures& figures) {
    // The added newline lets meminfoBytes find a key on the first line too.
    std::string text = "\n" + readSmallFile("/proc/meminfo");
    uint64_t limit = meminfoBytes(text, "CommitLimit");
    uint64_t committed = meminfoBytes(text, "Committed_AS");
    if (limit == 0) {
        return false;
    }
    figures.limit = limit;
    // With overcommit the committed amount can exceed the limit; the unsigned difference would
    // then wrap to a huge number, so it is 0.
    figures.available = committed < limit ? limit - committed : 0;
    return true;
}

std::vector<MemoryRegion> listMemoryRegions() {
    const uint64_t top = getSystemFigures().maximumApplicationAddress + 1;
    std::vector<MemoryRegion> regions;
    std::istringstream lines(readSmallFile("/proc/self/maps"));
    std::string line;
    std::set<std::string> programFiles;  // files mapped executable: programs and libraries
    struct Mapping {
        uint64_t start, end;
        std::string permissions, path;
        uint64_t inode;
    };
    std::vector<Mapping> mappings;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, path;
        uint64_t inode = 0;
        fields >> range >> permissions >> offset >> device >> inode;
        // The path is the rest of the line, since it may hold spaces. It stays empty for anonymous
        // memory.
        std::getline(fields >> std::ws, path);
        size_t dash = range.find('-');
        if (dash == std::string::npos) {
            continue;
        }
        Mapping mapping{std::stoull(range.substr(0, dash), nullptr, 16),
                        std::stoull(range.substr(dash + 1), nullptr, 16), permissions, path, inode};
        // Mappings above the limit are dropped and one that crosses it is cut, so the regions end
        // exactly at top.
        if (mapping.start >= top) {
            continue;
        }
        mapping.end = std::min(mapping.end, top);
        if (inode != 0 && permissions.find('x') != std::string::npos) {
            programFiles.insert(path);
        }
        mappings.push_back(mapping);
    }
    // A second pass, because whether a file is a program is known only after all its mappings were
    // seen: a library's read-only data may come before its code, and both must count as image.
    // Gaps become free regions, so the result covers 0 to top without holes. After a mapping
    // 0x1000-0x3000, one starting at 0x5000 adds a free region at 0x3000 of size 0x2000.
    uint64_t next = 0;
    for (const Mapping& mapping : mappings) {
        if (mapping.start > next) {
            regions.push_back(MemoryRegion{next, mapping.start - next, RegionState::Free});
        }
        MemoryRegion region;
        region.base = mapping.start;
        region.size = mapping.end - mapping.start;
        region.readable = mapping.permissions[0] == 'r';
        region.writable = mapping.permissions[1] == 'w';
        region.executable = mapping.permissions[2] == 'x';
        bool file = mapping.inode != 0;
        region.image = file && programFiles.count(mapping.path) != 0;
        region.mapped = file && !region.image;
        // Anonymous memory without any access is address space only reserved, which is what
        // mapPages makes when `accessible` is false.
        region.state = !file && !region.readable && !region.writable && !region.executable
                           ? RegionState::Reserved
                           : RegionState::Committed;
        regions.push_back(region);
        next = mapping.end;
    }
    if (next < top) {
        regions.push_back(MemoryRegion{next, top - next, RegionState::Free});
    }
    return regions;
}

uint64_t largestFreeAddressRange() {
    const int file = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return 0;
    }
    // Mappings above the application range (the legacy system-call page) end
    // the walk: the space up to them is no memory a program can have.
    const uint64_t top = kMaximumApplicationAddress + 1;
    // A fixed buffer instead of strings, so the walk itself allocates no memory and does not alter
    // the map it measures. `kept` counts the bytes of a line cut off by the previous read.
    char buffer[4096];
    size_t kept = 0;
    uint64_t previousEnd = 0x10000;
    uint64_t largest = 0;
    for (;;) {
        // One byte stays free for the terminating zero, at which strtoull stops.
        const ssize_t got = ::read(file, buffer + kept, sizeof(buffer) - 1 - kept);
        if (got <= 0) {
            break;
        }
        kept += static_cast<size_t>(got);
        buffer[kept] = 0;
        char* line = buffer;
        while (char* end =
                   static_cast<char*>(std::memchr(line, '\n', static_cast<size_t>(buffer + kept - line)))) {
            char* dash = nullptr;
            // Cutting the start at top makes a mapping above the limit close the last gap there.
            // previousEnd then passes top, so the check after the loop does not count that gap
            // again.
            const uint64_t start = std::min<uint64_t>(std::strtoull(line, &dash, 16), top);
            const uint64_t stop = *dash == '-' ? std::strtoull(dash + 1, nullptr, 16) : start;
            if (start > previousEnd && start - previousEnd > largest) {
                largest = start - previousEnd;
            }
            previousEnd = std::max(previousEnd, stop);
            line = end + 1;
        }
        // Moves the unfinished line to the front, where the next read completes it. The areas may
        // overlap, hence memmove.
        kept = static_cast<size_t>(buffer + kept - line);
        std::memmove(buffer, line, kept);
    }
    ::close(file);
    if (previousEnd < top && top - previousEnd > largest) {
        largest = top - previousEnd;
    }
    return largest;
}

void* mapPages(void* address, size_t size, bool accessible) {
    if (size == 0) {
        return nullptr;
    }
    // With a wanted address the mapping must land there or fail; MAP_FIXED_NOREPLACE does not
    // overwrite what is already mapped, as MAP_FIXED would. Inaccessible blocks reserve no swap
    // space.
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (address != nullptr ? MAP_FIXED_NOREPLACE : 0) |
                      (accessible ? 0 : MAP_NORESERVE);
    void* block = ::mmap(address, size, accessible ? PROT_READ | PROT_WRITE : PROT_NONE, flags, -1, 0);
    if (block == MAP_FAILED) {
        return nullptr;
    }
    // Kernels before 4.17 take MAP_FIXED_NOREPLACE as a hint.
    if (address != nullptr && block != address) {
        ::munmap(block, size);
        return nullptr;
    }
    return block;
}

bool unmapPages(void* address, size_t size) { return ::munmap(address, size) == 0; }

size_t readOwnMemory(const void* address, void* buffer, size_t size) {
    iovec local{buffer, size};
    iovec remote{const_cast<void*>(address), size};
    // Reading through the kernel turns an unmapped or protected address into an error or a short
    // count, where a plain copy would end the process with a signal. Callers must compare the
    // count with size.
    ssize_t count = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    return count > 0 ? static_cast<size_t>(count) : 0;
}

uint32_t processorMegahertzIn(const std::string& text) {
    // Takes the first processor listed: "cpu MHz : 2893.202" gives 2893, the fraction cut off.
    // Text without the entry gives 0.
    size_t at = text.find("cpu MHz");
    if (at == std::string::npos) {
        return 0;
    }
    size_t colon = text.find(':', at);
    if (colon == std::string::npos) {
        return 0;
    }
    // Only a rate a 32-bit count can hold converts; anything else is unknown.
    const double megahertz = std::strtod(text.c_str() + colon + 1, nullptr);
    return megahertz >= 0 && megahertz < 4294967296.0 ? static_cast<uint32_t>(megahertz) : 0;
}

uint32_t getReportedProcessorMegahertz() { return processorMegahertzIn(readSmallFile("/proc/cpuinfo")); }

}  // namespace platform

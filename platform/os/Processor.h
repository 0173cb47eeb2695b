#pragma once
// The processor as its instructions describe it (CPUID, the time-stamp counter)
// and the process's address space as the kernel lists it (/proc/self/maps).
// Tests replace the CPUID answers with a source of their own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct CpuidRegisters {
    bool valid = false;
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// A leaf beyond the highest one of its range (or any leaf on a processor
// without CPUID) is not valid and all its registers are 0.
CpuidRegisters queryCpuid(uint32_t leaf, uint32_t subleaf);
using CpuidSource = std::function<CpuidRegisters(uint32_t leaf, uint32_t subleaf)>;
// Null restores the processor's own answers.
void setCpuidSource(CpuidSource source);
// The time-stamp counter; 0 where there is none.
uint64_t readTimeStampCounter();
// True on the 64-bit x86 architecture.
bool isX86_64();

// The calling thread's affinity, set and read as a mask of the first 64 processors.
bool getThreadAffinity(uint64_t& mask);
bool setThreadAffinity(uint64_t mask);

struct SystemFigures {
    uint32_t pageSize = 4096;
    uint64_t minimumApplicationAddress = 0;
    uint64_t maximumApplicationAddress = 0;
    uint32_t allocationGranularity = 4096;
    uint32_t numberOfProcessors = 1;
    uint64_t activeProcessorMask = 1;
};
SystemFigures getSystemFigures();

struct CommitFigures {
    uint64_t limit = 0;      // CommitLimit
    uint64_t available = 0;  // CommitLimit less Committed_AS, at least 0
};
bool getCommitFigures(CommitFigures& figures);

enum class RegionState { Free, Reserved, Committed };
struct MemoryRegion {
    uint64_t base = 0;
    uint64_t size = 0;
    RegionState state = RegionState::Free;
    bool image = false;   // a file of a loaded program or library
    bool mapped = false;  // another file
    bool readable = false;
    bool writable = false;
    bool executable = false;
};
// The address space from 0 to the top of the application range, mappings and the
// free gaps between them, in address order.
std::vector<MemoryRegion> listMemoryRegions();
// The size of the largest free range between 64 KiB and the top of the
// application range, read without allocating: what a report of exhausted
// memory can still ask. 0 when the list cannot be read.
uint64_t largestFreeAddressRange();

// Maps fresh zeroed pages: read-write (`accessible`) or reserved without access
// or backing store. At a given address only when that range is wholly free;
// null on failure.
void* mapPages(void* address, size_t size, bool accessible);
bool unmapPages(void* address, size_t size);

// Reads memory of this process that may not be mapped; the bytes read (a fault
// ends the read there).
size_t readOwnMemory(const void* address, void* buffer, size_t size);

// The clock rate of processor 0 as /proc/cpuinfo reports it, in MHz; 0 when unknown.
uint32_t getReportedProcessorMegahertz();
// The same from the text of /proc/cpuinfo: its first "cpu MHz" value, 0 when
// there is none or it is no rate of 0 to 4294967295.
uint32_t processorMegahertzIn(const std::string& text);

}  // namespace platform

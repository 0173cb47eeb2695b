#pragma once
// Physical memory, the commit limit and the process's address space, and small
// helpers over memory: page allocation, region queries, buffer comparison and a
// printable dump of memory that may not be readable.

#include <cstdint>
#include <string>
#include <utility>

struct MemoryInformation {
    uint32_t pageSize = 0;
    uint64_t minimumApplicationAddress = 0;
    uint64_t maximumApplicationAddress = 0;
    uint32_t allocationGranularity = 0;
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalVirtual = 0;
    uint64_t committed = 0;
    uint64_t reserved = 0;
    uint64_t free = 0;
    uint64_t largestFreeBlock = 0;
    uint64_t totalPageFile = 0;
    uint64_t availablePageFile = 0;
    int32_t freeBlockCount = 0;
    uint64_t freeSpan = 0;
};

struct RegionInformation {
    uint64_t base = 0;
    uint64_t size = 0;
    uint32_t state = 0;   // 2 committed, 1 reserved, 0 otherwise
    uint32_t type = 0;    // bit 0 image, bit 1 mapped file, bit 2 private
    uint32_t access = 0;  // bit 0 executable, bit 1 readable, bit 2 writable, bit 3 guard, bit 4 no cache
};

struct MemoryRange {
    void* address = nullptr;
    uint64_t size = 0;
    // Reserves the range without access; the address or null.
    void* reserve();
    bool release();
};

MemoryInformation getMemoryInformation();
uint32_t getPageSize();
uint64_t getMinimumApplicationAddress();
uint64_t getMaximumApplicationAddress();
uint32_t getAllocationGranularity();
// (start, size) of the largest free region; (0, 0) when there is none.
std::pair<uint64_t, uint64_t> findLargestFreeRegion();
RegionInformation getRegionInformation(const void* address);
// Committed, readable and writable pages; null on failure.
void* allocatePages(uint32_t size);
// Releases what allocatePages or MemoryRange::reserve gave at that address.
bool freePages(void* address);
// Creates or replaces the file with the bytes; false when it cannot be created or written.
bool writeBufferToFile(const std::u16string& path, const void* buffer, uint32_t count);
// Compares the first count / 4 32-bit words.
bool buffersDiffer(const void* first, const void* second, uint32_t count);
bool isAllZero(const void* buffer, uint32_t count);
// Twelve lines of 16 bytes: address, four words, the printable characters, CR LF.
// Bytes that cannot be read are shown as 0.
std::u16string formatMemoryDump(const void* address);

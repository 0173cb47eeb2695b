/*
 * Gathers memory figures from the platform layer and offers small tools over raw memory. The
 * figures come fresh from the platform on each call, and the region queries walk the platform's
 * region list anew. Page allocation and release share one locked table of block sizes: whatever is
 * mapped here is recorded by its start address, and freePages looks the size up there, so a caller
 * needs to keep only the address. The remaining helpers compare, test, save or print bytes and
 * keep no state.
 */
#include "base/system/MemoryInformation.h"

#include <cstring>
#include <map>
#include <mutex>

#include "base/FileOutputStream.h"
#include "base/FormatPrintf.h"
#include "platform/os/MemoryStatus.h"
#include "platform/os/Processor.h"

namespace {

// Sizes of the blocks handed out, so that a release by address frees all of one.
struct Blocks {
    std::mutex lock;
    std::map<void*, size_t> sizes;
};

// Created on first use and never deleted, so the table can still be used while static objects are
// being destroyed at process exit.
Blocks& blocks() {
    static Blocks* instance = new Blocks();
    return *instance;
}

// Maps pages and records their size under the address actually returned, which is the key
// freePages needs later. A failed mapping leaves no record and gives null.
void* mapBlock(void* address, size_t size, bool accessible) {
    void* block = platform::mapPages(address, size, accessible);
    if (block != nullptr) {
        std::lock_guard<std::mutex> guard(blocks().lock);
        blocks().sizes[block] = size;
    }
    return block;
}

}  // namespace

MemoryInformation getMemoryInformation() {
    MemoryInformation info;
    platform::SystemFigures figures = platform::getSystemFigures();
    info.pageSize = figures.pageSize;
    info.minimumApplicationAddress = figures.minimumApplicationAddress;
    info.maximumApplicationAddress = figures.maximumApplicationAddress;
    info.allocationGranularity = figures.allocationGranularity;
    platform::MemoryStatus status;
    // When a query fails, its fields keep the zeros they were initialised with, so 0 can also mean
    // "not known".
    if (platform::queryMemoryStatus(status)) {
        info.totalPhysical = status.totalPhysical;
        info.availablePhysical = status.availablePhysical;
        info.totalVirtual = status.totalVirtual;
    }
    platform::CommitFigures commit;
    if (platform::getCommitFigures(commit)) {
        info.totalPageFile = commit.limit;
        info.availablePageFile = commit.available;
    }
    // These two mark the start of the first free region and the end of the last one listed. Free
    // regions at 0x1000 (size 0x1000) and 0x5000 (size 0x2000) give a span of 0x7000 - 0x1000 =
    // 0x6000, which includes whatever lies between them. This relies on the regions being listed
    // in ascending order.
    uint64_t firstFree = 0;
    uint64_t lastFreeEnd = 0;
    for (const platform::MemoryRegion& region : platform::listMemoryRegions()) {
        switch (region.state) {
            case platform::RegionState::Committed:
                info.committed += region.size;
                break;
            case platform::RegionState::Reserved:
                info.reserved += region.size;
                break;
            case platform::RegionState::Free:
                info.free += region.size;
                if (info.freeBlockCount++ == 0) {
                    firstFree = region.base;
                }
                lastFreeEnd = region.base + region.size;
                info.largestFreeBlock = std::max(info.largestFreeBlock, region.size);
                break;
        }
    }
    info.freeSpan = info.freeBlockCount > 0 ? lastFreeEnd - firstFree : 0;
    return info;
}

uint32_t getPageSize() { return platform::getSystemFigures().pageSize; }
uint64_t getMinimumApplicationAddress() { return platform::getSystemFigures().minimumApplicationAddress; }
uint64_t getMaximumApplicationAddress() { return platform::getSystemFigures().maximumApplicationAddress; }
uint32_t getAllocationGranularity() { return platform::getSystemFigures().allocationGranularity; }

std::pair<uint64_t, uint64_t> findLargestFreeRegion() {
    std::pair<uint64_t, uint64_t> largest{0, 0};
    for (const platform::MemoryRegion& region : platform::listMemoryRegions()) {
        // The strict comparison keeps the earlier region when two have the same size.
        if (region.state == platform::RegionState::Free && region.size > largest.second) {
            largest = {region.base, region.size};
        }
    }
    return largest;
}

RegionInformation getRegionInformation(const void* address) {
    const uint64_t at = reinterpret_cast<uint64_t>(address);
    RegionInformation info;
    for (const platform::MemoryRegion& region : platform::listMemoryRegions()) {
        // Subtracting the base first avoids computing base + size, which could overflow for a
        // region at the top of the address space. An address in no listed region leaves the result
        // all zeros.
        if (at < region.base || at - region.base >= region.size) {
            continue;
        }
        info.base = region.base;
        info.size = region.size;
        info.state = region.state == platform::RegionState::Committed  ? 2
                     : region.state == platform::RegionState::Reserved ? 1
                                                                       : 0;
        if (region.state != platform::RegionState::Free) {
            // Image is tested before mapped, so a region flagged as both reports 1. A free region
            // keeps type 0.
            info.type = region.image ? 1 : region.mapped ? 2 : 4;
        }
        info.access =
            (region.executable ? 1u : 0u) | (region.readable ? 2u : 0u) | (region.writable ? 4u : 0u);
        break;
    }
    return info;
}

void* allocatePages(uint32_t size) { return mapBlock(nullptr, size, true); }

// Accepts only the exact start address of a recorded block; an address inside a block, null or a
// second release gives false. The record is removed before the pages are unmapped, because
// afterwards another thread could be given the same address and its new record would be the one
// erased.
bool freePages(void* address) {
    size_t size = 0;
    {
        std::lock_guard<std::mutex> guard(blocks().lock);
        auto found = blocks().sizes.find(address);
        if (found == blocks().sizes.end()) {
            return false;
        }
        size = found->second;
        blocks().sizes.erase(found);
    }
    return platform::unmapPages(address, size);
}

void* MemoryRange::reserve() { return mapBlock(address, size, false); }

bool MemoryRange::release() { return freePages(address); }

bool writeBufferToFile(const std::u16string& path, const void* buffer, uint32_t count) {
    try {
        FileOutputStream out(path, FileOpenFlags(1));
        // A short write counts as failure, just like an exception.
        return out.write(buffer, count) == count;
    } catch (...) {
        return false;
    }
}

bool buffersDiffer(const void* first, const void* second, uint32_t count) {
    // The division drops an incomplete last word: with count 10 only 8 bytes are compared, and
    // with count below 4 the buffers never differ.
    return std::memcmp(first, second, count / 4 * 4) != 0;
}

bool isAllZero(const void* buffer, uint32_t count) {
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    for (uint32_t i = 0; i < count; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

std::u16string formatMemoryDump(const void* address) {
    std::u16string text;
    uint64_t line = reinterpret_cast<uint64_t>(address);
    for (int row = 0; row < 12; ++row, line += 16) {
        // Zeroed for each row, since the result of the read is not checked and unread bytes must
        // show as 0.
        uint8_t bytes[16] = {};
        platform::readOwnMemory(reinterpret_cast<const void*>(line), bytes, sizeof bytes);
        uint32_t words[4];
        // The words take the machine's byte order: on a little-endian machine the bytes 01 02 03
        // 04 print as 04030201, while the character column follows memory order.
        std::memcpy(words, bytes, sizeof words);
        text += formatPrintf(u"0x%016llx  %08x %08x %08x %08x  ", static_cast<unsigned long long>(line),
                             words[0], words[1], words[2], words[3]);
        for (uint8_t byte : bytes) {
            text.push_back(byte >= 32 && byte <= 127 ? static_cast<char16_t>(byte) : u'.');
        }
        text += u"\r\n";
    }
    return text;
}

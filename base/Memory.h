#pragma once
// Blocks on the process heap. A failed allocation throws MemoryException and
// leaves the caller's previous block as it was.

#include <cstddef>
#include <cstdint>

#include "base/Module.h"
#include "platform/os/MemoryStatus.h"

// Returns a block to the heap; false (nothing thrown) when it could not.
bool freeMemory(void* block);

namespace Memory {

// Grows, shrinks, allocates (block null) or frees (bytes 0, answers null) a
// heap block, keeping the contents up to the smaller size. Throws
// MemoryException "Failed to allocate memory." when the heap refuses; the old
// block is then still valid and still the caller's.
void* reallocate(void* block, size_t bytes);

}  // namespace Memory

// An owned heap block; size 0 means nothing is allocated (and data is null).
// Move-only; the destructor frees what is still held.
class MemoryBlock {
public:
    MemoryBlock() = default;
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;
    MemoryBlock(MemoryBlock&& other) noexcept;
    MemoryBlock& operator=(MemoryBlock&& other) noexcept;
    ~MemoryBlock() { free(); }

    // Reallocates to n bytes when n differs from the size (0 frees).
    void resize(size_t n);
    void free();

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    uint8_t* end() const { return data_ + size_; }
    bool isAllocated() const { return size_ != 0; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Physical memory and the process's address space, in bytes.
struct MemoryStatusRecord {
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalVirtual = 0;
    uint64_t availableVirtual = 0;
};

// The extended memory query of the system module, when it offers one.
using GlobalMemoryStatusExFunction = bool (*)(platform::MemoryStatus& status);

// The extended query as the given system module offers it; null for a null
// module (without asking) or a module that lacks it.
GlobalMemoryStatusExFunction lookupGlobalMemoryStatusEx(ModuleHandle module);

// Asks the extended query when given one, otherwise the basic query; both
// answer the same four figures. Never fails.
MemoryStatusRecord getMemoryStatus(GlobalMemoryStatusExFunction extendedQuery);
// With the extended query of kernel32Module, when it offers one.
MemoryStatusRecord getMemoryStatus();

/*
 * Wraps malloc, realloc and free so that a refused allocation becomes an exception, and builds the
 * owning MemoryBlock on top. Every size change of a block goes through reallocate, while moves
 * only hand the pointer and size over. The second half reads the system's memory figures, through
 * a looked-up entry point when there is one.
 */
#include "base/Memory.h"

#include <cstdlib>
#include <utility>

#include "base/Exception.h"
#include "base/SystemLibraries.h"

bool freeMemory(void* block) {
    std::free(block);
    return true;
}

namespace Memory {

void* reallocate(void* block, size_t bytes) {
    if (bytes == 0) {
        if (block != nullptr) {
            freeMemory(block);
        }
        return nullptr;
    }
    void* result = block == nullptr ? std::malloc(bytes) : std::realloc(block, bytes);
    if (result == nullptr) {
        throwException(MemoryException(u"Failed to allocate memory."));
    }
    return result;
}

}  // namespace Memory

MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept {
    // Without this test a self-move would free the block and then keep nothing.
    if (this != &other) {
        free();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void MemoryBlock::resize(size_t n) {
    if (n == size_) {
        return;
    }
    // Assigned only after reallocate returns, so a throw leaves data_ and size_ still describing
    // the old block. With n = 0 the block is freed and data_ becomes null.
    data_ = static_cast<uint8_t*>(Memory::reallocate(data_, n));
    size_ = n;
}

void MemoryBlock::free() {
    if (size_ != 0) {
        freeMemory(data_);
    }
    data_ = nullptr;
    size_ = 0;
}

MemoryStatusRecord getMemoryStatus(GlobalMemoryStatusExFunction extendedQuery) {
    platform::MemoryStatus status;
    if (extendedQuery != nullptr) {
        extendedQuery(status);
    } else {
        // The basic query reads the same figures on this system.
        platform::queryMemoryStatus(status);
    }
    return {status.totalPhysical, status.availablePhysical, status.totalVirtual, status.availableVirtual};
}

GlobalMemoryStatusExFunction lookupGlobalMemoryStatusEx(ModuleHandle module) {
    if (module == nullptr) {
        return nullptr;
    }
    // The cast checks nothing, so the function type must match the entry point exactly.
    return reinterpret_cast<GlobalMemoryStatusExFunction>(getProcAddress(module, "GlobalMemoryStatusEx"));
}

MemoryStatusRecord getMemoryStatus() { return getMemoryStatus(lookupGlobalMemoryStatusEx(kernel32Module)); }

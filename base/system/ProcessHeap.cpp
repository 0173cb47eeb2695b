#include "base/system/ProcessHeap.h"

#include <malloc.h>

#include <cstdlib>

namespace {

// The C library's heap has no handle of its own; this token names it.
char processHeapToken;

}  // namespace

void* getProcessHeap() { return &processHeapToken; }

void* allocateMemory(size_t bytes) { return std::malloc(bytes); }

void* reallocateMemory(void* block, size_t bytes) {
    // realloc frees the block for 0 bytes; the heap's resize keeps a block instead.
    return std::realloc(block, bytes == 0 ? 1 : bytes);
}

size_t getMemorySize(const void* block) {
    return block == nullptr ? 0 : ::malloc_usable_size(const_cast<void*>(block));
}

#pragma once
// Plain blocks of the process heap, the heap that Memory::reallocate and
// freeMemory (base/Memory.h) use. Nothing here throws: failures answer null.

#include <cstddef>

// The process heap: one handle, the same for every caller.
void* getProcessHeap();

// A block of `bytes` bytes, contents undefined; null on failure.
void* allocateMemory(size_t bytes);
// Resizes a block, keeping its contents up to the smaller size; null on failure
// (the old block then stays valid).
void* reallocateMemory(void* block, size_t bytes);
// The usable size of a block: at least what was asked for, since the heap
// rounds requests up to its own granules.
size_t getMemorySize(const void* block);

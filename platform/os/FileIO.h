#pragma once
// Reading, writing, positioning and flushing through a handle that names a
// descriptor. Each call answers 0 or a system error code; no call raises a
// signal: a write to a pipe or socket whose reader is gone answers 109
// (broken pipe) and leaves the process's signal handling alone.

#include <cstddef>
#include <cstdint>

#include "platform/os/HandleTable.h"

namespace platform {

// One read. `done` is the bytes read, 0 at the end of a file. A pipe whose
// writers have all gone answers 109 instead of delivering 0 bytes.
uint32_t readFile(NativeHandle handle, void* buffer, size_t size, size_t& done);

// Writes all `size` bytes unless an error stops it; `done` counts the bytes
// written either way.
uint32_t writeFile(NativeHandle handle, const void* data, size_t size, size_t& done);

// Moves the file position (origin 0 begin, 1 current, 2 end) and answers it.
uint32_t seekFile(NativeHandle handle, int64_t offset, int origin, uint64_t& position);

uint32_t getFileSize(NativeHandle handle, uint64_t& size);

// Writes the file's cached data to its device. Objects that have nothing to
// write back (pipes, terminals, devices) succeed.
uint32_t flushFile(NativeHandle handle);

}  // namespace platform

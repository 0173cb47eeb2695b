#pragma once
// Queries and truncation through a handle that names an open file.

#include <cstdint>

#include "platform/os/HandleTable.h"

namespace platform {

struct FileInformation {
    uint64_t size = 0;
    // Nanoseconds since 1970-01-01 UTC. Creation is the birth time where the
    // file system keeps one, else the time of the last status change.
    int64_t creationTime = 0;
    int64_t modificationTime = 0;
    uint32_t linkCount = 0;
};

// 0 and the information, or a system error code.
uint32_t getFileInformation(NativeHandle handle, FileInformation& information);

// Cuts or extends the file to end at its current position.
uint32_t setEndOfFile(NativeHandle handle);

}  // namespace platform

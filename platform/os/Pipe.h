#pragma once
// Anonymous pipes: what is written to the write end is read from the read end,
// and a read once every write end is closed answers 109 (FileIO.h). Both ends
// are closed when a program is run, so a child gets an end only as one of its
// standard handles, or when the end is inheritable and the child inherits handles
// (Processes.h).

#include <cstdint>

#include "platform/os/HandleTable.h"

namespace platform {

// 0 with a handle on each end, or the system error code (both handles null).
uint32_t createPipe(NativeHandle& readEnd, NativeHandle& writeEnd, bool inheritable = false);

}  // namespace platform

#pragma once
// How many processors the process may run on.

#include <cstdint>

namespace platform {

// The processors in the calling thread's affinity set (at least 1).
uint32_t processorCount();

}  // namespace platform

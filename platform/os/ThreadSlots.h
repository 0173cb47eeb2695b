#pragma once
// Thread-local slots: a process-wide index under which every thread keeps one
// pointer of its own (null until set).

#include <cstdint>

namespace platform {

// Answer of allocateThreadSlot when no index is left.
inline constexpr uint32_t kNoThreadSlot = 0xFFFFFFFF;

uint32_t allocateThreadSlot();
// The calling thread's value; null for a freed or unknown index.
void* getThreadSlotValue(uint32_t slot);
bool setThreadSlotValue(uint32_t slot, void* value);
// Frees the index; the values it held are not cleaned up.
bool freeThreadSlot(uint32_t slot);

}  // namespace platform

#pragma once
// The regenerations that run now, by operation id: a regeneration enters
// itself when its worker starts and leaves when its session ends (also on its
// failure path and in its destructor). The filter of the host main window's
// keys finds the current operation's regeneration here.

#include <cstdint>
#include <functional>

class Regenerate;

// Enters the regeneration under its operation id unless one is there already.
void registerRegeneration(uint32_t operationId, Regenerate& regeneration);
// Removes the entry of the id when it is this regeneration's.
void unregisterRegeneration(uint32_t operationId, const Regenerate& regeneration);
// Calls `action` with the regeneration registered under the id while the
// registry holds it, so it cannot end meanwhile; false when none is.
bool withRegeneration(uint32_t operationId, const std::function<void(Regenerate&)>& action);

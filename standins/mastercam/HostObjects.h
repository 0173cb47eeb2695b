#pragma once
// Objects an add-in leaves with the host so that its later calls find them
// again (through a window property, say). The property holds the object's key,
// never its address: a key that was never handed out, or one handed out for
// another kind of object, finds nothing. The host never frees what it keeps.

#include <cstdint>

#include "standins/mastercam/Api.h"

namespace mastercam {

// Keeps `object` under `kind` (a text that names its type and the layout it has,
// such as the add-in's build); answers its key, never 0. A null object or kind: 0.
MCHOST_API uint64_t RegisterHostObject(const char* kind, void* object);
// The object registered under `key` when it was registered with exactly `kind`;
// else null.
MCHOST_API void* FindHostObject(uint64_t key, const char* kind);

}  // namespace mastercam

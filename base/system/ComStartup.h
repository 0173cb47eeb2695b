#pragma once
// COM start-up of the process and of its threads (base/ComThreadStartup.h), and
// the registration of COM servers. Nothing here throws.

#include <cstdint>

#include "base/ComThreadStartup.h"
#include "base/Module.h"

// Calls the module's "DllRegisterServer" (int32_t (*)(), a result of 0 or more
// is success). When that fails and `perUser` is set, calls it once more with
// HKEY_CLASSES_ROOT standing for the user's "Software\Classes", so that a server
// that may not register for the machine registers for the user. False when the
// module has no such entry point or the registration failed.
bool registerServer(ModuleHandle module, bool perUser);

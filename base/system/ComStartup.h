#pragma once
// COM start-up of the process and of its threads, and the registration of COM
// servers. Linux has no COM library to load: "loading" it makes the per-thread
// start-up (platform/os/ComApartment.h) available, and freeing it takes that
// away again until the next load. Nothing here throws.

#include <cstdint>

#include "base/Module.h"

// Makes COM start-up available to the process; true once it is.
bool loadComLibrary();
// Takes COM start-up away: until the next load, uninitializeCom does nothing.
// The system error code, 0 also when nothing was loaded.
uint32_t freeComLibrary();

// Starts COM up on the calling thread (loading it first). True when the thread
// can use COM, also when it already runs in the other mode; `owesUninitialize`
// says whether this start-up must be ended with uninitializeCom.
bool startComOnThread(bool multithreaded, bool& owesUninitialize);

// COM start-up of the calling thread, apartment-threaded unless asked otherwise;
// true also when the thread runs in the other mode.
bool initializeCom(bool multithreaded);
// Ends one start-up of the calling thread while COM is loaded.
void uninitializeCom();

// Calls the module's "DllRegisterServer" (int32_t (*)(), a result of 0 or more
// is success). When that fails and `perUser` is set, calls it once more with
// HKEY_CLASSES_ROOT standing for the user's "Software\Classes", so that a server
// that may not register for the machine registers for the user. False when the
// module has no such entry point or the registration failed.
bool registerServer(ModuleHandle module, bool perUser);

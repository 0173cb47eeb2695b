#pragma once
// Process-wide things the library sets up when it is loaded.

#include <cstdint>

#include "base/Module.h"

// The console control handler: answers true for every event type (Ctrl-C,
// Ctrl-Break, close, logoff, shutdown) and does nothing else. It is not
// installed: a library inside a host process leaves the host's signals alone.
bool consoleControlHandler(uint32_t eventType);

// The system modules "ntdll.dll" and "kernel32.dll" (built-in here), loaded
// when the library is loaded, in which callers look functions up by name.
// Null before the library's start-up has run, so look-ups then miss.
extern ModuleHandle ntdllModule;
extern ModuleHandle kernel32Module;

// Start-up and unload of the two modules; failures are not reported.
void loadSystemLibraries();
void freeSystemLibraries();

#pragma once
// Process-wide things the library sets up when it is loaded.

#include <cstdint>

// The console control handler: answers true for every event type (Ctrl-C,
// Ctrl-Break, close, logoff, shutdown) and does nothing else. It is not
// installed: a library inside a host process leaves the host's signals alone.
bool consoleControlHandler(uint32_t eventType);

#include "base/SystemLibraries.h"

bool consoleControlHandler(uint32_t /*eventType*/) { return true; }

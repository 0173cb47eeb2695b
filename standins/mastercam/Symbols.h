#pragma once
// The host's symbol table: variables and functions the add-in looks up by
// their decorated names. Each area registers what it offers; a test may remove
// names to make a look-up miss. Internal to the host library.

#include "standins/mastercam/Host.h"

namespace mastercam {

// Registers `name` of `module`; `resolve` answers its address in a host.
bool registerHostSymbol(const char16_t* module, const char* name, void* (*resolve)(Host&));

}  // namespace mastercam

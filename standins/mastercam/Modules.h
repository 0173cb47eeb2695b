#pragma once
// The host's modules as the add-in reaches them: variables and functions
// looked up by their decorated names, which differ between host builds.

#include "standins/mastercam/Api.h"

namespace mastercam {

// The module name of the host executable itself.
constexpr const char16_t* HOST_EXECUTABLE = u"";

// Looks a variable or function of a host module up by its decorated name;
// null when the module or the name is missing.
MCHOST_API void* findSymbol(const char16_t* module, const char* name);

}  // namespace mastercam

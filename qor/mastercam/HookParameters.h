#pragma once
// The parameters of an operation as the hooks and a regeneration load them:
// from the operation's record, with the user told why when they cannot be used.

#include <cstdint>

#include "base/Validified.h"
#include "qor/parameters/Parameters.h"

// Fills `parameters` with the set stored in the operation, marked valid, and
// answers it. A stored set of an incompatible version gives a default set
// marked invalid after the box naming that version; one that fails to load by
// an exception gives the same without a box. Upgrade warnings of a set that
// loaded are shown in one box.
Validified<Parameters>& loadHookParameters(Validified<Parameters>& parameters, uint32_t operationId);

#pragma once
// Whether an operation's NCI leaves cutter compensation to the control, so
// that a reader must offset it to see the tool centre's path.

#include <cstdint>

// The host's compensated milling operations (type 1), and the add-in's 2D
// contour and 2D pocket operations whose parameters load; false otherwise.
bool isCompensatedOperation(uint32_t operationId);

#pragma once
// Which of the add-in's operations the user selected in the host, for the
// decision whether a failed regeneration shows its own message box.

#include <cstdint>

namespace mastercam {
class Operation;
}

// The operation is selected and at least one other of the add-in's operations is too.
bool isAnotherQorOperationSelected(const mastercam::Operation& operation);
// The operation is not selected, or no add-in operation before it in the
// host's list is; false for an identifier that is not the add-in's.
bool isFirstPendingQorOperation(uint32_t operationId);

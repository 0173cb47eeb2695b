#pragma once
// The one place where an operation's parameter set is edited: the parameters
// sheet shown modally over the host, then the tool settled with the host's
// tool table, the change decided, the operations that take their rest
// material from this one marked, and the set written into the operation.
// Host interface thread only.

#include <cstdint>
#include <string>

class Parameters;

namespace mastercam {
class Operation;
}

// Shows the sheet on the operation and `parameters` (the generate button
// when asked). Answers the sheet's result (1 or 3 accepted, 2 cancelled) when
// anything was written into the operation, else 0; on acceptance
// `parameters` holds the edited set. A null set answers 0.
uint32_t parametersDialog(const mastercam::Operation& operation, Parameters* parameters,
                          bool showGenerationButton) noexcept;

// The work of the parameters hook: the dialog of the host's current operation,
// opened on the page last shown by an accepted sheet. True when accepted.
bool parametersEntry() noexcept;

// Marks dirty, in the add-in and in the host, every later operation whose
// rest-material chain leads to the edited one.
void markDependentRestMaterialOperations(uint32_t operationId);

// The key under the user's settings that remembers the sheet's page.
std::u16string getParametersDialogKey();

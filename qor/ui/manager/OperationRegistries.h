#pragma once
// The process's registries keyed by operation id that the add-in's windows
// share: at most one modeless parameters sheet per operation (for viewing or
// following a regeneration; raised when asked for again, made anew after the
// user closed it), and the operations the add-in's regenerations are
// regenerating. The modal sheet of the parameters entry is entered while its
// modal run lasts and is not the registry's.
//
// The registries are the interface thread's. The regeneration reaches them
// through RegenerationSheets (closeParametersSheet, clearRegenerating,
// markRegenerating, openGenerationSheet), which the add-in installs at
// start-up; a call from another thread is handed to the interface thread
// (the sheets' own end paths and completion among them).

#include <cstdint>
#include <map>
#include <set>
#include <string>

class Parameters;
class ParametersPropertySheet;

namespace mastercam {
class Operation;
}

namespace Global {
// The sheet of each operation; see above for which are the registry's own.
extern std::map<uint32_t, ParametersPropertySheet*> operationDialogs;
extern std::set<uint32_t> regeneratingOperations;
}  // namespace Global

// Opens, or raises, the operation's modeless sheet on a copy of
// `parameters`; mode 2 always opens on the "generation" page, an empty page
// on the one the parameters entry showed last. An existing sheet that still
// has its window is raised as it is, whatever mode or page was asked for.
// False when the sheet could not be made. Throws NullPointerException
// without an application context.
bool openParametersSheet(const mastercam::Operation& operation, const Parameters* parameters, int32_t mode,
                         const std::u16string& page);
// The same by id; false for an operation the host does not know.
bool openParametersSheetForId(uint32_t operationId, const Parameters* parameters, int32_t mode,
                              const std::u16string& page);
ParametersPropertySheet* findParametersSheet(uint32_t operationId);
// Enters the modal sheet while it runs (an entry already there stays), and
// takes it out again.
void enterModalSheet(uint32_t operationId, ParametersPropertySheet* sheet);
void leaveModalSheet(uint32_t operationId, const ParametersPropertySheet* sheet);
// Closes the sheets in ascending id order until none is left.
void closeAllParametersSheets();

// Installs the registries for the regeneration, on the interface thread;
// installing again changes nothing, nor does it displace another installed
// registry.
void installParametersSheets();

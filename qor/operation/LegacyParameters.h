#pragma once
// The one road from an operation whose data block holds the legacy record of
// earlier versions to a parameter set.

namespace mastercam {
class Operation;
}
class Parameters;

// Imports the operation's legacy record and converts it into `set` (filled
// even when the import fails). False when the record could not be imported.
bool importLegacyParameters(const mastercam::Operation& operation, Parameters& set);

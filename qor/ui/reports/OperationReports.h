#pragma once
// Both pages of one of the add-in's operations, as a batch run writes them
// into its output folder: the setup sheet (with its tool picture and logo)
// and the toolpath statistics page (with its style sheet).

#include <cstdint>
#include <string>

// Writes "<name>.html", the setup sheet, and "<name>-statistics.html" into
// the folder, which is made when missing. True when both were written; false
// with the failure's text in `error` otherwise (the setup sheet's failure
// stops before the statistics). Throws NullPointerException without an
// application context.
bool writeOperationReports(uint32_t operationId, const std::u16string& folder, const std::u16string& name,
                           std::u16string& error);

// For a program that runs this code beside the add-in module rather than
// through it (a batch run in the host's process): the settings start-up and
// the application context the pages read, made once, and a session over the
// host's operations as they stand now. Call it before writing the pages of
// operations that changed since the last call.
void prepareOperationReports();

#pragma once
// The host program's lines on standard error about one operation: each begins
// with the program and the operation as the summary numbers and names it
// ("qorhost: [4] Pocket: "), whoever wrote the text (the host, the add-in or
// the kernel), so that a line read alone still says where it comes from.

#include <string>

namespace qorhost {

// "qorhost: [N] NAME: " for the operation numbered `number` named `name`.
std::string operationLinePrefix(int number, const std::string& name);

// Every line of `text` behind `prefix`, each ended by a line end; empty lines
// are left out, and an empty text gives nothing.
std::string prefixedLines(const std::string& prefix, const std::string& text);

}  // namespace qorhost

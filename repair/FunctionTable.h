#pragma once
// The host's function table of the add-in ("qor.ft" in the host's add-in
// folder): which library the host loads, where its pictures and tips come from,
// and the commands it offers. Narrow ASCII text with line feeds only.

#include <string>

// The whole text; with the resource library installed the resources come from
// "Chooks\qor_res.dll", else from the add-in library itself ("SAME").
std::string buildFunctionTableText(bool resourceInstalled);

// Installs the chosen resource library (a path; empty for none) as "qor_res.dll"
// in the add-in folder, or removes that file when none was chosen, and writes
// "qor.ft" beside it. A resource library that cannot be copied leaves an earlier
// one in place and the table says "SAME". False when "qor.ft" could not be
// written (it then keeps its previous content).
bool writeFunctionTable(const std::u16string& hookFolder, const std::u16string& resourceLibrary);

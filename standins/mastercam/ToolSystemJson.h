#pragma once
// Tool assemblies and holders as JSON objects, for the part file and the tool
// library files. Reading throws PartFileError naming the entry that is wrong.
// Internal to the host library.

#include <memory>
#include <string>

#include "standins/mastercam/PartFile.h"
#include "standins/mastercam/ToolSystem.h"

namespace mastercam {

void putHolder(PartFileSection& out, const Cnc::Tool::TlHolder& holder);
std::shared_ptr<Cnc::Tool::TlHolder> getHolder(const PartFileSection& in);

void putAssembly(PartFileSection& out, const Cnc::Tool::TlAssembly& assembly);
std::shared_ptr<Cnc::Tool::TlAssembly> getAssembly(const PartFileSection& in);

std::string toUtf8(const std::u16string& text);

}  // namespace mastercam

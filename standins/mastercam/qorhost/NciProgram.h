#pragma once
// Plays an operation's section of the host's NCI file into an NC stream: the
// host's own reading of the records it keeps (milling moves and arcs, canned
// drilling cycles expanded into moves, the tool of each tool change), so that
// the host program can write and measure a toolpath whatever module wrote it.

#include <cstdint>
#include <string>

class NCStream;

namespace qorhost {

// False with the reason in `error` for an operation without NCI, a record the
// host does not read here (five-axis moves, turning) or a refused stream call.
// The stream gets beginDocument and, on success, endDocument.
bool playNci(int32_t operationId, NCStream& stream, std::string& error);

}  // namespace qorhost

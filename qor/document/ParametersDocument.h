#pragma once
// The parameters document: one operation's parameter set as XML, written as a
// DOM document and read back through the SAX reader. Nothing is converted: the
// lengths are written and read in the unit the caller names (0 inches,
// 1 millimetres). No function here shows or logs anything.

#include <cstdint>
#include <string>

class Parameters;
class ToolSpecification;
namespace DOM {
class Node;
}

// The namespace of every element of the document.
const std::u16string& getParametersNamespace();

// The whole document; an empty node on failure.
DOM::Node createParametersDocument(const Parameters& set, int32_t unit);
// The root element `parameters` with its sections, not yet attached.
DOM::Node writeParametersElement(const DOM::Node& document, const Parameters& set, int32_t unit,
                                 const std::u16string& namespaceURI);
// True when the document was built and saved.
bool exportParametersToFile(const Parameters& set, const std::u16string& path, int32_t unit);

// Fill `target` in place; true only when the whole document was read. What was
// stored before a failure stays. Files are local paths or file: URLs. An
// internal DTD is read, its entities expanding to no more text than the
// document holds; external DTDs and entities are never loaded.
bool readParametersFromText(const std::u16string& text, int32_t unit, Parameters& target);
// As readParametersFromText, telling a document written for another unit from
// other failures (the sections before its first one that carries a unit are
// stored by then).
enum class ParametersRead { WHOLE, FAILED, OTHER_UNIT };
ParametersRead readParametersFromTextInUnit(const std::u16string& text, int32_t unit, Parameters& target);
bool readParametersFromFile(const std::u16string& path, int32_t unit, Parameters& target);

// The tool a document was written with, from its tool section (kind, unit,
// number, tip and lengths), over `tool`: the readers above leave a set's tool
// record as it was. False, with `tool` unchanged, when the file cannot be read
// or its tool section has no kind and unit; a value that does not parse keeps
// the one `tool` had.
bool readToolFromFile(const std::u16string& path, ToolSpecification& tool);

#pragma once
// The four sections every strategy shares after its own: geometry (STL policy,
// tolerance ratio, external geometry file), boundaries, fillet and toolpath
// (compensation, arc, rapid and global filtering, the ten misc integers and
// reals). Lengths are in the document's unit; none carries a unit attribute.

#include <string>

class Parameters;
class ParametersContentHandler;
class SAXAttributes;
namespace DOM {
class Node;
}

// Appends geometry, boundaries, fillet and toolpath to the root, in that order.
void writeGeometrySections(const DOM::Node& document, const Parameters& set,
                           const std::u16string& namespaceURI, const DOM::Node& root);

// The attributes of the section element `geometry`, `boundaries`, `fillet` or
// `toolpath` itself, stored only when all of them are valid; true for any other
// element. False stops the read.
bool readGeometrySectionElement(Parameters& set, const std::u16string& localName,
                                const SAXAttributes& attributes);

// Readers of the elements below `geometry` and `toolpath`.
bool readGeometryElement(ParametersContentHandler& handler, const std::u16string& localName,
                         const SAXAttributes& attributes);
bool readToolpathElement(ParametersContentHandler& handler, const std::u16string& localName,
                         const SAXAttributes& attributes);

#pragma once
// The operation section, last in the document: program and sequence numbers,
// title and comment, the batch flag and the three views with the tool plane's
// work offset. A view that names a host plane is written by the plane's origin
// and matrix as the host holds them; a matrix read back is turned into a view
// number when the document ends.

#include <string>

class Parameters;
class ParametersContentHandler;
class SAXAttributes;
namespace DOM {
class Node;
}

void writeOperationSection(const DOM::Node& document, const Parameters& set,
                           const std::u16string& namespaceURI, const DOM::Node& root);

// The numbers on the section element itself; they never stop the read.
void readOperationSectionElement(Parameters& set, const SAXAttributes& attributes);
// The elements below `operation`; false stops the read.
bool readOperationElement(ParametersContentHandler& handler, const std::u16string& localName,
                          const SAXAttributes& attributes);
// Gives every view whose system view is still to be found (0) the host's view
// number of its matrix, letting the host create one.
void resolveViewNumbers(Parameters& set);

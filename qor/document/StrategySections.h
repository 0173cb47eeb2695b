#pragma once
// The one strategy section of a parameters document: written for the set's
// strategy when it has a section, and read element by element while the reader
// is inside one.

#include <cstdint>
#include <string>

class Parameters;
class ParametersContentHandler;
class SAXAttributes;
namespace DOM {
class Node;
}

// Appends the section of the set's strategy to the root; strategies without a
// section write nothing.
void writeStrategySection(const DOM::Node& document, const Parameters& set, int32_t unit,
                          const std::u16string& namespaceURI, const DOM::Node& root);
// Reads a child of the current strategy section, or of its rest material.
bool readStrategySectionElement(ParametersContentHandler& handler, const std::u16string& localName,
                                const SAXAttributes& attributes);

#pragma once
// Reading an STL file of either form: the text form when `isASCIISTL` says so,
// else the binary form, each with its reader's default settings.

#include <string>

class FacetStream;

// Answers what the chosen reader answers; an open failure or a syntax error
// throws as that reader does.
bool readSTLFile(FacetStream& target, const std::u16string& path);

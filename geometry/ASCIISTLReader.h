#pragma once
// Reading ASCII STL into any facet stream, and the test whether a file is one.
//
// Accepted: lines ending in CR, LF or either pair; leading blanks and tabs
// skipped; blank lines anywhere; case-sensitive keywords followed by the end
// of the line, a blank or a tab. Solids ("solid" [name] ... "endsolid" or
// "end solid" [name]) may follow each other and read as one mesh. Numbers are
// read as strtod reads them in the "C" locale; a missing number at the end of
// a line reads as 0; anything after the third number is ignored.

#include <string>

#include "base/InputStream.h"
#include "geometry/BoundingBox3D.h"
#include "geometry/FacetStream.h"

struct ASCIISTLFileInfo {
    // Where the facets go (required).
    FacetStream* target = nullptr;
    // The box of every vertex read; all zero for a mesh without facets.
    BoundingBox3D boundingBox;
    // Compute each normal from the positions instead of taking the file's.
    bool recomputeNormals = false;
};

// Facets handed to the target per addFacets.
inline constexpr size_t kASCIISTLBlock = 910;

// Opens the file for reading with share read and sequential scan (an open
// failure throws IOException), reads it and closes it.
bool readASCIISTL(ASCIISTLFileInfo& info, const std::u16string& path);
// True when the input ended and the target's end answered true; a facet cut
// short by the end of the input is dropped. A syntax error throws
// ParseException: a wrong line where several keywords may stand carries its
// line number (from 1, blank lines counted). A coordinate that is not finite
// ("nan", "inf", an overflow) or any number that underflows to 0 is a syntax
// error too; a facet normal that is not finite is replaced as a zero one is.
// On any exception but an interruption the target first receives the complete
// facets read so far, the bounding box and end.
bool readASCIISTL(ASCIISTLFileInfo& info, InputStream& stream);

// True when "solid" opens a line within the first 16384 bytes and no line up
// to it holds a control character other than a tab; false for a file exactly
// as long as a binary STL with the facet count at offset 80.
bool isASCIISTL(const std::u16string& path);

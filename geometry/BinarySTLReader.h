#pragma once
// Reading binary STL into any facet stream, the quick header test, and the
// repair that makes the declared facet count agree with the file's length.

#include <cstdint>
#include <string>

#include "base/InputStream.h"
#include "geometry/BinarySTLWriter.h"
#include "geometry/BoundingBox3D.h"

// The reader's record: the caller sets the inputs, the reader the results.
struct STLFileInfo {
    // Where the facets go (required).
    FacetStream* target = nullptr;
    // The box of every position read; all zero for a mesh without facets.
    BoundingBox3D boundingBox;
    // Found in the header.
    bool strict = false;
    STLUnit unit = kSTLUnitNone;
    // Scale by the header's unit (when it names one) instead of by `scale`.
    bool useHeaderUnit = false;
    double scale = 1.0;
    // Set from the header: 1 for "MM", 25.4 for "IN".
    double unitScale = 1.0;
    // Compute each normal from the positions instead of taking the file's.
    bool recomputeNormals = true;
    // Take the coordinates of each record in reversed byte order.
    bool swapBytes = false;
};

// Opens the file for reading with share read and sequential scan (an open
// failure throws IOException), reads it and closes it.
bool readBinarySTL(STLFileInfo& info, const std::u16string& path);
// True when every facet went to the target and the target's end answered
// true. The facet count comes from the stream's size, not from the header. A
// false from the target, a trailing incomplete record, a coordinate that is
// not finite, x or y beyond 1e30, or an exception other than the end of the
// stream end the read with false, and the target is not ended.
bool readBinarySTL(STLFileInfo& info, InputStream& stream);

// The file opens for reading and holds at least the 84 header bytes.
bool hasSTLHeader(const std::u16string& path);
// The file opens for reading, its header reads, and its length is exactly the
// header and the records its count declares. Reads only.
bool isCompleteBinarySTL(const std::u16string& path);

// Options of repairBinarySTL.
inline constexpr int kRepairRecount = 2;
// True when the declared count agrees with the length. Otherwise, with
// kRepairRecount, the count of whole records is written into the header and
// an incomplete last record is cut off (true); without it, false.
bool repairBinarySTL(const std::u16string& path, int options);

/*
 * Routes an STL file to the text or the binary reader and lends it the caller's stream by address.
 */
#include "geometry/STLFile.h"

#include "geometry/ASCIISTLReader.h"
#include "geometry/BinarySTLReader.h"

bool readSTLFile(FacetStream& target, const std::u16string& path) {
    if (isASCIISTL(path)) {
        ASCIISTLFileInfo info;
        info.target = &target;
        return readASCIISTL(info, path);
    }
    STLFileInfo info;
    info.target = &target;
    return readBinarySTL(info, path);
}

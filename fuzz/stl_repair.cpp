// The geometry page's repair of a binary STL file: whatever the bytes, the
// check and the repair agree, a repair that answers true leaves a file whose
// count agrees with its length and that only lost bytes at its end, and the
// repair of a file already whole changes nothing.

#include <fstream>
#include <iterator>
#include <string>

#include "base/CodePage.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/BinarySTLReader.h"
#include "geometry/BinarySTLWriter.h"

namespace {

std::string readBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::text(data, size);
    const std::string path = fuzz::writeScratchFile("repair.stl", bytes);
    const std::u16string wide = fromUTF8(path);
    const bool complete = isCompleteBinarySTL(wide);
    fuzz::check(hasSTLHeader(wide) == (size >= kBinarySTLHeaderSize),
                "header check disagrees with the length");
    // Without recounting the repair only says whether the file is whole.
    fuzz::check(repairBinarySTL(wide, 0) == complete, "check and plain repair disagree");
    fuzz::check(readBack(path) == bytes, "a plain repair changed the file");
    const bool repaired = repairBinarySTL(wide, kRepairRecount);
    const std::string after = readBack(path);
    if (size < kBinarySTLHeaderSize) {
        fuzz::check(!repaired && after == bytes, "a file without a header was repaired");
        return 0;
    }
    fuzz::check(repaired, "a file with a header was not repaired");
    fuzz::check(isCompleteBinarySTL(wide), "a repaired file is not whole");
    fuzz::check(
        after.size() <= bytes.size() && (after.size() - kBinarySTLHeaderSize) % kBinarySTLRecordSize == 0,
        "the repair kept a partial record");
    // Only the count changed, and the file was cut after its last whole record.
    fuzz::check(after.substr(0, 80) == bytes.substr(0, 80) &&
                    after.substr(kBinarySTLHeaderSize) ==
                        bytes.substr(kBinarySTLHeaderSize, after.size() - kBinarySTLHeaderSize),
                "the repair changed more than the count");
    if (complete) {
        fuzz::check(after == bytes, "a whole file was changed");
    }
    return 0;
}

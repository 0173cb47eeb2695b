/*
 * Reads a program's major version in two steps: getFileMajorVersion fetches the version block from
 * the file, and getMajorVersionOfBlock takes the number out of it. Every failure on the way ends
 * as kNoMajorVersion.
 */
#include "repair/FileMajorVersion.h"

#include <vector>

#include "base/NativePath.h"
#include "platform/os/VersionBlockWriter.h"
#include "platform/os/VersionResource.h"

namespace {

// The fixed file information: signature, structure version, then the file
// version's most significant half; 13 double words in all.
constexpr size_t kFixedFileInfoSize = 52;
constexpr size_t kFileVersionHighOffset = 8;

// Little-endian; each byte is widened before its shift, so a high bit in the last one cannot
// overflow a signed int.
uint32_t readDoubleWord(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

}  // namespace

uint16_t getMajorVersionOfBlock(std::span<const uint8_t> block) {
    const auto fixed = platform::queryVersionValue(block, u"\\");
    // The size test comes first, as readDoubleWord does not check its bounds.
    if (!fixed || fixed->size() < kFixedFileInfoSize ||
        readDoubleWord(*fixed, 0) != platform::kFixedFileInfoSignature) {
        return kNoMajorVersion;
    }
    // For example, 0x00150003 gives 0x0015, major version 21.
    return uint16_t(readDoubleWord(*fixed, kFileVersionHighOffset) >> 16);
}

uint16_t getFileMajorVersion(const std::u16string& path) {
    const NativePath native = toNativePath(path);
    if (!native.ok()) {
        return kNoMajorVersion;
    }
    const std::vector<uint8_t> block = platform::readVersionBlock(native.path);
    return getMajorVersionOfBlock(block);
}

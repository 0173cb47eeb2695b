// The installer's reading of a host program's release: any file gives either
// "no release" or the major version that a sound fixed file information in its
// version block holds, the same from the file as from its bytes in memory.

#include <span>
#include <vector>

#include "base/CodePage.h"
#include "fuzz/FuzzSupport.h"
#include "platform/os/VersionBlockWriter.h"
#include "platform/os/VersionResource.h"
#include "repair/FileMajorVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const uint16_t major =
        getFileMajorVersion(fromUTF8(fuzz::writeScratchFile("mastercam.exe", fuzz::text(data, size))));
    const std::vector<uint8_t> block = platform::findVersionBlock(bytes);
    fuzz::check(major == getMajorVersionOfBlock(block), "the file and its block give other versions");

    const auto fixed = platform::queryVersionValue(block, u"\\");
    const bool sound = fixed && fixed->size() >= 52 && (*fixed)[0] == 0xBD && (*fixed)[1] == 0x04 &&
                       (*fixed)[2] == 0xEF && (*fixed)[3] == 0xFE;
    if (!sound) {
        fuzz::check(major == kNoMajorVersion, "a version without a sound fixed file information");
    } else {
        fuzz::check(major == uint16_t((*fixed)[10] | (*fixed)[11] << 8),
                    "not the file version's major number");
    }
    return 0;
}

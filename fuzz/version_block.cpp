// Version blocks: the block found in a file's bytes in memory is the block read
// from the file, and every query on it stays inside it.

#include <span>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/os/VersionResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> fromMemory = platform::findVersionBlock(std::span<const uint8_t>(data, size));
    const std::vector<uint8_t> fromFile =
        platform::readVersionBlock(fuzz::writeScratchFile("module.so", fuzz::text(data, size)));
    fuzz::check(fromMemory == fromFile, "memory and file give other version blocks");
    fuzz::check(fromMemory.size() <= platform::kMaxVersionBlockSize, "a version block beyond its limit");

    const std::span<const uint8_t> block(fromMemory);
    for (const char16_t* path :
         {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904b0\\FileVersion",
          u"\\StringFileInfo\\040904b0\\ProductName", u"\\StringFileInfo", u"", u"\\\\", u"\\x\\"}) {
        const auto value = platform::queryVersionValue(block, path);
        if (value) {
            fuzz::check(value->empty() || (value->data() >= block.data() &&
                                           value->data() + value->size() <= block.data() + block.size()),
                        "a version value outside its block");
            platform::versionText(*value);
        }
    }
    return 0;
}

// Module resources: any string-table block reads as sixteen strings that
// write a block reading back the same; any resource name gives a folder name
// that is one plain name of a folder (never a path, "." or ".."), and a name
// read back from its folder name has that folder name again.

#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/system/ModuleResources.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> block(data, data + size);
    const std::vector<std::u16string> strings = parseStringBlock(block);
    fuzz::check(strings.size() == 16, "a block does not hold sixteen strings");
    fuzz::check(parseStringBlock(writeStringBlock(strings)) == strings, "a written block reads otherwise");

    // The same bytes as a resource name's text, read as UTF-16 pairs.
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) {
        text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    }
    for (const std::u16string& candidate : {text, fromUTF8(std::string(fuzz::text(data, size)))}) {
        const ResourceName name(candidate);
        const std::string folder = name.getFolderName();
        if (folder.empty()) {
            fuzz::check(!name.isNumeric(), "a number without a folder");
            continue;
        }
        fuzz::check(folder != "." && folder != ".." &&
                        folder.find_first_of(std::string("/\\\0", 3)) == std::string::npos,
                    "a resource name reaches outside its folder");
        const ResourceName again(fromUTF8(folder));
        fuzz::check(again.isNumeric() == name.isNumeric() && again.getFolderName() == folder,
                    "a folder name reads as another resource");
    }
    return 0;
}

/*
 * Collects the version strings of a file by reading its version block once and then querying it
 * for each entry of a fixed table. The block's translation entry comes first, because its language
 * and code page form part of the path under which the strings are stored. Whatever was not found
 * stays empty in the returned structure.
 */
#include "base/FileVersionInformation.h"

#include <cstdint>
#include <vector>

#include "base/CodePage.h"
#include "base/Format.h"
#include "base/TextConversion.h"
#include "platform/os/VersionResource.h"

namespace {

// Ties the name used in the block to the member that receives its text, so supporting another
// string takes a new member and one more row.
struct Field {
    const char16_t* name;
    std::u16string FileVersionInformation::*text;
};

constexpr Field fields[] = {
    {u"Comments", &FileVersionInformation::comments},
    {u"FileVersion", &FileVersionInformation::fileVersion},
    {u"FileDescription", &FileVersionInformation::fileDescription},
    {u"OriginalFilename", &FileVersionInformation::originalFilename},
    {u"InternalName", &FileVersionInformation::internalName},
    {u"ProductName", &FileVersionInformation::productName},
    {u"CompanyName", &FileVersionInformation::companyName},
    {u"LegalCopyright", &FileVersionInformation::legalCopyright},
    {u"LegalTrademarks", &FileVersionInformation::legalTrademarks},
    {u"ProductVersion", &FileVersionInformation::productVersion},
};

}  // namespace

FileVersionInformation getFileVersionInformation(const std::u16string& path) {
    FileVersionInformation information;
    try {
        std::vector<uint8_t> block = platform::readVersionBlock(toUTF8(path));
        if (block.empty()) {
            return information;
        }
        auto translation = platform::queryVersionValue(block, u"\\VarFileInfo\\Translation");
        // One pair takes four bytes, two for the language and two for the code page.
        if (!translation || translation->size() < 4) {
            return information;
        }
        // The first language and code-page pair only.
        auto language = uint16_t((*translation)[0] | (*translation)[1] << 8);
        // Low byte first: the bytes 09 04 B0 04 give language 0x0409 and code page 0x04B0.
        auto codePage = uint16_t((*translation)[2] | (*translation)[3] << 8);
        std::u16string languageText = toHexText(language, HEX_PAD);
        std::u16string codePageText = toHexText(codePage, HEX_PAD);
        for (const Field& field : fields) {
            std::u16string subBlock =
                format(u"\\StringFileInfo\\%1%2\\%3", languageText, codePageText, field.name);
            if (auto value = platform::queryVersionValue(block, subBlock)) {
                information.*field.text = platform::versionText(*value);
            }
        }
    } catch (...) {
        // A failure while the fields are gathered keeps those gathered so far.
    }
    return information;
}

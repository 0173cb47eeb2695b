/*
 * Finds, reads and updates resources that are stored as plain files in a folder tree beside a
 * binary. The module-level functions turn a module handle into a ResourceFolder and pass the
 * request on. Lookups go through find, which turns type and name into folder names and picks a
 * language file; an empty path means "not found" and becomes false, 0 or empty data in the
 * callers. Strings are kept sixteen to a file, so reading or changing one means decoding its whole
 * block with parseStringBlock, and a change writes the block back with writeStringBlock.
 */
#include "base/system/ModuleResources.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "base/CodePage.h"
#include "base/NativePath.h"
#include "base/TextConversion.h"
#include "base/system/Files.h"
#include "base/system/FolderListing.h"
#include "base/system/Path.h"
#include "platform/os/SmallFile.h"

namespace {

constexpr uint32_t kStringsPerBlock = 16;
constexpr size_t kStringBufferSize = 4096;

bool readWholeFile(const std::u16string& path, std::vector<uint8_t>& bytes) {
    NativePath native = toNativePath(path);
    if (!native.ok()) {
        return false;
    }
    std::string content;
    if (!platform::readSmallFile(native.path, content)) {
        return false;
    }
    bytes.assign(content.begin(), content.end());
    return true;
}

}  // namespace

// Only "#" followed by one to ten digits counts as a number, and it is cut to 16 bits as in the
// numeric constructor: "#65537" becomes 1. A lone "#" or a longer run of digits stays a text.
ResourceName::ResourceName(const std::u16string& text) {
    if (text.size() > 1 && text[0] == u'#' &&
        std::all_of(text.begin() + 1, text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }) &&
        text.size() <= 11) {
        numeric_ = true;
        number_ = static_cast<uint16_t>(std::strtoul(toUTF8(text.substr(1)).c_str(), nullptr, 10));
        return;
    }
    text_ = text;
}

std::string ResourceName::getFolderName() const {
    if (numeric_) {
        return "#" + std::to_string(number_);
    }
    // Such texts would name the folder itself, its parent or a deeper path instead of one entry.
    // The explicit length 3 is needed because the set of characters includes a NUL, which would
    // otherwise end the literal.
    if (text_.empty() || text_ == u"." || text_ == u".." ||
        text_.find_first_of(std::u16string(u"/\\\0", 3)) != std::u16string::npos) {
        return {};
    }
    // Only a to z are folded, to match the upper-case names on disk; other letters must match
    // exactly.
    std::u16string upper = text_;
    for (auto& c : upper) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    return toUTF8(upper);
}

// For /app/tool the folder is /app/resources/tool.
ResourceFolder ResourceFolder::ofBinary(const std::u16string& binaryPath) {
    return ResourceFolder(
        combinePath(combinePath(getFolder(binaryPath), u"resources"), getFilename(binaryPath)));
}

std::u16string ResourceFolder::find(const ResourceName& name, const ResourceName& type) const {
    std::string typeFolder = type.getFolderName();
    std::string nameFolder = name.getFolderName();
    if (folder_.empty() || typeFolder.empty() || nameFolder.empty()) {
        return {};
    }
    std::u16string base = combinePath(combinePath(folder_, fromUTF8(typeFolder)), fromUTF8(nameFolder));
    // Tried in this order, so a neutral file wins over an English one.
    for (const char16_t* preferred : {u"0", u"1033"}) {
        std::u16string candidate = combinePath(base, preferred);
        if (isFile(candidate)) {
            return candidate;
        }
    }
    // Any other language: the lowest identifier.
    bool found = false;
    unsigned long lowest = 0;
    // Names that are not one to five digits are passed over, so stray files do not disturb the
    // choice. The comparison is numeric: 1031 is chosen before 2057, whatever order the files are
    // listed in.
    for (const auto& entry : listFiles(combinePath(base, u"*"))) {
        std::string text = toUTF8(entry);
        if (text.empty() || text.size() > 5 ||
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        unsigned long language = std::strtoul(text.c_str(), nullptr, 10);
        if (!found || language < lowest) {
            lowest = language;
            found = true;
        }
    }
    return found ? combinePath(base, toText(static_cast<uint32_t>(lowest))) : std::u16string();
}

bool ResourceFolder::has(const ResourceName& name, const ResourceName& type) const {
    return !find(name, type).empty();
}

uint32_t ResourceFolder::getSize(const ResourceName& name, const ResourceName& type) const {
    std::u16string path = find(name, type);
    if (path.empty()) {
        return 0;
    }
    auto [size, error] = getFileSize(path);
    // A size that cannot be read or does not fit 32 bits is reported as 0, the same as a missing
    // resource.
    return error == 0 && size <= UINT32_MAX ? static_cast<uint32_t>(size) : 0;
}

std::vector<uint8_t> ResourceFolder::load(const ResourceName& name, const ResourceName& type) const {
    std::vector<uint8_t> bytes;
    std::u16string path = find(name, type);
    if (path.empty() || !readWholeFile(path, bytes)) {
        bytes.clear();
    }
    return bytes;
}

// Only the low 16 bits of the identifier count, and blocks are numbered from 1. For id 1000 the
// block is 1000 / 16 + 1 = 63 and the entry within it is 1000 % 16 = 8.
std::u16string ResourceFolder::loadString(uint32_t id) const {
    std::vector<uint8_t> block =
        load(ResourceName((id & 0xffff) / kStringsPerBlock + 1), kResourceTypeString);
    if (block.empty()) {
        return {};
    }
    // The index is always in range, because parseStringBlock returns sixteen entries even for a
    // damaged block.
    std::u16string text = parseStringBlock(block)[(id & 0xffff) % kStringsPerBlock];
    if (text.size() >= kStringBufferSize) {
        text.resize(kStringBufferSize - 1);
    }
    return text;
}

// A text over 65,535 units is refused because the block stores each length in 16 bits. The
// existing neutral block is read first so that its other strings survive; without one, the block
// starts as sixteen empty strings.
bool ResourceFolder::updateString(uint32_t id, const std::u16string& text) const {
    if (text.size() > 0xffff || folder_.empty()) {
        return false;
    }
    uint32_t number = id & 0xffff;
    ResourceName blockName(number / kStringsPerBlock + 1);
    std::u16string folder = combinePath(folder_, fromUTF8(ResourceName(kResourceTypeString).getFolderName()));
    folder = combinePath(folder, fromUTF8(blockName.getFolderName()));
    std::u16string path = combinePath(folder, u"0");
    std::vector<uint8_t> old;
    std::vector<std::u16string> strings(kStringsPerBlock);
    if (readWholeFile(path, old)) {
        strings = parseStringBlock(old);
    }
    strings[number % kStringsPerBlock] = text;
    std::vector<uint8_t> data = writeStringBlock(strings);

    // Written beside the block and renamed over it, so a reader never sees half a block.
    if (createFolders(folder) != 0) {
        return false;
    }
    return replaceFile(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size())) == 0;
}

// Each entry is a 16-bit little-endian length in UTF-16 units, followed by that many units. The
// bytes 02 00 48 00 69 00 give "Hi" and move the position on by 6.
std::vector<std::u16string> parseStringBlock(const std::vector<uint8_t>& data) {
    std::vector<std::u16string> strings(kStringsPerBlock);
    size_t pos = 0;
    auto unit = [&](size_t at) { return static_cast<char16_t>(data[at] | (data[at + 1] << 8)); };
    for (size_t i = 0; i < kStringsPerBlock && pos + 2 <= data.size(); ++i) {
        size_t length = unit(pos);
        pos += 2;
        // The position never exceeds the data size here, so the subtraction cannot wrap. Comparing
        // against the bytes left keeps the reads below inside the data.
        if (length * 2 > data.size() - pos) {
            break;  // a damaged block: the rest stays empty
        }
        for (size_t k = 0; k < length; ++k) {
            strings[i].push_back(unit(pos + 2 * k));
        }
        pos += length * 2;
    }
    return strings;
}

// Writes exactly sixteen entries: missing ones become empty, further ones are ignored. An empty
// string still takes its two length bytes, since a reader finds an entry only by walking over
// those before it; an all-empty block is therefore 32 bytes.
std::vector<uint8_t> writeStringBlock(const std::vector<std::u16string>& strings) {
    std::vector<uint8_t> data;
    for (size_t i = 0; i < kStringsPerBlock; ++i) {
        std::u16string text = i < strings.size() ? strings[i] : std::u16string();
        if (text.size() > 0xffff) {
            text.resize(0xffff);
        }
        auto put = [&](char16_t c) {
            data.push_back(static_cast<uint8_t>(c & 0xff));
            data.push_back(static_cast<uint8_t>(c >> 8));
        };
        put(static_cast<char16_t>(text.size()));
        for (char16_t c : text) {
            put(c);
        }
    }
    return data;
}

ResourceFolder getResourceFolder(ModuleHandle module) {
    std::u16string path = getModulePath(module);
    // An empty folder makes find and updateString fail at once, so a module without a path simply
    // has no resources.
    return path.empty() ? ResourceFolder(u"") : ResourceFolder::ofBinary(path);
}

bool hasResource(ModuleHandle module, const ResourceName& id, const ResourceName& type) {
    return getResourceFolder(module).has(id, type);
}

uint32_t getResourceSize(ModuleHandle module, const ResourceName& id, const ResourceName& type) {
    return getResourceFolder(module).getSize(id, type);
}

std::vector<uint8_t> loadResource(ModuleHandle module, const ResourceName& id, const ResourceName& type) {
    return getResourceFolder(module).load(id, type);
}

std::u16string loadString(ModuleHandle module, uint32_t id) {
    return getResourceFolder(module).loadString(id);
}

bool updateStringResource(const std::u16string& programFile, uint32_t id, const std::u16string& text) {
    if (!isFile(programFile)) {
        return false;
    }
    return ResourceFolder::ofBinary(getFullPath(programFile)).updateString(id, text);
}

#pragma once
// Resources of our modules: dialog templates, pictures and string tables kept as
// files in a resource folder installed beside the binaries. A module at
// <folder>/<file> has its resources in <folder>/resources/<file>/, one file per
// resource and language: <type>/<name>/<language>, where a numeric type or name
// is written "#<number>", a text one in ASCII upper case (names compare without
// regard to ASCII case), and the language is its decimal identifier (0 neutral).
// A lookup takes the neutral language, else English (1033), else the lowest.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Module.h"

// A resource type or name: a 16-bit number or a text. A text "#<digits>" is that number.
class ResourceName {
public:
    ResourceName(uint32_t number) : number_(static_cast<uint16_t>(number)), numeric_(true) {}
    ResourceName(int number) : ResourceName(static_cast<uint32_t>(number)) {}
    ResourceName(const char16_t* text) : ResourceName(std::u16string(text ? text : u"")) {}
    ResourceName(const std::u16string& text);

    bool isNumeric() const { return numeric_; }
    uint16_t getNumber() const { return number_; }
    const std::u16string& getText() const { return text_; }
    // The folder name that holds it; empty for a text no folder can be named after.
    std::string getFolderName() const;

private:
    uint16_t number_ = 0;
    bool numeric_ = false;
    std::u16string text_;
};

inline constexpr uint32_t kResourceTypeDialog = 5;
inline constexpr uint32_t kResourceTypeString = 6;
inline constexpr uint32_t kResourceTypeRCData = 10;

// The resources under one resource folder.
class ResourceFolder {
public:
    explicit ResourceFolder(std::u16string folder) : folder_(std::move(folder)) {}
    // The resource folder of a binary file.
    static ResourceFolder ofBinary(const std::u16string& binaryPath);

    const std::u16string& getPath() const { return folder_; }
    bool has(const ResourceName& name, const ResourceName& type = kResourceTypeRCData) const;
    // Byte count; 0 when missing.
    uint32_t getSize(const ResourceName& name, const ResourceName& type = kResourceTypeRCData) const;
    // A copy of the bytes; empty when missing.
    std::vector<uint8_t> load(const ResourceName& name, const ResourceName& type = kResourceTypeRCData) const;
    // String-table text of the identifier, at most 4,095 characters; empty when missing.
    std::u16string loadString(uint32_t id) const;
    // Sets one string of the neutral string table, keeping the other fifteen of its block.
    bool updateString(uint32_t id, const std::u16string& text) const;

private:
    std::u16string find(const ResourceName& name, const ResourceName& type) const;
    std::u16string folder_;
};

// The sixteen strings of a string-table block; missing or damaged entries are empty.
std::vector<std::u16string> parseStringBlock(const std::vector<uint8_t>& data);
std::vector<uint8_t> writeStringBlock(const std::vector<std::u16string>& strings);

// The Part's module forms: the resources of a loaded module (null: the host program).
ResourceFolder getResourceFolder(ModuleHandle module);
bool hasResource(ModuleHandle module, const ResourceName& id, const ResourceName& type = kResourceTypeRCData);
uint32_t getResourceSize(ModuleHandle module, const ResourceName& id,
                         const ResourceName& type = kResourceTypeRCData);
std::vector<uint8_t> loadResource(ModuleHandle module, const ResourceName& id,
                                  const ResourceName& type = kResourceTypeRCData);
std::u16string loadString(ModuleHandle module, uint32_t id);

// Replaces string `id` in the resources of the program file; false when the file
// does not exist or the block cannot be written.
bool updateStringResource(const std::u16string& programFile, uint32_t id, const std::u16string& text);

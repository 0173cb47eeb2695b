#pragma once
// Holders exchanged with the host's tool libraries: loading a library's
// holders, saving changed ones into a library, the host's holder editor, and
// the current library. Every call opens the library it needs and closes it on
// every way out.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HolderSpecification;

namespace mastercam::Cnc::Tool {
class TlHolder;
class TlManufacturer;
}  // namespace mastercam::Cnc::Tool

class HolderLibrary {
public:
    // Appends the library's holders (their library field the library's path)
    // and answers the list's size; with `browse` the user picks the library
    // first, starting from `path`. 0 (list and path unchanged) when the
    // library does not open.
    static size_t browseAndLoad(std::vector<HolderSpecification>& holders, std::u16string& path, bool browse);
    // Writes the modified holders into the library (updating the holder with
    // the same identifier, else adding one); false when it does not open or
    // cannot be written.
    static bool browseAndSave(std::vector<HolderSpecification>& holders, const std::u16string& path,
                              bool browse);
    // The library's holder with the value's identifier, from the value's library.
    static bool resolveHolder(std::shared_ptr<mastercam::Cnc::Tool::TlHolder>& holder,
                              const HolderSpecification& value);
    static bool newHolder(HolderSpecification& holder);
    static bool editHolder(HolderSpecification& holder);
    static std::u16string currentLibraryPath();
    static bool findManufacturer(std::shared_ptr<mastercam::Cnc::Tool::TlManufacturer>& manufacturer,
                                 const std::array<uint8_t, 16>& id, const std::u16string& path);
    static bool assignToTool(const HolderSpecification& holder, int32_t toolNumber);
};

#pragma once
// The host's tool libraries: files of holders, tools and manufacturers (JSON
// in the host's own layout, "qor tool library" version 1), opened one at a
// time by a library system object, and the host's current library. A library
// file that cannot be read does not open and is left as it is; changes are
// written when the library is closed, through a file beside it that replaces
// it, so a failed write keeps the old library. A library that cannot be read
// or written is reported to the user in a message box of the host.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/ToolSystem.h"

namespace mastercam {

namespace Cnc::Tool {

class MCHOST_API TlManufacturer final : public TlObject {
public:
    TlManufacturer() = default;
    ~TlManufacturer() override;
};

class MCHOST_API ToolLibrarySystem {
public:
    ToolLibrarySystem();
    ~ToolLibrarySystem();
    ToolLibrarySystem(const ToolLibrarySystem&) = delete;
    ToolLibrarySystem& operator=(const ToolLibrarySystem&) = delete;

    // Opens the library file; a missing file opens as an empty library when
    // `create` is set. False (and the reason in GetLastError) when the file
    // cannot be read or is not a tool library. `readOnly` refuses changes.
    bool OpenLibrary(const std::u16string& path, bool readOnly, bool create);
    // Writes the changes, if any, and closes; false when the write failed
    // (the file on disk is then unchanged).
    bool CloseLibrary();
    bool IsOpen() const;
    const std::string& GetLastError() const;

    std::vector<std::shared_ptr<TlHolder>> GetAllTlHolders() const;
    std::vector<std::shared_ptr<TlAssembly>> GetAllTlAssemblies() const;
    std::vector<std::shared_ptr<TlManufacturer>> GetAllTlManufacturers() const;
    // Replaces the library's holder with the same identifier; false when
    // there is none.
    bool Update(const TlHolder& holder);
    // Adds the holder; false when one with its identifier is there already.
    bool Add(const TlHolder& holder);
    bool Add(const TlAssembly& assembly);
    bool Add(const TlManufacturer& manufacturer);

    // The host's file dialogs: the user picks a library, starting from `path`.
    // True when a file was chosen (it is then in `path`).
    static bool BrowseForToolLibraryToOpen(std::u16string& path);
    static bool BrowseForToolLibraryToSave(std::u16string& path);

private:
    struct Library;
    std::unique_ptr<Library> library_;
    std::string error_;
};

}  // namespace Cnc::Tool

// The host's current tool library: with `set` null the path is answered
// (valid until it changes); otherwise it becomes the current one.
MCHOST_API const char16_t* ToolLibrary(const char16_t* set, void* reserved1, void* reserved2);

}  // namespace mastercam

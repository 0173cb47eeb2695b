#pragma once
// The common dialogs (open and save a file, choose a colour, browse for a
// folder): each call builds the whole request and hands it to the calling
// thread's provider, which stands for the person in front of the dialog and
// answers with an outcome. Without a provider the dialog is cancelled and
// journalled as an unscripted interaction (kinds "open file", "save file",
// "colour", "folder", named by the title). Every request is logged.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Types.h"

namespace platform::ui {

// File dialog flags.
inline constexpr uint32_t OFN_READONLY = 0x00000001;
inline constexpr uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr uint32_t OFN_HIDEREADONLY = 0x00000004;
inline constexpr uint32_t OFN_ENABLEHOOK = 0x00000020;
inline constexpr uint32_t OFN_ENABLETEMPLATEHANDLE = 0x00000080;
inline constexpr uint32_t OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr uint32_t OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr uint32_t OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr uint32_t OFN_CREATEPROMPT = 0x00002000;
inline constexpr uint32_t OFN_EXPLORER = 0x00080000;
inline constexpr uint32_t OFN_ENABLESIZING = 0x00800000;
// Why a file dialog failed (commonDialogError).
inline constexpr uint32_t FNERR_BUFFERTOOSMALL = 0x3003;
// Colour dialog flags.
inline constexpr uint32_t CC_RGBINIT = 0x0001;
inline constexpr uint32_t CC_FULLOPEN = 0x0002;
inline constexpr uint32_t CC_ENABLEHOOK = 0x0010;
// Folder browser flags.
inline constexpr uint32_t BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr uint32_t BIF_STATUSTEXT = 0x0004;
inline constexpr uint32_t BIF_EDITBOX = 0x0010;
inline constexpr uint32_t BIF_NEWDIALOGSTYLE = 0x0040;

// A file dialog's record: `file` is the buffer (its size is the most the
// answer may hold); in: the initial name up to its first zero; out: a path,
// or with OFN_ALLOWMULTISELECT the folder and the names, each ended by a
// zero, the whole by another. `fileOffset` is where the (first) name starts.
struct OpenFileName {
    WindowHandle owner = nullptr;
    // Pairs of description and pattern, each ended by a zero, the whole by another zero.
    std::u16string filter;
    uint32_t filterIndex = 0;  // 1-based; 0 takes the first
    std::vector<char16_t> file;
    std::u16string initialFolder;
    std::u16string title;
    uint32_t flags = 0;
    uint16_t fileOffset = 0;
    uint16_t fileExtension = 0;
    std::u16string defaultExtension;
};

struct FileDialogRequest {
    bool save = false;
    WindowHandle owner = nullptr;
    std::u16string title;
    std::u16string initialFolder;
    std::u16string filter;
    uint32_t filterIndex = 0;
    uint32_t flags = 0;
    std::u16string defaultExtension;
    std::u16string initialName;
    size_t bufferSize = 0;
};
struct FileDialogOutcome {
    bool accepted = false;
    // A path, or a folder and names separated by zeros (multi-selection).
    std::u16string result;
    uint32_t filterIndex = 1;
};

struct ChooseColorRecord {
    WindowHandle owner = nullptr;
    uint32_t color = 0;  // in with CC_RGBINIT, out
    std::array<uint32_t, 16>* customColors = nullptr;
    uint32_t flags = 0;
    std::u16string title;  // shown by the dialog's hook
};
struct ColorDialogOutcome {
    bool accepted = false;
    uint32_t color = 0;
    std::array<uint32_t, 16> customColors{};
};

struct BrowseInfo {
    WindowHandle owner = nullptr;
    std::u16string root;  // empty: the whole file system
    std::u16string title;
    std::u16string initialFolder;
    uint32_t flags = 0;
};
struct FolderDialogOutcome {
    bool accepted = false;
    std::u16string folder;
};

struct CommonDialogProvider {
    std::function<FileDialogOutcome(const FileDialogRequest&)> file;
    std::function<ColorDialogOutcome(const ChooseColorRecord&, const std::array<uint32_t, 16>&)> color;
    std::function<FolderDialogOutcome(const BrowseInfo&)> folder;
};

// The calling thread's provider while the object lives (an outer one is back after).
class CommonDialogProviderScope {
public:
    explicit CommonDialogProviderScope(CommonDialogProvider provider);
    ~CommonDialogProviderScope();
    CommonDialogProviderScope(const CommonDialogProviderScope&) = delete;
    CommonDialogProviderScope& operator=(const CommonDialogProviderScope&) = delete;

private:
    CommonDialogProvider provider_;
    CommonDialogProviderScope* outer_;
};

// True when the person confirmed and the answer fit the buffer; false for a
// cancel or a failure (commonDialogError tells which; 0 for a cancel).
bool getOpenFileName(OpenFileName& record);
bool getSaveFileName(OpenFileName& record);
bool chooseColor(ChooseColorRecord& record);
// The chosen folder, or empty when cancelled.
std::u16string browseForFolder(const BrowseInfo& info);
uint32_t commonDialogError();

// The requests made of file dialogs on this thread, oldest first.
std::vector<FileDialogRequest> fileDialogLog();
void clearFileDialogLog();

// A file dialog's answer read back: the folder and the names after it
// (multi-selection), or the folder part and the one name of a path.
struct FileSelection {
    std::u16string folder;
    std::vector<std::u16string> names;
};
FileSelection splitFileSelection(const std::vector<char16_t>& buffer, uint16_t fileOffset);

}  // namespace platform::ui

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

#include "platform/ui/core/Types.h"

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

// The explorer-style file dialog's hook (OFN_ENABLEHOOK with OFN_EXPLORER):
// a child of the dialog that hears WM_INITDIALOG with the record and the
// CDN_* notifications (WM_NOTIFY with an OFNotify), and asks the dialog (its
// parent) with the CDM_* messages. A non-zero answer to CDN_FILEOK keeps the
// dialog open.
using OpenFileHook = uintptr_t (*)(WindowHandle hookWindow, uint32_t message, WParam wParam, LParam lParam);
inline constexpr uint32_t CDM_FIRST = 0x0400 + 100;
// wParam: the buffer's size in characters, lParam: the buffer; the answer is
// the size needed with the ending zero (the text is copied when it fits).
inline constexpr uint32_t CDM_GETSPEC = CDM_FIRST + 0;
inline constexpr uint32_t CDM_GETFILEPATH = CDM_FIRST + 1;
inline constexpr uint32_t CDM_GETFOLDERPATH = CDM_FIRST + 2;
// wParam: a control's id; lParam: the text.
inline constexpr uint32_t CDM_SETCONTROLTEXT = CDM_FIRST + 4;
inline constexpr uint32_t CDM_HIDECONTROL = CDM_FIRST + 5;
inline constexpr uint32_t CDN_INITDONE = 0u - 601u;
inline constexpr uint32_t CDN_SELCHANGE = 0u - 602u;
inline constexpr uint32_t CDN_FOLDERCHANGE = 0u - 603u;
inline constexpr uint32_t CDN_FILEOK = 0u - 606u;
// The file dialog's controls: the labels and boxes of the file type and name.
inline constexpr int32_t kFileTypeLabelId = 0x441;  // stc2
inline constexpr int32_t kFileNameLabelId = 0x442;  // stc3
inline constexpr int32_t kFileTypeListId = 0x470;   // cmb1
inline constexpr int32_t kFileNameBoxId = 0x480;    // edt1

struct OpenFileName;
struct OFNotify {
    NotifyHeader header;
    OpenFileName* record = nullptr;
};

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
    OpenFileHook hook = nullptr;
    LParam customData = 0;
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
// One thing the person does in a hooked dialog: shows a folder (empty:
// stays) and selects an item of it (empty: nothing).
struct FileDialogBrowse {
    std::u16string folder;
    std::u16string selected;
};
struct FileDialogOutcome {
    bool accepted = false;
    // A path, or a folder and names separated by zeros (multi-selection).
    // With a hook and no `browse`, the path is browsed to and selected.
    std::u16string result;
    uint32_t filterIndex = 1;
    // With a hook: the browsing in order; then OK is pressed when accepted
    // (the dialog's IDOK command), else Cancel. OK needs a selected item
    // unless something that took over the dialog ends it; a dialog OK does
    // not end is cancelled. The answer is the folder and item shown then.
    std::vector<FileDialogBrowse> browse;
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

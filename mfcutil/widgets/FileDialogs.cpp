/*
 * Fills the records of the common dialogs from the request objects, shows the dialogs and copies
 * the answers back. Opening and saving pass paths through fixed, zero-filled buffers that are cut
 * apart at their zeros afterwards. Folder mode reshapes the open dialog: a hook finds the request
 * through the record's custom data, attaches it to the dialog window and replaces the window
 * procedure, so that OK ends the dialog with a folder. That mode keeps its state in statics, while
 * the other dialogs work on their own request alone.
 */
#include "mfcutil/widgets/FileDialogs.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Path.h"
#include "platform/os/Environment.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "platform/ui/dialogs/DialogManager.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

Message FOLDER_NAME("Folder name");

constexpr size_t kOpenBuffer = 4096;
constexpr size_t kSaveBuffer = 1024;
constexpr size_t kFolderPathMax = 260;

// Sends one of the dialog's text queries, with the buffer's size and address as its arguments. The
// buffer starts as zeros, so a query that writes nothing gives an empty string; otherwise the text
// ends at its first zero.
std::u16string ask(ui::WindowHandle dialog, uint32_t message, size_t size) {
    std::vector<char16_t> buffer(size, u'\0');
    ui::sendMessage(dialog, message, buffer.size(), reinterpret_cast<ui::LParam>(buffer.data()));
    return buffer.data();
}

// The folder mode: one such dialog at a time.
struct FolderMode {
    // The dialog's own procedure, saved when the hook replaces it. It is shared by all dialogs,
    // which is why a second one in folder mode must not open before the first is gone.
    static inline ui::WindowProcedure base = nullptr;
    // Whether an item of the shown folder is selected: the name box shows a
    // name other than the one written there for the folder.
    static inline bool itemSelected = false;
    // The name last written into the name box by showName, kept to tell that text from one the
    // user's selection put there.
    static inline std::u16string shownName;

    // Null for a dialog that is not in folder mode, since the hook sets the property in that mode
    // alone; callers test for it.
    static OpenFileDialog* recordOf(ui::WindowHandle dialog) {
        return static_cast<OpenFileDialog*>(ui::getProp(dialog, u"qor.open-file-dialog"));
    }
    static void showName(ui::WindowHandle dialog, const std::u16string& path) {
        const std::u16string name = getFilename(path);
        shownName = name;
        ui::sendMessage(dialog, ui::CDM_SETCONTROLTEXT, ui::kFileNameBoxId,
                        reinterpret_cast<ui::LParam>(name.c_str()));
    }
    static ui::LResult procedure(ui::WindowHandle dialog, uint32_t message, ui::WParam wParam,
                                 ui::LParam lParam) {
        // OK is handled here and not passed on, so the dialog does not try to open the name in the
        // box as a file. With nothing selected the folder on show is the answer; otherwise
        // pickedFolder keeps the path from the last selection change.
        if (message == ui::WM_COMMAND && ui::loWord(wParam) == ui::IDOK) {
            if (OpenFileDialog* record = recordOf(dialog); record != nullptr && !itemSelected) {
                record->pickedFolder = ask(dialog, ui::CDM_GETFOLDERPATH, kFolderPathMax);
            }
            ui::endDialog(dialog, ui::IDOK);
            return 0;
        }
        // The last message a window gets: the property and the replaced procedure are taken back
        // here, and the message still goes on to the saved one below.
        if (message == ui::WM_NCDESTROY) {
            ui::removeProp(dialog, u"qor.open-file-dialog");
            ui::setWindowLongPtr(dialog, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(base));
        }
        return ui::callWindowProcedure(base, dialog, message, wParam, lParam);
    }
};

// The hook receives a child window of the dialog, so the dialog itself is its parent. Answering 0
// leaves the message to the dialog's default handling.
uintptr_t openFileHook(ui::WindowHandle hookWindow, uint32_t message, ui::WParam, ui::LParam lParam) {
    const ui::WindowHandle dialog = ui::getParent(hookWindow);
    if (message == ui::WM_INITDIALOG) {
        const auto* request = reinterpret_cast<const ui::OpenFileName*>(lParam);
        auto* record = request != nullptr ? reinterpret_cast<OpenFileDialog*>(request->customData) : nullptr;
        // A custom template also enables this hook; without FOLDER_MODE no property is set, and
        // later notifications then find no record and change nothing.
        if (record == nullptr || (record->options & OpenFileDialog::FOLDER_MODE) == 0) {
            return 0;
        }
        // Attached before the procedure is replaced, so the new procedure can find the record from
        // its first message on.
        ui::setProp(dialog, u"qor.open-file-dialog", record);
        FolderMode::itemSelected = false;
        FolderMode::base = reinterpret_cast<ui::WindowProcedure>(ui::setWindowLongPtr(
            dialog, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&FolderMode::procedure)));
        ui::sendMessage(dialog, ui::CDM_HIDECONTROL, ui::kFileTypeListId, 0);
        ui::sendMessage(dialog, ui::CDM_HIDECONTROL, ui::kFileTypeLabelId, 0);
        const std::u16string label = getMessageText(FOLDER_NAME);
        ui::sendMessage(dialog, ui::CDM_SETCONTROLTEXT, ui::kFileNameLabelId,
                        reinterpret_cast<ui::LParam>(label.c_str()));
        FolderMode::showName(dialog, ask(dialog, ui::CDM_GETFILEPATH, kOpenBuffer));
        return 0;
    }
    if (message == ui::WM_NOTIFY) {
        OpenFileDialog* record = FolderMode::recordOf(dialog);
        const uint32_t code = reinterpret_cast<const ui::OFNotify*>(lParam)->header.code;
        // Both events store the path now pointed at and show its last part as the name; they
        // differ in whether something counts as selected.
        if (record != nullptr && (code == ui::CDN_FOLDERCHANGE || code == ui::CDN_SELCHANGE)) {
            if (code == ui::CDN_SELCHANGE) {
                // The box must be read before showName overwrites it below. With "maps" as
                // shownName, a box reading "a.txt" means an item was selected, while "maps" or an
                // empty box means none was.
                const std::u16string spec = ask(dialog, ui::CDM_GETSPEC, kOpenBuffer);
                FolderMode::itemSelected = !spec.empty() && spec != FolderMode::shownName;
            } else {
                FolderMode::itemSelected = false;
            }
            record->pickedFolder = ask(dialog, ui::CDM_GETFILEPATH, kOpenBuffer);
            FolderMode::showName(dialog, record->pickedFolder);
        }
    }
    return 0;
}

// Also stops at the buffer's end, so a full buffer without a closing zero is not read past; a
// start beyond the end gives an empty text.
std::u16string textUpToZero(const std::vector<char16_t>& buffer, size_t from = 0) {
    std::u16string text;
    for (size_t i = from; i < buffer.size() && buffer[i] != 0; ++i) {
        text += buffer[i];
    }
    return text;
}

}  // namespace

// One filter "Text" with "*.txt" becomes Text, zero, *.txt, zero, zero. The zeros are part of the
// string's length, so it must not be passed on as a plain zero-terminated text.
std::u16string filterText(const std::vector<FileFilter>& filters) {
    std::u16string text;
    for (const FileFilter& filter : filters) {
        text += filter.description;
        text += u'\0';
        text += filter.pattern;
        text += u'\0';
    }
    text += u'\0';
    return text;
}

// The first of several equal descriptions wins. An unknown one selects the first filter, and 1 is
// also the answer for an empty list.
uint32_t filterPosition(const std::vector<FileFilter>& filters, const std::u16string& description) {
    for (size_t i = 0; i < filters.size(); ++i) {
        if (filters[i].description == description) {
            return static_cast<uint32_t>(i + 1);
        }
    }
    return 1;
}

bool FolderDialog::run() {
    ui::BrowseInfo info;
    info.owner = owner;
    info.title = title;
    info.initialFolder = folder;
    info.flags = ui::BIF_NEWDIALOGSTYLE | ui::BIF_EDITBOX | ui::BIF_STATUSTEXT | ui::BIF_RETURNONLYFSDIRS;
    // Bit 0 takes precedence: with it set, startAtComputer is not looked at.
    if ((options & 1) != 0) {
        info.root = rootFolder;
    } else if (!startAtComputer) {
        // The desktop is the user's home folder here, as this process's
        // environment names it.
        std::string home;
        // Without a home folder there is no root to show, so the run ends like a cancel before a
        // dialog opens.
        if (!platform::getEnvironmentVariable("HOME", home) || home.empty()) {
            return false;
        }
        info.root = std::filesystem::path(home).u16string();
    }
    const std::u16string chosen = ui::browseForFolder(info);
    if (chosen.empty()) {
        return false;
    }
    // A link stands for the folder it points to.
    std::filesystem::path path(chosen);
    std::error_code error;
    // The error_code forms do not throw on a file system error; a link that cannot be read is kept
    // as chosen. A relative target counts from the link's own folder: "/data/maps/link" pointing
    // to "../photos" gives "/data/photos". One link is followed, not a chain.
    if (std::filesystem::is_symlink(path, error)) {
        std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (!error) {
            path = (target.is_relative() ? path.parent_path() / target : target).lexically_normal();
        }
    }
    folder = path.u16string();
    return true;
}

void OpenFileDialog::addFilter(const std::u16string& description, const std::u16string& pattern) {
    filters.push_back({description, pattern});
}

bool OpenFileDialog::run() {
    ui::OpenFileName record;
    record.owner = owner;
    record.filter = filterText(filters);
    record.filterIndex = filterPosition(filters, selectedFilterDescription);
    record.file.assign(kOpenBuffer, u'\0');
    record.initialFolder = folder;
    record.title = title;
    record.defaultExtension = defaultExtension;
    // Set for every run, but the dialog calls it only when OFN_ENABLEHOOK is among the flags, as
    // it is for a custom template or folder mode.
    record.hook = &openFileHook;
    // The hook casts this back to the request, which must therefore stay in place until the dialog
    // closes.
    record.customData = reinterpret_cast<ui::LParam>(this);
    record.flags = ui::OFN_HIDEREADONLY;
    record.flags |= (options & PATH_MUST_EXIST) != 0 ? ui::OFN_PATHMUSTEXIST : 0u;
    record.flags |= (options & FILE_MUST_EXIST) != 0 ? ui::OFN_FILEMUSTEXIST : 0u;
    record.flags |= (options & CREATE_PROMPT) != 0 ? ui::OFN_CREATEPROMPT : 0u;
    record.flags |= (options & MULTIPLE) != 0 ? ui::OFN_ALLOWMULTISELECT | ui::OFN_EXPLORER : 0u;
    record.flags |= (options & CUSTOM_TEMPLATE) != 0 ? ui::OFN_ENABLETEMPLATEHANDLE | ui::OFN_ENABLEHOOK |
                                                           ui::OFN_EXPLORER | ui::OFN_ENABLESIZING
                                                     : 0u;
    record.flags |=
        (options & FOLDER_MODE) != 0 ? ui::OFN_ENABLEHOOK | ui::OFN_EXPLORER | ui::OFN_ENABLESIZING : 0u;
    files.clear();
    if (!ui::getOpenFileName(record)) {
        return false;
    }
    if ((options & FOLDER_MODE) != 0) {
        // The replaced procedure ended the dialog itself, so the answer is in pickedFolder and not
        // in the file buffer; files stays empty.
        path = pickedFolder;
        folder = getFolder(path);
    } else {
        path = textUpToZero(record.file);
        const size_t firstZero = path.size();
        // For one file, "/data/a.txt" with offset 6 gives the folder "/data/". For several, the
        // buffer holds "/data", zero, then the names; the offset 6 lies past the first text, so
        // the smaller length 5 gives "/data".
        folder = textUpToZero(record.file).substr(0, std::min<size_t>(firstZero, record.fileOffset));
        if ((options & MULTIPLE) != 0) {
            size_t at = record.fileOffset;
            // The names follow one another, each closed by a zero, and an empty one ends the list.
            // With "a.txt" at 6 and "b.txt" at 12, the step of length plus one goes 6, 12, 18 and
            // stops at the zero there.
            while (at < record.file.size() && record.file[at] != 0) {
                std::u16string name = textUpToZero(record.file, at);
                at += name.size() + 1;
                files.push_back(std::move(name));
            }
        } else {
            files.push_back(textUpToZero(record.file, record.fileOffset));
        }
    }
    // The dialog counts filters from 1 and selectedFilter from 0; a 0 from the dialog names no
    // listed filter, so the earlier index stays.
    if (record.filterIndex != 0) {
        selectedFilter = record.filterIndex - 1;
    }
    return true;
}

void SaveFileDialog::addFilter(const std::u16string& description, const std::u16string& pattern) {
    filters.push_back({description, pattern});
}

std::u16string SaveFileDialog::getSelectedFilter() const {
    return selectedFilter < filters.size() ? filters[selectedFilter].description : std::u16string();
}

bool SaveFileDialog::run() {
    ui::OpenFileName record;
    record.owner = owner;
    record.file.assign(kSaveBuffer, u'\0');
    // Strictly shorter, so at least one zero remains behind the copied path; a longer path leaves
    // the name box empty instead of being cut.
    if ((options & SHOW_PATH) != 0 && path.size() < kSaveBuffer) {
        std::copy(path.begin(), path.end(), record.file.begin());
    }
    record.filter = filterText(filters);
    record.filterIndex = filterPosition(filters, selectedFilterDescription);
    record.initialFolder = folder;
    record.title = title;
    record.defaultExtension = defaultExtension;
    record.flags = (options & PATH_MUST_EXIST) != 0 ? ui::OFN_PATHMUSTEXIST : 0u;
    record.flags |= (options & FILE_MUST_EXIST) != 0 ? ui::OFN_FILEMUSTEXIST : 0u;
    record.flags |= (options & OVERWRITE_PROMPT) != 0 ? ui::OFN_OVERWRITEPROMPT : 0u;
    if (!ui::getSaveFileName(record)) {
        return false;
    }
    path = textUpToZero(record.file);
    folder = getFolder(path);
    if (record.filterIndex != 0) {
        selectedFilter = record.filterIndex - 1;
    }
    return true;
}

// White in all sixteen places until the user defines colours.
ColorDialog::ColorDialog() { customColours.fill(0xFFFFFF); }

bool ColorDialog::run() {
    ui::ChooseColorRecord record;
    record.owner = owner;
    record.color = colour;
    // The dialog gets the address of the request's own array, so it must outlive the call.
    record.customColors = &customColours;
    // CC_RGBINIT makes the dialog start at the colour given above; the hook is asked for only when
    // there is a title to set.
    record.flags = ui::CC_FULLOPEN | ui::CC_RGBINIT | (title.empty() ? 0u : ui::CC_ENABLEHOOK);
    record.title = title;
    if (!ui::chooseColor(record)) {
        return false;
    }
    colour = record.color;
    return true;
}

}  // namespace mfcutil::widgets

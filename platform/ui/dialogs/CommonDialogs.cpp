// The common dialogs as requests handed to the thread's provider.

#include "platform/ui/dialogs/CommonDialogs.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/dialogs/DialogTemplate.h"

namespace platform::ui {

namespace {

// The innermost living scope of this thread and the provider inside it; the scope's constructor
// and destructor change both together. Being thread-local, a provider set on one thread is not
// seen by dialogs called on another.
thread_local CommonDialogProviderScope* tProviderScope = nullptr;
thread_local const CommonDialogProvider* tProvider = nullptr;
// Set back to 0 at the start of every dialog call, so a cancel leaves 0 and an earlier failure
// does not linger.
thread_local uint32_t tError = 0;
// Grows with each file dialog call until clearFileDialogLog empties it.
thread_local std::vector<FileDialogRequest> tFileLog;

// A buffer without a zero is taken whole, since the search then ends at the buffer's end.
std::u16string upToZero(const std::vector<char16_t>& buffer) {
    const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
    return std::u16string(buffer.begin(), end);
}

// ---- the explorer-style dialog with a hook ----

constexpr char16_t kHookClass[] = u"qor file dialog hook";

// The state of one running hooked dialog. It lives on the stack of runHooked and only borrows the
// caller's record, so nothing may keep a pointer to it after that function returns.
struct HookedDialog {
    OpenFileName* record = nullptr;
    WindowHandle frame = nullptr;
    WindowHandle child = nullptr;
    std::u16string folder;
    std::u16string selected;
};
// The window procedures get no state pointer, so they find the running dialog here. With nested
// dialogs it is the innermost one, which is why each procedure also compares its window handle
// before using it.
thread_local HookedDialog* tHooked = nullptr;

// "/a" and "b" give "/a/b", while "/" and "b" give "/b" without a second separator. A name
// starting with a slash is a full path already and replaces the folder; an empty name gives the
// folder alone.
std::u16string joinPath(const std::u16string& folder, const std::u16string& name) {
    if (name.empty() || folder.empty() || name.front() == u'/') {
        return name.empty() ? folder : name;
    }
    return folder.back() == u'/' ? folder + name : folder + u'/' + name;
}

// The selected item, else the name typed into the name box.
std::u16string currentName(const HookedDialog& dialog) {
    return !dialog.selected.empty() ? dialog.selected
                                    : getWindowText(getDlgItem(dialog.frame, kFileNameBoxId));
}

// The text is copied only when its ending zero fits too: five characters need a size of at least
// 6. Otherwise the buffer stays untouched, and the answer, 6 here, tells the hook how much to
// provide.
LResult copyAnswer(const std::u16string& text, WParam size, LParam buffer) {
    auto* out = reinterpret_cast<char16_t*>(buffer);
    if (out != nullptr && text.size() < size) {
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = u'\0';
    }
    return static_cast<LResult>(text.size() + 1);
}

// Calls the hook function directly instead of sending a message to the child, so its answer comes
// back unaltered. The OFNotify is on the stack and is valid only during the call.
uintptr_t notifyHook(const HookedDialog& dialog, uint32_t code) {
    OFNotify notify;
    notify.header = {dialog.frame, 0, code};
    notify.record = dialog.record;
    return dialog.record->hook(dialog.child, WM_NOTIFY, 0, reinterpret_cast<LParam>(&notify));
}

// Takes the place of the frame's own procedure once runHooked has set up the state. It answers the
// hook's questions from that state and leaves the remaining messages to the default dialog
// processing.
LResult frameProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    HookedDialog* dialog = tHooked;
    if (dialog == nullptr || dialog->frame != window) {
        return defDialogProcedure(window, message, wParam, lParam);
    }
    switch (message) {
        case CDM_GETFILEPATH:
            return copyAnswer(joinPath(dialog->folder, currentName(*dialog)), wParam, lParam);
        case CDM_GETFOLDERPATH:
            return copyAnswer(dialog->folder, wParam, lParam);
        case CDM_GETSPEC:
            return copyAnswer(currentName(*dialog), wParam, lParam);
        case CDM_SETCONTROLTEXT: {
            const WindowHandle control = getDlgItem(window, static_cast<intptr_t>(wParam));
            // Answers 1 only when the control exists, a text was given and setting it succeeded.
            return control != nullptr && lParam != 0 &&
                           setWindowText(control, reinterpret_cast<const char16_t*>(lParam))
                       ? 1
                       : 0;
        }
        case CDM_HIDECONTROL:
            if (const WindowHandle control = getDlgItem(window, static_cast<intptr_t>(wParam))) {
                showWindow(control, SW_HIDE);
            }
            return 0;
        case WM_COMMAND:
            if (loWord(wParam) == IDOK) {
                // OK needs a name, and the hook may keep the dialog open.
                if (!currentName(*dialog).empty() && notifyHook(*dialog, CDN_FILEOK) == 0) {
                    endDialog(window, IDOK);
                }
                // Also answered when OK was refused, so the command does not go on to
                // defDialogProcedure. The dialog then stays open, and runHooked counts that as a
                // cancel.
                return 0;
            }
            // Cancel ends the dialog without asking the hook.
            if (loWord(wParam) == IDCANCEL) {
                endDialog(window, IDCANCEL);
                return 0;
            }
            break;
        default:
            break;
    }
    return defDialogProcedure(window, message, wParam, lParam);
}

// A non-zero answer of the hook becomes the message's result; zero means it did not handle the
// message, which then gets the default processing.
LResult hookProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    HookedDialog* dialog = tHooked;
    if (dialog != nullptr && dialog->child == window) {
        if (const uintptr_t answer = dialog->record->hook(window, message, wParam, lParam)) {
            return static_cast<LResult>(answer);
        }
    }
    return defWindowProcedure(window, message, wParam, lParam);
}

// Parsed on the first call and kept for later ones. The decimal ids must agree with the header's
// constants, for instance 1152 is kFileNameBoxId (0x480), or currentName and the hook's CDM_*
// messages would miss their controls. A text that yields no dialog gives an empty template.
const DialogTemplate& frameTemplate() {
    static const DialogTemplate dialog = [] {
        DialogTemplateParse parse = parseDialogTemplates(
            "DIALOG \"file dialog\"\nSIZE 0, 0, 280, 100\nSTYLE WS_POPUP | WS_CAPTION\n"
            "CONTROL \"File &name:\", 1090, \"Static\", 0, 5, 50, 50, 10\n"
            "CONTROL \"\", 1152, \"Edit\", WS_TABSTOP, 60, 50, 150, 12\n"
            "CONTROL \"Files of &type:\", 1089, \"Static\", 0, 5, 70, 50, 10\n"
            "CONTROL \"\", 1136, \"ComboBox\", WS_TABSTOP, 60, 70, 150, 60\n"
            "CONTROL \"OK\", 1, \"Button\", WS_TABSTOP, 220, 50, 50, 14\n"
            "CONTROL \"Cancel\", 2, \"Button\", WS_TABSTOP, 220, 70, 50, 14\n",
            "file dialog");
        return parse.dialogs.empty() ? DialogTemplate() : parse.dialogs.front();
    }();
    return dialog;
}

// An empty or unchanged folder is no move and sends nothing. The state changes before the hook is
// told, so a CDM_GETFOLDERPATH it sends from the notification already gets the new folder, and the
// old folder's item is no longer selected.
void showFolder(HookedDialog& dialog, const std::u16string& folder) {
    if (!folder.empty() && folder != dialog.folder) {
        dialog.folder = folder;
        dialog.selected.clear();
        notifyHook(dialog, CDN_FOLDERCHANGE);
    }
}

// Plays the person's browsing against the hook; the path shown when OK
// ended the dialog, or none for a cancel.
std::optional<std::u16string> runHooked(OpenFileName& record, const FileDialogOutcome& outcome) {
    // The class stays registered after the dialog, so later runs find it and skip this.
    if (!isClassRegistered(kHookClass)) {
        registerClass(kHookClass, hookProcedure);
    }
    HookedDialog dialog;
    dialog.record = &record;
    dialog.folder = record.initialFolder;
    dialog.frame = createDialogIndirect(frameTemplate(), record.owner);
    if (dialog.frame == nullptr) {
        return std::nullopt;
    }
    // Keeps the state of a dialog that may be running further out, for a hook may open another
    // one. The early return above comes before this and so has nothing to restore.
    HookedDialog* outer = std::exchange(tHooked, &dialog);
    setWindowText(dialog.frame, record.title);
    // Replaced only now because frameProcedure needs both tHooked and dialog.frame to recognise
    // its window.
    setWindowLongPtr(dialog.frame, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&frameProcedure));
    // The frame is the parent, so CDM_* messages the hook sends to its parent arrive in
    // frameProcedure. Messages during the creation itself do not reach the hook, as dialog.child
    // is not assigned yet.
    dialog.child = createWindow(0, kHookClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, dialog.frame, 0);
    sendMessage(dialog.child, WM_INITDIALOG, 0, reinterpret_cast<LParam>(&record));
    notifyHook(dialog, CDN_INITDONE);
    notifyHook(dialog, CDN_FOLDERCHANGE);
    std::vector<FileDialogBrowse> browse = outcome.browse;
    // Without scripted steps the result becomes one step: "/docs/a.txt" shows "/docs" and selects
    // "a.txt". "/a.txt" keeps the root "/" as its folder, and a bare "a.txt" stays in the current
    // folder.
    if (browse.empty() && !outcome.result.empty()) {
        const size_t slash = outcome.result.find_last_of(u'/');
        browse.push_back(slash == std::u16string::npos
                             ? FileDialogBrowse{u"", outcome.result}
                             : FileDialogBrowse{outcome.result.substr(0, slash == 0 ? 1 : slash),
                                                outcome.result.substr(slash + 1)});
    }
    for (const FileDialogBrowse& step : browse) {
        // The hook can end the dialog during a notification; the remaining steps are then dropped.
        if (isDialogEnded(dialog.frame)) {
            break;
        }
        showFolder(dialog, step.folder);
        dialog.selected = step.selected;
        notifyHook(dialog, CDN_SELCHANGE);
    }
    // The button goes through WM_COMMAND like a real click, so the empty-name check and CDN_FILEOK
    // apply. The message is sent, not posted, so the outcome can be read right below.
    if (!isDialogEnded(dialog.frame)) {
        const int32_t button = outcome.accepted ? IDOK : IDCANCEL;
        sendMessage(dialog.frame, WM_COMMAND, makeWParam(static_cast<uint16_t>(button), BN_CLICKED),
                    reinterpret_cast<LParam>(getDlgItem(dialog.frame, button)));
    }
    intptr_t result = IDCANCEL;
    const bool ended = isDialogEnded(dialog.frame, &result);
    // Read before the frame is destroyed, because without a selected item the name comes from the
    // frame's name box.
    const std::u16string path = joinPath(dialog.folder, currentName(dialog));
    destroyWindow(dialog.frame);
    // Restored after the destruction, so that the hook still hears the child's last messages.
    tHooked = outer;
    if (!ended || result != IDOK) {
        return std::nullopt;
    }
    return path;
}

// Logs the request before looking for a provider, so unanswered dialogs appear in the log too. The
// answer is written into the record only after it has passed the size check.
bool runFileDialog(OpenFileName& record, bool save) {
    tError = 0;
    FileDialogRequest request;
    request.save = save;
    request.owner = record.owner;
    request.title = record.title;
    request.initialFolder = record.initialFolder;
    request.filter = record.filter;
    request.filterIndex = record.filterIndex;
    request.flags = record.flags;
    request.defaultExtension = record.defaultExtension;
    request.initialName = upToZero(record.file);
    request.bufferSize = record.file.size();
    tFileLog.push_back(request);
    const Interaction interaction{save ? "save file" : "open file", record.title, record.owner};
    if (tProvider == nullptr || !tProvider->file) {
        recordInteraction(interaction, 0, false);
        return false;
    }
    FileDialogOutcome outcome = tProvider->file(request);
    // The hook runs only when both flags are set. The path it leaves then replaces the provider's
    // result, and its ending decides acceptance; the filter index remains the provider's.
    if (record.hook != nullptr &&
        (record.flags & (OFN_ENABLEHOOK | OFN_EXPLORER)) == (OFN_ENABLEHOOK | OFN_EXPLORER)) {
        const std::optional<std::u16string> path = runHooked(record, outcome);
        outcome.accepted = path.has_value();
        outcome.result = path.value_or(std::u16string());
    }
    recordInteraction(interaction, outcome.accepted ? 1 : 0, true);
    if (!outcome.accepted) {
        return false;
    }
    // Several names come as the folder and the names, each ended by a zero, the whole by another.
    const bool several =
        (record.flags & OFN_ALLOWMULTISELECT) != 0 && outcome.result.find(u'\0') != std::u16string::npos;
    // A path of 8 characters needs 9. The folder "/a" with the names "b" and "c" is 6 characters
    // including the inner zeros and needs 8, for the last name's zero and the closing one.
    const size_t needed = outcome.result.size() + (several ? 2 : 1);
    if (needed > record.file.size() || outcome.result.empty()) {
        tError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    // The copy below adds no ending zeros; they come from this fill, which also removes the rest
    // of a longer initial name.
    std::fill(record.file.begin(), record.file.end(), u'\0');
    std::copy(outcome.result.begin(), outcome.result.end(), record.file.begin());
    if (several) {
        // For "/a", zero, "b" this is 3, beyond the folder's length of 2. splitFileSelection
        // recognises a multi-selection by exactly that.
        record.fileOffset = static_cast<uint16_t>(outcome.result.find(u'\0') + 1);
        record.fileExtension = 0;
    } else {
        const size_t slash = outcome.result.find_last_of(u"/\\");
        record.fileOffset = static_cast<uint16_t>(slash == std::u16string::npos ? 0 : slash + 1);
        const size_t dot = outcome.result.find_last_of(u'.');
        // In "/docs/a.txt" the name starts at 6 and the extension at 8. A dot in a folder does not
        // count: "/v1.2/name" has its dot at 3, before the name at 6, and gets 0.
        record.fileExtension =
            static_cast<uint16_t>(dot != std::u16string::npos && dot >= record.fileOffset ? dot + 1 : 0);
    }
    record.filterIndex = outcome.filterIndex;
    return true;
}

}  // namespace

// tProvider points into this object, so it must stay where it is while it lives.
CommonDialogProviderScope::CommonDialogProviderScope(CommonDialogProvider provider)
    : provider_(std::move(provider)), outer_(tProviderScope) {
    tProviderScope = this;
    tProvider = &provider_;
}

// Puts the outer scope back without checking that this one is the innermost, so scopes must end in
// reverse order of their creation, on the thread that made them.
CommonDialogProviderScope::~CommonDialogProviderScope() {
    tProviderScope = outer_;
    tProvider = outer_ != nullptr ? &outer_->provider_ : nullptr;
}

bool getOpenFileName(OpenFileName& record) { return runFileDialog(record, false); }

bool getSaveFileName(OpenFileName& record) { return runFileDialog(record, true); }

bool chooseColor(ChooseColorRecord& record) {
    tError = 0;
    const Interaction interaction{"colour", record.title, record.owner};
    if (tProvider == nullptr || !tProvider->color) {
        recordInteraction(interaction, 0, false);
        return false;
    }
    // The provider gets a copy, all zeros when the caller has no custom colours. The caller's
    // array changes only when the dialog is accepted.
    std::array<uint32_t, 16> custom{};
    if (record.customColors != nullptr) {
        custom = *record.customColors;
    }
    const ColorDialogOutcome outcome = tProvider->color(record, custom);
    recordInteraction(interaction, outcome.accepted ? 1 : 0, true);
    if (!outcome.accepted) {
        return false;
    }
    record.color = outcome.color;
    if (record.customColors != nullptr) {
        *record.customColors = outcome.customColors;
    }
    return true;
}

// A missing provider, a cancel and an accepted empty folder all give the same empty string, and
// the error stays 0.
std::u16string browseForFolder(const BrowseInfo& info) {
    tError = 0;
    const Interaction interaction{"folder", info.title, info.owner};
    if (tProvider == nullptr || !tProvider->folder) {
        recordInteraction(interaction, 0, false);
        return {};
    }
    const FolderDialogOutcome outcome = tProvider->folder(info);
    recordInteraction(interaction, outcome.accepted ? 1 : 0, true);
    return outcome.accepted ? outcome.folder : std::u16string();
}

uint32_t commonDialogError() { return tError; }

std::vector<FileDialogRequest> fileDialogLog() { return tFileLog; }

void clearFileDialogLog() { tFileLog.clear(); }

FileSelection splitFileSelection(const std::vector<char16_t>& buffer, uint16_t fileOffset) {
    FileSelection selection;
    const std::u16string first = upToZero(buffer);
    // An offset past the first zero means several names. With "/a", "b" and "c" and offset 3, the
    // loop reads "b" at 3 and "c" at 5, then stops at the closing zero at 7.
    if (fileOffset > first.size()) {
        // A folder, then the names from the offset on, each ended by a zero.
        selection.folder = first;
        size_t at = fileOffset;
        while (at < buffer.size() && buffer[at] != u'\0') {
            const auto end = std::find(buffer.begin() + static_cast<std::ptrdiff_t>(at), buffer.end(), u'\0');
            selection.names.emplace_back(buffer.begin() + static_cast<std::ptrdiff_t>(at), end);
            // A last name without a zero puts this past the buffer's size, which ends the loop.
            at = static_cast<size_t>(end - buffer.begin()) + 1;
        }
        return selection;
    }
    // One path: the folder before its name (without the separator).
    // (A name right under the root keeps the root as its folder.)
    selection.folder = first.substr(0, fileOffset > 1 ? fileOffset - 1u : fileOffset);
    // "/docs/a.txt" with offset 6 gives "/docs" and "a.txt". The offset is at most the text's
    // length here, so substr cannot throw; an empty buffer yields no names.
    if (!first.empty()) {
        selection.names.push_back(first.substr(fileOffset));
    }
    return selection;
}

}  // namespace platform::ui

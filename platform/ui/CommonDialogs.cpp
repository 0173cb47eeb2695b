// The common dialogs as requests handed to the thread's provider.

#include "platform/ui/CommonDialogs.h"

#include <algorithm>
#include <utility>

#include "platform/ui/InteractionScript.h"

namespace platform::ui {

namespace {

// Innermost scope on this thread. It is kept apart from tProvider because a closing scope needs
// the one outside it, while the dialogs need just the provider.
thread_local CommonDialogProviderScope* tProviderScope = nullptr;
thread_local const CommonDialogProvider* tProvider = nullptr;
thread_local uint32_t tError = 0;
thread_local std::vector<FileDialogRequest> tFileLog;

// A buffer without a zero is taken whole, so an unterminated initial name is still read within
// bounds.
std::u16string upToZero(const std::vector<char16_t>& buffer) {
    const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
    return std::u16string(buffer.begin(), end);
}

// Shared by both file dialogs. The record is copied into a request, logged and answered, and its
// output fields are written only after the answer passes the size check, so a cancel or failure
// leaves the record as it was.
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
    // Logged before the provider is looked up, so a dialog that nobody answers still appears in
    // fileDialogLog.
    tFileLog.push_back(request);
    const Interaction interaction{save ? "save file" : "open file", record.title, record.owner};
    if (tProvider == nullptr || !tProvider->file) {
        recordInteraction(interaction, 0, false);
        return false;
    }
    const FileDialogOutcome outcome = tProvider->file(request);
    // Journalled before the size check: an accepted answer that turns out not to fit still counts
    // as 1.
    recordInteraction(interaction, outcome.accepted ? 1 : 0, true);
    if (!outcome.accepted) {
        return false;
    }
    // Several names come as the folder and the names, each ended by a zero, the whole by another.
    const bool several =
        (record.flags & OFN_ALLOWMULTISELECT) != 0 && outcome.result.find(u'\0') != std::u16string::npos;
    // Room for the closing zeros: the folder /d with names a and b is 6 characters including its
    // inner zeros and needs 8, while the plain path /d/a.txt has 8 and needs 9.
    const size_t needed = outcome.result.size() + (several ? 2 : 1);
    if (needed > record.file.size() || outcome.result.empty()) {
        tError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    // Clearing the whole buffer supplies those closing zeros and removes any remains of a longer
    // initial name. The buffer keeps its size.
    std::fill(record.file.begin(), record.file.end(), u'\0');
    std::copy(outcome.result.begin(), outcome.result.end(), record.file.begin());
    if (several) {
        record.fileOffset = static_cast<uint16_t>(outcome.result.find(u'\0') + 1);
        record.fileExtension = 0;
    } else {
        // For /d/a.txt the last slash is at 2 and the dot at 4, giving offset 3 and extension 5. A
        // dot before the name, as in /d.x/a, belongs to the folder and gives 0.
        const size_t slash = outcome.result.find_last_of(u"/\\");
        record.fileOffset = static_cast<uint16_t>(slash == std::u16string::npos ? 0 : slash + 1);
        const size_t dot = outcome.result.find_last_of(u'.');
        record.fileExtension =
            static_cast<uint16_t>(dot != std::u16string::npos && dot >= record.fileOffset ? dot + 1 : 0);
    }
    record.filterIndex = outcome.filterIndex;
    return true;
}

}  // namespace

// tProvider points into this object, which is why the scope cannot be copied. Scopes must end on
// their own thread in the reverse order of their creation, since each one puts back the outer
// scope it found.
CommonDialogProviderScope::CommonDialogProviderScope(CommonDialogProvider provider)
    : provider_(std::move(provider)), outer_(tProviderScope) {
    tProviderScope = this;
    tProvider = &provider_;
}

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
    // The provider gets a copy of the custom colours, zeros when the caller has none; the caller's
    // array changes only on acceptance.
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

// Clears the error and never sets one, so commonDialogError reads 0 after an empty result.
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

// The offset tells the two layouts apart: in a multiple selection it lies past the first zero, in
// a single path it does not. With /d, a and b the first string has 2 characters and the offset is
// 3.
FileSelection splitFileSelection(const std::vector<char16_t>& buffer, uint16_t fileOffset) {
    FileSelection selection;
    const std::u16string first = upToZero(buffer);
    if (fileOffset > first.size()) {
        // A folder, then the names from the offset on, each ended by a zero.
        selection.folder = first;
        size_t at = fileOffset;
        // An empty name marks the end of the list; the size check also stops at a buffer that
        // lacks the closing zero.
        while (at < buffer.size() && buffer[at] != u'\0') {
            const auto end = std::find(buffer.begin() + static_cast<std::ptrdiff_t>(at), buffer.end(), u'\0');
            selection.names.emplace_back(buffer.begin() + static_cast<std::ptrdiff_t>(at), end);
            at = static_cast<size_t>(end - buffer.begin()) + 1;
        }
        return selection;
    }
    // One path: the folder before its name (without the separator).
    // (A name right under the root keeps the root as its folder.)
    selection.folder = first.substr(0, fileOffset > 1 ? fileOffset - 1u : fileOffset);
    if (!first.empty()) {
        selection.names.push_back(first.substr(fileOffset));
    }
    return selection;
}

}  // namespace platform::ui

/*
 * Serves three menu commands that tell about the installation and the operations. The system
 * report is written to a file by the report code, and its path is then handed to the shell. The
 * other two walk the ids of OperationCache, choose operations by their C-hook ownership and gather
 * text or messages, which one dialog shows at the end. The functions share no state of their own;
 * everything they gather is local to the call.
 */
#include "qor/ui/reports/MainMenuReports.h"

#include <memory>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "base/MessageQueue.h"
#include "base/TextEditing.h"
#include "base/Validified.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Process.h"
#include "platform/ui/core/Input.h"
#include "qor/OperationDisplayText.h"
#include "qor/Product.h"
#include "qor/mastercam/HostMessage.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/parameters/ParameterID.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/manager/MemoDialog.h"
#include "qor/ui/manager/MessageDialog.h"
#include "qor/ui/reports/SystemReport.h"

namespace {

const Message TEMPORARY_FOLDER_FAILED = "Failed to create temporary folder.";
const Message REPORT_FAILED = "Failed to create report.";
const Message MODIFICATIONS = "Modifications for Lumaro operations.";
const Message READ_FAILED = "Failed to read operation.";
const Message LAST_MODIFIED = "Last modified";
const Message MODIFIED_BY = "Modified by";
const Message UNKNOWN_TIME = "unknown";
const Message STORED_BY_TARVIX = "This operation was stored by Tarvix.";
const Message CONVERT = "You need to convert the operation to use it with Lumaro for Mastercam.";
const Message MODIFICATION_INFO = "Modification Info";
const Message LOG = "Log";

constexpr const char16_t* LINE_END = u"\r\n";
constexpr const char16_t* INDENT = u"  ";
constexpr const char16_t* EARLIER_HOOK = u"tarvix.dll";

// The wait cursor while a report is made, the previous one back afterwards.
class WaitCursor {
public:
    // Setting a cursor returns the one it replaces, which is kept for the destructor. The cursor
    // therefore comes back on every way out of the scope, exceptions included.
    WaitCursor() : previous_(platform::ui::setCursor(platform::ui::loadCursor(platform::ui::kCursorWait))) {}
    ~WaitCursor() { platform::ui::setCursor(previous_); }
    // A copy would put the previous cursor back a second time, possibly while the wait still
    // lasts.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    platform::ui::CursorHandle previous_;
};

// The C-hook library that owns the operation, in lower case; empty for an
// operation that is not a C-hook one.
std::u16string hookOwner(const mastercam::Operation& operation) {
    // The test for an empty operation comes first, so the hook questions are put only to an
    // operation that exists.
    if (operation.isEmpty() || !operation.isHookOperation()) {
        return {};
    }
    // Lower case on both sides makes the callers' comparison ignore case: "TARVIX.DLL" matches
    // EARLIER_HOOK.
    return toLowerASCII(toWide(operation.getHookFileName()));
}

// When the operation was stored last. The parameter set's own stamp keeps
// only the low 32 bits of a clock and names no day, so the host's time stamp
// of the operation's record is shown; without one the time is unknown.
std::u16string lastStoredText(const mastercam::Operation& operation) {
    const DateTime stored = operation.getModificationTime();
    // Zero stands for no stamp. It has to be tested before the conversion to local time, which
    // could shift it to another value.
    if (stored.getValue() == 0) {
        return getMessageText(UNKNOWN_TIME);
    }
    const DateTime local = stored.toLocal();
    return local.toLongDateText() + u" " + local.toTimeText();
}

}  // namespace

void showSystemReport() {
    WaitCursor wait;
    std::u16string error;
    std::string path;
    // When the call throws, path has not been assigned and is still empty, so an exception ends in
    // the same failure branch as an empty path that was returned.
    try {
        path = report::writeSystemReport(Product::getTitle(), Product::getVersionText(),
                                         MasterCam::getVersionString(), error);
    } catch (...) {
        error = u"Failed to create report.";
    }
    if (path.empty()) {
        // The reason arrives as English text and is compared literally to pick the message that
        // can be translated. Any other wording leads to the general failure message.
        const bool folder = error == u"Failed to create temporary folder.";
        showHostMessage(getMessageText(folder ? TEMPORARY_FOLDER_FAILED : REPORT_FAILED),
                        Product::getTitle());
        return;
    }
    shellOpen(fromUTF8(path));
}

void showModificationInfo() {
    std::u16string text = getMessageText(MODIFICATIONS) + LINE_END + LINE_END;
    for (uint32_t id : OperationCache::getIds()) {
        const mastercam::Operation operation(id);
        const std::u16string owner = hookOwner(operation);
        // An operation that belongs to no C-hook has an empty owner, which matches neither name,
        // so it is passed over together with those of other libraries.
        if (owner != EARLIER_HOOK && owner != toLowerASCII(HOOK_FILE_NAME)) {
            continue;
        }
        text += getOperationDisplayNameById(id) + LINE_END;
        const Validified<Parameters> found = OperationCache::findParameters(id);
        // The name is already in the text, so the failure stands beneath it. This branch adds its
        // own blank line because continue skips the one at the end of the loop.
        if (!found.isValid()) {
            text += INDENT + getMessageText(READ_FAILED) + LINE_END + LINE_END;
            continue;
        }
        const std::unique_ptr<Parameters> parameters = found.getValue().clone();
        const std::u16string version =
            format(u"%1.%2.%3.%4", parameters->getInteger(ParameterID::MAJOR),
                   parameters->getInteger(ParameterID::MINOR), parameters->getInteger(ParameterID::MICRO),
                   parameters->getInteger(ParameterID::BUILD));
        text += INDENT + getMessageText(LAST_MODIFIED) + u": " + lastStoredText(operation) + LINE_END;
        text += INDENT + getMessageText(MODIFIED_BY) + u": " + version + LINE_END;
        if (owner == EARLIER_HOOK) {
            text += INDENT + getMessageText(STORED_BY_TARVIX) + LINE_END;
            text += INDENT + getMessageText(CONVERT) + LINE_END;
        }
        text += LINE_END;
    }
    panels::MemoDialog memo;
    memo.title = getMessageText(MODIFICATION_INFO);
    memo.text = text;
    memo.readOnly = true;
    memo.DoModal();
}

void showOperationLog() {
    std::vector<QueuedMessage> entries;
    for (uint32_t id : OperationCache::getIds()) {
        const mastercam::Operation operation(id);
        // Any C-hook operation qualifies here, whichever library owns it, unlike in
        // showModificationInfo, which compares the owner's name.
        if (operation.isEmpty() || !operation.isHookOperation()) {
            continue;
        }
        const std::u16string name = getOperationDisplayNameById(id);
        const std::vector<QueuedMessage> messages = OperationCache::getMessages(id);
        if (messages.empty()) {
            continue;
        }
        // A group is the name, the messages and an empty entry as a separator, so two messages
        // make four entries. Operations without messages were passed over above and leave no bare
        // heading.
        entries.push_back({name, 0, panels::MessageDialog::PLAIN});
        entries.insert(entries.end(), messages.begin(), messages.end());
        entries.push_back({u"", 0, panels::MessageDialog::PLAIN});
    }
    // The dialog opens even when nothing was collected, and its list is then empty.
    panels::MessageDialog dialog;
    dialog.setMessages(entries);
    dialog.setTitle(getMessageText(LOG));
    dialog.DoModal();
}

// Maintenance over every operation of the part: bringing old add-in operations
// up to the current entry points, and dumping the raw records for a diagnosis.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/ReplacingFileOutputStream.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/system/TempFiles.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/Operations.h"

namespace {

const Message UPGRADE_CAPTION = "Upgrade Operations";
const Message UPGRADE_NEEDED = "You need to upgrade old operations to use multi-threading.";
const Message REGENERATION_NEEDED = "You will be required to regenerate.";

// The value of IDYES, the Windows message box answer for Yes.
constexpr int ANSWER_YES = 6;

// The order in which an upgrade stores the entry points.
constexpr int UPGRADE_ORDER[] = {6, 0, 1, 2, 3, 7, 4, 5};

}  // namespace

// Gathers the add-in's operations that cannot run multi-threaded, asks once for all of them, then
// rewrites their entry points. False means only that the user declined; true covers both nothing
// to do and a finished run, including one that skipped operations.
bool MasterCam::upgradeOperations(mastercam::CWnd* parent) {
    std::vector<uint32_t> old;
    for (uint32_t id : getOperationIds()) {
        if (isHookOperation(id) && !isMultiThreadable(id)) {
            old.push_back(id);
        }
    }
    if (old.empty()) {
        return true;
    }
    const std::u16string text =
        getMessageText(UPGRADE_NEEDED) + u"\n\n" + getMessageText(REGENERATION_NEEDED);
    if (mastercam::MessageBoxYesNo(parent, text.c_str(), getMessageText(UPGRADE_CAPTION).c_str()) !=
        ANSWER_YES) {
        return false;
    }
    for (uint32_t id : old) {
        mastercam::Operation operation(id);
        if (operation.isEmpty()) {
            continue;  // the table does not hold it
        }
        // The list names each kind from 0 to 7 once, so no old entry point stays behind.
        for (int kind : UPGRADE_ORDER) {
            operation.setHookName(kind, mastercam::hookEntryPointName(kind));
        }
        // All names are set before the operation is flushed, and updateOperation follows because
        // it gets only the id, not this object.
        flush(operation);
        updateOperation(id);
    }
    return true;
}

// Writes each readable record as raw bytes to "<id>.bin" and returns the folder, or an empty
// string when there is no temporary folder or the new one cannot be created. The folder is
// returned even if no record could be written.
std::u16string MasterCam::dumpOperations() {
    const std::u16string temporary = getTempFolder();
    if (temporary.empty()) {
        return {};
    }
    const std::u16string folder =
        combinePath(temporary, u"debug/lmrx/" + toWideASCII(std::to_string(DateTime::now().getValue())));
    if (createFolders(folder) != 0) {
        return {};
    }
    for (uint32_t id : getOperationIds()) {
        auto record = std::make_unique<mastercam::operation>();
        std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::operation));
        // The id tells the host which record to read into the zeroed buffer.
        record->op_idn = static_cast<int32_t>(id);
        bool ok = false;
        // Both the return value and the flag must report success, otherwise the operation is left
        // out.
        if (!mastercam::operation_manager(record.get(), mastercam::OPMGR_READ, &ok) || !ok) {
            continue;
        }
        try {
            ReplacingFileOutputStream out(combinePath(folder, toWideASCII(std::to_string(id) + ".bin")));
            out.write(record.get(), sizeof(mastercam::operation));
            // Committed only after the whole record has been written.
            out.commit();
        } catch (const Exception&) {
            // one record that cannot be written does not stop the others
        }
    }
    return folder;
}

/*
 * Turns the NCI of the operations selected in the host into statistics pages, one operation at a
 * time. A reader streams each binary NCI into an analyzer, whose document is then written as an
 * HTML page and opened in a modal browser window. The next operation is therefore handled only
 * once the user closes the current page. A failed operation is skipped without a message of its
 * own.
 */
#include "qor/entry/ToolpathAnalysis.h"

#include <exception>
#include <string>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/FileUrl.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/xml/DOM.h"
#include "nc/NCAnalyze.h"
#include "nc/NCSimpleRadiusCompensationStream.h"
#include "platform/ui/core/Wnd.h"
#include "qor/ApplicationContext.h"
#include "qor/mastercam/BinaryNCIReader.h"
#include "qor/mastercam/CompensatedOperation.h"
#include "qor/mastercam/HostMessage.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/ui/reports/BrowserDialog.h"
#include "qor/ui/reports/NCStatsReport.h"

namespace {

const Message ANALYZING = "Analyzing toolpath...";
const Message ANALYSIS_TITLE = "Toolpath Analysis";
const Message NOTHING_ANALYZED = "No operations have been selected.";
const Message ANALYZE_CAPTION = "Analyze Toolpath";

// One operation's report shown; false when its NCI could not be read or the
// report was not written.
bool analyzeOperation(uint32_t id) {
    NCAnalyze analyze;
    mastercam::BinaryNCIReader reader(static_cast<int32_t>(id));
    bool read = false;
    if (isCompensatedOperation(id)) {
        // The stage is built over the analyzer and passes its output on to it, so either branch
        // leaves its result in `analyze`.
        NCSimpleRadiusCompensationStream compensation(&analyze);
        read = reader.import(compensation);
    } else {
        read = reader.import(analyze);
    }
    if (!read) {
        return false;
    }
    const mastercam::Operation operation(id);
    const std::u16string description =
        format(u"%1 - %2", operation.getIndex(),
               toWideText(OperationCache::contains(id) ? operation.getName() : operation.getComment()));
    const int32_t unit = MasterCam::getUnit();
    const ApplicationContext* context = ApplicationContext::getInstance();
    if (context == nullptr) {
        return false;
    }
    // The temporary folder may not have been made yet by a regeneration.
    const std::u16string folder = context->getTemporaryFolder();
    if (folder.empty() || createFolders(folder) != 0) {
        return false;
    }
    // The name depends on the operation's index alone: index 3 gives operation3.html, and a later
    // run for that index writes to the same path.
    const std::u16string path = combinePath(folder, format(u"operation%1.html", operation.getIndex()));
    if (!writeNCStatsReport(path, createNCStatsDocument(description, analyze.document, unit), unit)) {
        return false;
    }
    panels::BrowserDialog browser(platform::ui::CWnd::FromHandle(MasterCam::getMainWindowHandle()));
    browser.title = getMessageText(ANALYSIS_TITLE);
    browser.url = pathToFileUrl(path, true);
    browser.DoModal();
    return true;
}

}  // namespace

void analyzeToolpath() {
    bool analyzed = false;
    MasterCam::setPrompt(getMessageText(ANALYZING));
    for (uint32_t id : OperationCache::getIds()) {
        const mastercam::Operation operation(id);
        if (operation.isEmpty() || !operation.isSelected() || !MasterCam::Operation::hasNCI(id)) {
            continue;
        }
        // A failure of one operation leaves the others to be analysed.
        try {
            // The call stands left of `||` so that it runs for each operation that gets here; with
            // `analyzed` first, one success would short-circuit the rest.
            analyzed = analyzeOperation(id) || analyzed;
        } catch (const Exception&) {
        } catch (const std::exception&) {
        }
    }
    MasterCam::clearPrompt();
    // Still false when no operation passed the filter and also when each attempt failed, so one
    // message covers both; a single shown report suppresses it.
    if (!analyzed) {
        showHostMessage(getMessageText(NOTHING_ANALYZED), getMessageText(ANALYZE_CAPTION));
    }
}

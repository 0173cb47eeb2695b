/*
 * Makes the setup sheet of an operation first and its toolpath statistics page second, each from
 * the operation id. The toolpath is imported again for the second page, because
 * SetupSheet::generate keeps its analysis to itself. Both pages read the application context, the
 * host session and the operation cache, which prepareOperationReports sets up in that order.
 */
#include "qor/ui/reports/OperationReports.h"

#include "base/Exception.h"
#include "base/Format.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/xml/DOM.h"
#include "nc/NCAnalyze.h"
#include "qor/ApplicationContext.h"
#include "qor/SettingsStartup.h"
#include "qor/mastercam/BinaryNCIReader.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/ui/reports/NCStatsReport.h"
#include "qor/ui/reports/SetupSheet.h"

namespace {

constexpr Message reportFailed("Failed to write the report '%1'.");

}  // namespace

bool writeOperationReports(uint32_t operationId, const std::u16string& folder, const std::u16string& name,
                           std::u16string& error) {
    const std::u16string sheetPath = combinePath(folder, name + u".html");
    SetupSheet sheet(sheetPath, operationId);
    // The sheet leaves its text empty for failures such as an unreadable toolpath; the general
    // message with the page's path then stands in.
    if (!sheet.generate()) {
        error = sheet.getErrorText().empty() ? format(getMessageText(reportFailed), sheetPath)
                                             : sheet.getErrorText();
        return false;
    }

    // The statistics page describes the operation as "<n> - <name>".
    const std::u16string statisticsPath = combinePath(folder, name + u"-statistics.html");
    const mastercam::Operation operation(operationId);
    NCAnalyze analyze;
    mastercam::BinaryNCIReader reader(static_cast<int32_t>(operationId));
    if (!reader.import(analyze)) {
        error = format(getMessageText(reportFailed), statisticsPath);
        return false;
    }
    // An operation found in the cache is described by its name, another by its comment.
    const std::u16string description = format(
        u"%1 - %2", operation.getIndex(),
        toWideText(OperationCache::contains(operationId) ? operation.getName() : operation.getComment()));
    const int32_t unit = MasterCam::getUnit();
    try {
        if (!writeNCStatsPage(statisticsPath, createNCStatsDocument(description, analyze.document, unit),
                              unit, error)) {
            // An empty text here means that there was no stylesheet to make the page with.
            if (error.empty()) {
                error = format(getMessageText(reportFailed), statisticsPath);
            }
            return false;
        }
    } catch (const IOException&) {
        error = format(getMessageText(reportFailed), statisticsPath);
        return false;
    }
    return true;
}

void prepareOperationReports() {
    // An existing context is kept, but the session and the cache below are renewed on every call.
    if (ApplicationContext::getInstance() == nullptr) {
        initializeSettings();
        ApplicationContext::create();
    }
    MasterCam::beginSession();
    OperationCache::refresh();
}

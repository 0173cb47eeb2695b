// One whole regeneration on the host's interface thread.

#include <utility>
#include <vector>

#include "base/Exception.h"
#include "base/TextConversion.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Files.h"
#include "base/system/Process.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/HookParameters.h"
#include "qor/mastercam/HostMessage.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/parameters/Strategy.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/background/GenerationDisplay.h"
#include "qor/regeneration/background/GenerationProgress.h"
#include "qor/regeneration/background/OperationSelection.h"
#include "qor/regeneration/background/RegenerationMessageTarget.h"
#include "qor/regeneration/background/RegenerationSheets.h"
#include "qor/regeneration/background/RegenerationTaskManager.h"
#include "qor/regeneration/output/LiveToolpath.h"

namespace {

constexpr Message generationFailed("Failed to generate toolpath for operation %1.");

// The signal of a run that ended in a native failure.
constexpr uint32_t kFailureSignal = 5;

void clearLiveToolpaths() {
    Global::backplotToolpath.clear();
    Global::previewToolpath.clear();
}

}  // namespace

bool Regenerate::generate() {
    if (!loadRunParameters()) {
        return false;
    }
    mastercam::Operation operation(operationId);
    traceLog(TRACE_REGENERATION | TRACE_OPEN, "Regenerate::generate()\n");
    createMessageEvent();
    preparation.secondEvent.create(true);
    PartFileCache* cache = PartFileCache::getInstance();
    takeCacheEntry(cache);
    clearLiveToolpaths();
    lockIntermediateFolder();
    if (!isAsynchronous(false)) {
        clearLiveToolpaths();
        traceLog(TRACE_REGENERATION | TRACE_CLOSE, "return false\n");
        return false;
    }
    runPreparationAndWorker();
    closeRun();
    keepOutcome(operation, cache);
    closeRunWindows();
    if (!goOn() && !isAnotherQorOperationSelected(operation) && !MasterCam::isPostMode()) {
        const std::u16string name =
            toText(operation.getIndex()) + u" - " +
            getStrategyDisplayName(parameters.get<Strategy::Type>(ParameterID::STRATEGY));
        showHostMessage(formatMessage(generationFailed, name), Product::getTitle());
    }
    const bool succeeded = goOn();
    traceLog(TRACE_REGENERATION | TRACE_CLOSE, "return !hasFailed() && !isAborting()\n");
    log.debug(u"Closing regeneration session.");
    return succeeded;
}

bool Regenerate::loadRunParameters() {
    preparation.geometryFlags = {};
    Validified<Parameters> loaded;
    if (!loadHookParameters(loaded, snapshot.id).isValid()) {
        endSession(false);
        return false;
    }
    parameters = *loaded;
    return true;
}

void Regenerate::takeCacheEntry(PartFileCache* cache) {
    // A new entry is in the cache before anything is computed.
    OperationCacheEntry entry = cache != nullptr ? cache->getEntry(snapshot.id) : OperationCacheEntry();
    if (entry.operationId == snapshot.id && snapshot.id != 0) {
        operationCache = std::move(entry);
        return;
    }
    operationCache = OperationCacheEntry(operationId);
    if (cache != nullptr) {
        cache->storeEntry(operationCache);
    }
}

void Regenerate::runPreparationAndWorker() {
    prepareGeometry();
    // The preparation is over, however it ended: the worker waits no longer.
    preparation.secondEvent.set();
    if (goOn()) {
        waitForWorker();
        joinWorkerIfDone();
        return;
    }
    // The worker leaves at once (waitForPreparation); it is gone before the
    // outcome is kept, and the run's closing line is this thread's.
    if (taskManager->isStarted()) {
        taskManager->stopWorkers();
        taskManager->join();
    }
    reportCompletion();
    dispatchMessages();
}

void Regenerate::closeRun() {
    clock.timing[1] = 0;
    if (flags.nativeFailure) {
        const NativeException failure = taskManager->getLastFailure();
        if (failure.address != 0) {
            logModules();
        }
        if (Options::options().getBeepOnCompletion()) {
            beep(kFailureSignal);
        }
    }
    if (!flags.silent) {
        MasterCam::clearStatusBar();
    }
    log.debug(u"Regeneration completed.");
    // The sheet that showed the run finishes it and closes; the session no
    // longer forwards to it.
    if (RegenerationMessageTarget* sheet = std::exchange(dialogs.parametersSheet, nullptr)) {
        if (ApplicationContext::getInstance() == nullptr) {
            throw NullPointerException();
        }
        const platform::ui::WindowHandle sheetWindow = sheet->getTargetWindow();
        // However the run ended (a failed or aborted preparation never writes
        // its output): the sheet shows it over, and one Cancel closes it.
        if (sheetWindow != nullptr) {
            platform::ui::postMessage(sheetWindow, platform::ui::WM_COMMAND,
                                      GenerationDisplay::GENERATION_FINISHED);
        }
        const bool sheetInFront =
            sheetWindow != nullptr && platform::ui::getForegroundWindow() == sheetWindow;
        sheet->onGenerationCompleted();
        closeParametersSheet(snapshot.id);
        // The user looked at the run in the sheet: the host's window comes back to the front.
        if (sheetInFront) {
            if (const platform::ui::WindowHandle main = MasterCam::getMainWindowHandle()) {
                platform::ui::setForegroundWindow(main);
            }
        }
    }
    clearLiveToolpaths();
    releaseScreenSaverGuard(true);
    log.debug(u"Exiting regeneration session.");
}

void Regenerate::keepOutcome(mastercam::Operation& operation, PartFileCache* cache) {
    if (!goOn()) {
        operation.setDirty();
    }
    log.debug(u"Updating cache.");
    if (!goOn()) {
        // Nothing of a failed run may be taken for a cached toolpath later.
        deleteFile(paths.cachePath);
        operationCache.parameters = Parameters();
        operationCache.parametersCached = false;
    }
    if (clock.timing[3] > 0) {
        operationCache.durations[0] = clock.timing[2];
        operationCache.durations[1] = clock.timing[3];
    }
    if (cache != nullptr) {
        cache->storeEntry(operationCache);
        cache->setLastRunAborted(isAborting());
    }
}

void Regenerate::closeRunWindows() {
    if (dialogs.generationDialog) {
        dialogs.generationDialog->hide();
        dialogs.generationDialog.reset();
    }
    // A dialog of the run may have left the host's window disabled.
    if (ApplicationContext::getInstance() != nullptr) {
        MasterCam::enableMainWindow(true);
    }
}

// A regeneration on its own worker: how it is shown (the parameters sheet's
// generation page, the small generation dialog or the host's prompt area),
// its task queued on the worker, the interface thread kept live while it
// waits, and the periodic display of its progress.

#include <algorithm>
#include <array>
#include <string>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/FormatPrintf.h"
#include "base/Memory.h"
#include "base/Module.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Path.h"
#include "base/system/Process.h"
#include "base/system/ProcessorInformation.h"
#include "nc/NCToolpath.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Wait.h"
#include "qor/OperationDisplayText.h"
#include "qor/Options.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/parameters/Strategy.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/background/GenerationProgress.h"
#include "qor/regeneration/background/OperationSelection.h"
#include "qor/regeneration/background/RegenerationRegistry.h"
#include "qor/regeneration/background/RegenerationSheets.h"
#include "qor/regeneration/background/RegenerationTask.h"
#include "qor/regeneration/background/RegenerationTaskManager.h"
#include "qor/regeneration/output/LiveToolpath.h"
#include "qor/regeneration/preparation/ToolPlaneTransform.h"

namespace {

constexpr Message LOG_NOT_OPENED("Failed to open log file.");
constexpr Message SUPPRESSING_DIALOG(
    "Suppressing generation dialog due to batch operation or generation of multiple operations");
constexpr Message GENERATING_TOOLPATH("Generating toolpath...");
constexpr Message SHEET_NOT_OPENED("Failed to open regeneration dialog for operation %1.");
constexpr Message TASK_MANAGER_FAILED("Failed to create task manager.");
constexpr Message OPERATION_TITLE("Operation %1 - %2");
constexpr Message ELAPSED_TIME("Elapsed time: %1");
constexpr Message PROCESSING_TIME("Processing time: %1");
constexpr Message TASK_LINE("Task: %1 (%2)");
constexpr Message INITIALIZING("Initializing.");
constexpr Message IMPORTING_FROM_CACHE("Importing toolpath from cache.");
constexpr Message ABORTING("Aborting generation.");

// Waits of the interface thread, milliseconds. Keys posted to the host's main
// window do not wake the wait, so it looks at them at least this often.
constexpr uint32_t kHostInputMilliseconds = 100;
// Bounds each wait of the abort loop, so the interface thread goes on handling its messages while
// the worker winds down.
constexpr uint32_t kAbortSliceMilliseconds = 100;
constexpr uint32_t kFirstObject = 0;  // the wait's answer for its first object

// Takes a fraction, not a percentage: 0.256 gives "25.6%". Nothing is clamped here, so 1.03 gives
// "103.0%".
std::u16string percentText(double fraction) { return formatPrintf(u"%.1f%%", fraction * 100); }

// Something of this module, whose file the regeneration records.
void moduleAnchor() {}

}  // namespace

// The title shows the operation's index as looked up at the call, not its id; the file names in
// openRunLog use the id.
std::u16string Regenerate::getOperationTitle() const {
    return formatMessage(OPERATION_TITLE, mastercam::Operation(operationId).getIndex(),
                         getStrategyDisplayName(parameters.get<Strategy::Type>(ParameterID::STRATEGY)));
}

// A true answer also stores the time, so a caller that gets one must draw or that refresh is lost.
// A last refresh of 0 counts as due. With an interval of 500 and a refresh at 1000, a call at 1499
// is refused and one at 1500 is due. waitForWorker and refresh share this clock.
bool Regenerate::refreshDue() {
    const DateTime now = DateTime::now();
    if (clock.lastRefresh.getValue() != 0 &&
        now.getValue() - clock.lastRefresh.getValue() < clock.refreshInterval) {
        return false;
    }
    clock.lastRefresh = now;
    return true;
}

// Starts the run and returns true once the task is queued, without waiting for it. Apart from the
// check for a run already under way, each failing exit calls endSession(false) first, so a new
// early return placed after beginRun has to do the same.
bool Regenerate::isAsynchronous(bool asynchronous) {
    if (log.isOpen()) {
        return false;  // already under way
    }
    PartFileCache* cache = PartFileCache::getInstance();
    beginRun(asynchronous, cache);
    if (hasFailed()) {
        endSession(false);
        return false;
    }
    const bool simple = chooseSimpleDisplay(asynchronous, cache);
    // chooseSimpleDisplay reports a batch that was aborted earlier through this flag, not its
    // return value. The test stands before the log, the display and the worker exist.
    if (isAborting()) {
        endSession(false);
        return false;
    }
    clock.startTime = DateTime::now();
    takeGeometryChanges(cache);
    // The log line is wanted when the option asked for the dialog but post mode or a multiple
    // selection overruled it. With the option off, simple is true as well, yet nothing was
    // suppressed.
    openRunLog(simple && Options::options().get(&Options::Values::showGenerationDialog));
    // The display comes first: if it cannot open, the short circuit keeps the worker from being
    // started at all.
    if (!openProgressDisplay(simple) || !startWorker()) {
        endSession(false);
        return false;
    }
    traceLog(TRACE_REGENERATION | TRACE_CLOSE, "return true\n");
    return true;
}

void Regenerate::beginRun(bool asynchronous, PartFileCache* cache) {
    flags.silent = asynchronous;
    flags.cacheData = Options::options().getCacheData();
    if (!asynchronous) {
        MasterCam::clearStatusBar();
    }
    // The live toolpaths draw this run's passes with its tool in its plane.
    NCToolpath::Section section;
    section.tool = parameters.tool;
    section.tool.setUnit(MasterCam::getUnit());
    section.placement = getToolPlaneTransform(parameters).inverseRigid();
    section.operationId = operationId;
    // The section is appended to both live toolpaths, so sections already there stay in place.
    for (Global::LiveToolpath* live : {&Global::previewToolpath, &Global::backplotToolpath}) {
        live->apply([&section](NCToolpath& toolpath) { toolpath.sections.push_back(section); });
    }
    // The address of a function in this module leads to the add-in's own file; asking for the
    // process's main module would give the host's program instead.
    paths.moduleFolder =
        getFolder(getModulePath(getModuleContaining(reinterpret_cast<const void*>(&moduleAnchor))));

    traceLog(TRACE_REGENERATION | TRACE_OPEN, "isAsynchronous() - %d\n", asynchronous ? 1 : 0);
    // Clears the abort mark at the first pending operation, so that it holds for the rest of a
    // batch but not for the next one. This has to precede chooseSimpleDisplay, which would
    // otherwise abort a new batch because of the old mark.
    if (!asynchronous && cache != nullptr && isFirstPendingQorOperation(operationId)) {
        cache->setLastRunAborted(false);
    }
}

bool Regenerate::chooseSimpleDisplay(bool asynchronous, PartFileCache* cache) {
    traceLog(TRACE_REGENERATION, "multipleSelectedOperations\n");
    const Options::Values options = Options::options().get();
    const bool multiple = isAnotherQorOperationSelected(mastercam::Operation(operationId));
    const bool simple = !options.showGenerationDialog || MasterCam::isPostMode() || multiple;
    // Fragments need the full sheet: the option has no effect in post mode, with several
    // operations selected or with the dialog switched off.
    fragmentsShown = options.showFragments && !simple;
    // Once one operation of a batch was aborted, the later ones are aborted
    // before they start.
    if (!asynchronous && multiple && cache != nullptr && cache->isLastRunAborted()) {
        abort();
    }
    return simple;
}

// Tells the parameters what changed since the last recorded run, then keeps the stamped record in
// operationCache. The part file cache itself is read here, not written.
void Regenerate::takeGeometryChanges(PartFileCache* cache) {
    OperationCacheEntry record(operationId);
    if (cache != nullptr) {
        OperationCacheEntry kept = cache->getEntry(operationId);
        // An entry that carries another operation's id counts as not found, and the blank record
        // stays in use.
        if (kept.operationId == operationId) {
            record = std::move(kept);
        }
    }
    traceLog(TRACE_REGENERATION, "CachedOperation\n");
    traceLog(TRACE_REGENERATION, "if (operationCache.getRegenerationTime() > 0) - %lld\n",
             static_cast<long long>(record.regenerationTime.getValue()));
    // Without an earlier time there is nothing to compare with, so surfaces and chains both count
    // as modified.
    if (record.regenerationTime.getValue() > 0) {
        parameters.updateGeometryChanges(operationId, record.regenerationTime, record.associationsOfSecond);
    } else {
        parameters.set(ParameterID::SURFACES_MODIFIED, true);
        parameters.set(ParameterID::CHAINS_MODIFIED, true);
    }
    // The stamp has to follow the comparison above, which needs the time of the earlier run.
    record.stampRegeneration();
    operationCache = std::move(record);
}

void Regenerate::openRunLog(bool dialogSuppressed) {
    const std::u16string id = toText(operationId);
    paths.logPath = combinePath(paths.intermediateFolder, u"qor" + id + u".log");
    paths.jobPath = combinePath(paths.intermediateFolder, u"qor" + id + u".job");
    paths.cachePath = toolpathCachePath();
    // A log that cannot be opened costs a warning, not the run. For operation 12 the names are
    // qor12.log and qor12.job in the intermediate folder.
    if (!log.open(paths.logPath, false)) {
        logWarning(getMessageText(LOG_NOT_OPENED));
    }
    if (dialogSuppressed) {
        log.write(getMessageText(SUPPRESSING_DIALOG));
    }
}

// Chooses among three displays: the sheet, the small dialog, or the host's prompt when neither
// exists. Only a sheet that fails to open makes this return false; a missing small dialog leaves
// both pointers null, which showProgress takes as the sign to use the prompt.
bool Regenerate::openProgressDisplay(bool simple) {
    RegenerationSheets* sheets = RegenerationSheets::getInstalled();
    if (simple || sheets == nullptr) {
        // Without the add-in's dialogs the run shows in the host's prompt area.
        dialogs.generationDialog.reset();
        if (sheets != nullptr) {
            dialogs.generationDialog = sheets->createGenerationDialog();
        }
        if (dialogs.generationDialog) {
            dialogs.generationDialog->show(getOperationTitle(), getMessageText(GENERATING_TOOLPATH));
        }
        return true;
    }
    GenerationSheet* sheet = sheets->openGenerationSheet(operationId, parameters, *this);
    if (sheet == nullptr) {
        log.error(formatMessage(SHEET_NOT_OPENED, getOperationDisplayNameById(operationId)));
        return false;
    }
    dialogs.generationSheet = sheet;
    dialogs.parametersSheet = sheet;
    dialogs.generationDisplay = sheet;
    return true;
}

bool Regenerate::startWorker() {
    // A pool that did not start gets no worker and no task: the session ends.
    if (!taskManager->start()) {
        setFailed();
        logError(getMessageText(TASK_MANAGER_FAILED));
        return false;
    }
    // Baseline for the processing time: showProgress subtracts it from the process's later CPU
    // time, so it is taken before the task can use any.
    clock.timing[1] = static_cast<int64_t>(Process::getCurrent().getCpuTime());
    clock.processorUsage.start(ProcessorUsage::now(), 0);
    // A stop request left from an earlier run must be gone before the new worker and its task are
    // added.
    taskManager->clearStop();
    taskManager->addWorkers(1);
    // The task gets this object's address, so the object must outlive the task; that is why an
    // abort in waitForWorker still waits for the worker to finish.
    taskManager->addTask(new RegenerationTask(this));
    markRegenerating(operationId);
    // For its run, the filter of the host window's keys finds it here.
    registerRegeneration(operationId, *this);
    return true;
}

void Regenerate::waitForWorker() {
    const std::array<platform::NativeHandle, 2> handles = {taskManager->getWaitHandle().get(),
                                                           messageEvent.getHandle().get()};
    // The wait answers with the position in handles, so these two values and the order of the
    // array must change together. Any other answer, such as input or a timeout, just runs one
    // round of the loop.
    const uint32_t workDone = kFirstObject;
    const uint32_t message = kFirstObject + 1;
    uint32_t woken = platform::ui::waitForEventsOrInput(handles, kHostInputMilliseconds);
    while (woken != workDone) {
        if (woken == message) {
            // Reset before dispatching: a message posted meanwhile sets the event again and wakes
            // the next wait. A reset after dispatching could wipe out that signal.
            messageEvent.reset();
        }
        platform::ui::pumpPending();
        dispatchMessages();
        // Tested after pumping and dispatching, since handlers run there may have requested the
        // abort; it then takes effect in the same round.
        if (flags.nativeFailure.load() || isAborting()) {
            break;
        }
        if (dialogs.generationDialog && dialogs.generationDialog->isAbortRequested()) {
            abort();
            break;
        }
        if (refreshDue()) {
            showProgress(true);
        }
        woken = platform::ui::waitForEventsOrInput(handles, kHostInputMilliseconds);
    }

    // The worker may have finished just as the loop was left for another reason. Its last messages
    // are still delivered, and the abort display is skipped.
    if (taskManager->getIdleEvent().isSignaled()) {
        dispatchMessages();
        return;
    }
    if (isAborting()) {
        // After a request from the small dialog this is the second call, so abort() has to bear
        // being repeated.
        abort();
        if (dialogs.generationSheet != nullptr) {
            dialogs.generationSheet->setCompleted();
            dialogs.generationSheet->setTask(getMessageText(ABORTING));
        }
        // Leaves only when the work is done, with no overall time limit; the timeout merely ends
        // one slice.
        while (platform::ui::waitForEventsOrInput(handles, kAbortSliceMilliseconds) != workDone) {
            if (messageEvent.isSignaled()) {
                messageEvent.reset();
            }
            platform::ui::pumpPending();
            dispatchMessages();
            if (dialogs.generationSheet != nullptr) {
                dialogs.generationSheet->setTaskProgress(getMessageText(ABORTING), getStatus().progress);
            }
        }
    }
    // A native failure of the worker ends the wait without waiting further.
    dispatchMessages();
}

// One round of waitForWorker's upkeep without the wait, for use while the interface thread is
// itself busy. While aborting, the sheet is updated at each call, regardless of the refresh
// interval.
void Regenerate::refresh() {
    platform::ui::pumpPending();
    dispatchMessages();
    if (isAborting()) {
        if (dialogs.generationSheet != nullptr) {
            dialogs.generationSheet->setTaskProgress(getMessageText(ABORTING), getStatus().progress);
        }
        return;
    }
    if (refreshDue()) {
        showProgress(false);
    }
}

// The sheet is brought up to date on each call; the small dialog and the prompt only when waiting
// is true and the stage is 6 to 8.
void Regenerate::showProgress(bool waiting) {
    const int64_t elapsed = currentTimeMicroseconds() - clock.startTime.getValue();
    // CPU time of the whole process, summed over its threads, so it can exceed the elapsed time:
    // four threads busy for 10 seconds give about 40 seconds.
    const int64_t processing = static_cast<int64_t>(Process::getCurrent().getCpuTime()) - clock.timing[1];
    const double usage = clock.processorUsage.sample(processing);
    const std::u16string elapsedText = formatMessage(ELAPSED_TIME, toDurationText(elapsed));
    const std::u16string processingText = formatMessage(PROCESSING_TIME, toDurationText(processing));
    if (dialogs.generationSheet != nullptr) {
        dialogs.generationSheet->setElapsedTime(elapsedText);
        dialogs.generationSheet->setProcessingTime(processingText);
        dialogs.generationSheet->setProcessorStatus(clock.processorCount, getNumberOfActiveProcessors(),
                                                    Process::getCurrent().getPriorityClass(), usage);
        dialogs.generationSheet->setMemoryStatus(getMemoryStatus());
        dialogs.generationSheet->setRunning();
    }

    const KernelStatus status = getStatus();
    // Read once, because the state can change during the call; the switch and the range tests
    // below must judge the same stage.
    const int32_t stage = flags.streamState.load();
    bool dialogOrPrompt = false;
    if (dialogs.generationSheet != nullptr) {
        switch (stage) {
            case 0:
                dialogs.generationSheet->setTask(getMessageText(INITIALIZING));
                break;
            case 1:
                dialogs.generationSheet->setTaskProgress(getMessageText(IMPORTING_FROM_CACHE), 0);
                break;
            case 8:
                if (waiting) {
                    dialogs.generationSheet->setTaskProgress(status.lines[0], status.progress);
                } else {
                    dialogs.generationSheet->setTask(status.lines[0]);
                }
                break;
            case 10:
                dialogs.generationSheet->setTaskProgress(status.lines[0], 1);
                break;
            default:
                // Reached by stages 2 to 7 and 9, as 8 and 10 have their own cases. Outside 0 to
                // 10 the sheet keeps its last task text.
                if (stage >= 2 && stage <= 9) {
                    dialogs.generationSheet->setTaskProgress(status.lines[0], status.progress);
                }
                break;
        }
    }
    if (stage < 0 || stage > 10) {
        if (!flags.silent) {
            MasterCam::clearStatusBar();
        }
    }
    dialogOrPrompt = stage >= 6 && stage <= 8;
    if (!waiting || !dialogOrPrompt) {
        return;
    }
    const std::u16string percent = percentText(status.progress);
    if (dialogs.generationDialog) {
        dialogs.generationDialog->setElapsedTime(elapsedText);
        dialogs.generationDialog->setProcessingTime(processingText);
        dialogs.generationDialog->setStatusText(format(u"%1 (%2)", status.lines[0], percent));
        // Only the bar is clamped: a progress of 1.03 fills it at 1.0 while the text beside it
        // reads "103.0%".
        dialogs.generationDialog->setProgress(std::clamp(status.progress, 0.0, 1.0));
    } else if (dialogs.generationSheet == nullptr) {
        MasterCam::setPrompt(getOperationTitle() + u"\n" +
                             formatMessage(TASK_LINE, status.lines[0], percent) + u"\n" + elapsedText +
                             u"\n" + processingText);
    }
}

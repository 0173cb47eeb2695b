/*
 * Builds and ends a regeneration and carries its messages, its look-up of real parameters, its
 * abort and the screen-saver guard shared by the process. The message operations meet in
 * queueMessage, which records a message in the history under mutex_, then pushes it on the queue
 * and sets the event for whoever waits. The failed and aborting flags are set before that event,
 * so a woken thread already sees them. The guard's count and the running simulation are under
 * processMutex instead.
 */
#include "qor/regeneration/Regenerate.h"

#include <cstring>
#include <optional>
#include <stdexcept>

#include "base/Mutex.h"
#include "base/system/OperatingSystem.h"
#include "base/system/ProcessorInformation.h"
#include "geometry/Vector3D.h"
#include "nc/ToolpathStreamOptimizationFilter.h"
#include "qor/Options.h"
#include "qor/kernel/StockSimulation.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/parameters/BuiltInDefaults.h"
#include "qor/regeneration/background/GenerationProgress.h"
#include "qor/regeneration/background/RegenerationMessageTarget.h"
#include "qor/regeneration/background/RegenerationRegistry.h"
#include "qor/regeneration/background/RegenerationSheets.h"
#include "qor/regeneration/background/RegenerationTaskManager.h"
#include "qor/regeneration/output/ToolpathReplay.h"

namespace {

// The running regenerations of the process and the screen-saver time-out the
// first of them saved; under processMutex.
uint32_t screenSaverGuardCount = 0;
// 0 means nothing to restore: the preference was off, or the screen saver had no time-out to begin
// with.
uint32_t savedScreenSaverTimeout = 0;

}  // namespace

Regenerate::Regenerate(OperationSnapshot from)
    : taskManager(std::make_unique<RegenerationTaskManager>()),
      snapshot(std::move(from)),
      creatorThread(std::this_thread::get_id()),
      messages(std::make_shared<MessageQueue>()) {
    traceLog(TRACE_REGENERATION | TRACE_OPEN, "Regenerate::Regenerate(mastercam::Operation _operation)\n");
    operationId = snapshot.id;
    chain.optimizationFilter = std::make_unique<ToolpathStreamOptimizationFilter>(nullptr);
    clock.processorCount = getNumberOfProcessors();
    clock.processorUsage = ProcessorUsage(clock.processorCount);
    millimetre = MasterCam::getUnit() == UNIT_INCHES ? 1.0 / 25.4 : 1.0;
    traceLog(TRACE_REGENERATION | TRACE_CLOSE, "\n");
}

Regenerate::~Regenerate() {
    // An exception leaving a destructor would end the process. endSession closes the event and the
    // log last, so the handler makes up for those two when an earlier step throws.
    try {
        endSession(false);
    } catch (...) {
        // The dialogs' bookkeeping failed: the pool is stopped already.
        messageEvent.close();
        log.close();
    }
}

void Regenerate::endSession(bool keepLog) {
    if (taskManager->isStarted()) {
        // The pool is stopped and joined before the dialogs, the event and the log go, so no
        // worker is left to use them.
        taskManager->stopWorkers();
        taskManager->join();
        taskManager->shutdown();
    }
    // The dialog goes with the session: nothing is forwarded to it any more.
    dialogs.parametersSheet = nullptr;
    dialogs.generationSheet = nullptr;
    dialogs.generationDisplay = nullptr;
    closeParametersSheet(operationId);
    clearRegenerating(operationId);
    unregisterRegeneration(operationId, *this);
    messageEvent.close();
    // A log kept open here is closed by a later call without keepLog, at the latest by the
    // destructor's.
    if (!keepLog) {
        log.close();
    }
}

// Writes directly to the log and the dialog, past the queue and the history, and does not mark the
// run failed as addErrorMessage does.
void Regenerate::logError(const std::u16string& text) {
    log.error(text);
    if (dialogs.parametersSheet != nullptr) {
        dialogs.parametersSheet->addErrorMessage(text);
    }
}

void Regenerate::logHint(const std::u16string& text) {
    log.hint(text);
    if (dialogs.parametersSheet != nullptr) {
        dialogs.parametersSheet->addHintMessage(text);
    }
}

std::vector<QueuedMessage> Regenerate::getMessageHistory() const {
    std::lock_guard lock(mutex_);
    return messageHistory_;
}

bool Regenerate::createMessageEvent() { return messageEvent.create(true); }

double Regenerate::getReal(ParameterID id) const {
    if (parameters.contains(id)) {
        return parameters.get<double>(id);
    }
    const auto strategy = parameters.get<Strategy::Type>(ParameterID::STRATEGY);
    // The constructor stores exactly 1.0 unless the document is in inches, so the comparison with
    // == is exact.
    const std::optional<Parameter> builtIn =
        findBuiltInParameter(id, strategy, millimetre == 1.0 ? UNIT_MILLIMETERS : UNIT_INCHES);
    if (!builtIn) {
        throw std::out_of_range("the parameter set lacks an entry without a built-in value");
    }
    traceLog(TRACE_REGENERATION, "Parameter %d is not in the set: its built-in value %g is taken\n",
             static_cast<int32_t>(id), builtIn->realValue);
    return builtIn->realValue;
}

KernelStatus Regenerate::getStatus() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void Regenerate::acquireScreenSaverGuard() {
    MutexLock lock(processMutex);
    if (screenSaverGuardCount == 0) {
        // Cleared for each new group of runs, so that a time-out saved by an earlier group is not
        // restored by this one.
        savedScreenSaverTimeout = 0;
        if (Options::options().getDenyScreenSaver()) {
            savedScreenSaverTimeout = getScreenSaverTimeout();
            setScreenSaverTimeout(0);
        }
    }
    // Counted even when the preference is off, so that each acquire still pairs with one release.
    ++screenSaverGuardCount;
}

void Regenerate::releaseScreenSaverGuard(bool force) {
    MutexLock lock(processMutex);
    // With three runs counted, a forced release goes from 3 to 1 and then to 0, restoring the
    // time-out at once.
    if (force && screenSaverGuardCount > 1) {
        screenSaverGuardCount = 1;
    }
    // A surplus release ends here; the unsigned count would otherwise wrap round to its largest
    // value.
    if (screenSaverGuardCount == 0) {
        return;
    }
    // Restored only while the time-out is still 0: a value somebody else has set in the meantime
    // is kept.
    if (--screenSaverGuardCount == 0 && savedScreenSaverTimeout != 0 && getScreenSaverTimeout() == 0) {
        setScreenSaverTimeout(savedScreenSaverTimeout);
    }
}

uint32_t Regenerate::getScreenSaverGuardCount() {
    MutexLock lock(processMutex);
    return screenSaverGuardCount;
}

void Regenerate::keepMessage(const QueuedMessage& message) {
    std::lock_guard lock(mutex_);
    messageHistory_.push_back(message);
}

void Regenerate::postMessage(const QueuedMessage& message) {
    // Pushed before the event is set, so a woken reader finds the message. Without an open event
    // it simply waits in the queue.
    messages->push(message);
    if (messageEvent.getHandle().isOpen()) {
        messageEvent.set();
    }
}

bool Regenerate::queueMessage(int32_t kind, const std::u16string& text, int32_t flag) {
    const QueuedMessage message{text, flag, kind};
    keepMessage(message);
    postMessage(message);
    return true;
}

bool Regenerate::addDebugMessage(const std::u16string& text) { return queueMessage(MESSAGE_DEBUG, text, 0); }

bool Regenerate::addErrorMessage(const std::u16string& text) {
    flags.errorReported.store(true, std::memory_order_release);
    setFailed();
    return queueMessage(MESSAGE_ERROR, text, 0);
}

bool Regenerate::addWarningMessage(const std::u16string& text) {
    return queueMessage(MESSAGE_WARNING, text, 0);
}

bool Regenerate::addInformationMessage(const std::u16string& text, int32_t logOnly) {
    return queueMessage(MESSAGE_INFORMATION, text, logOnly);
}

bool Regenerate::addHintMessage(const std::u16string& text) { return queueMessage(MESSAGE_HINT, text, 0); }

bool Regenerate::setKernelInfo(const void* record) {
    // The record must hold at least as many bytes as kernelInfo, since the call passes no length.
    std::memcpy(kernelInfo.data(), record, kernelInfo.size());
    return true;
}

void Regenerate::abort() {
    // Held to the end, so that the simulation cannot be withdrawn between the test and its abort.
    MutexLock lock(processMutex);
    if (runningSimulation != nullptr) {
        runningSimulation->abort();
    }
    flags.aborting.store(true, std::memory_order_release);
    if (messageEvent.getHandle().isOpen()) {
        messageEvent.set();
    }
    if (taskManager->isStarted()) {
        // Told to stop but not joined here: the out-of-memory handler calls abort on the thread of
        // the run, which could not wait for itself. endSession does the joining.
        taskManager->stopWorkers();
    }
}

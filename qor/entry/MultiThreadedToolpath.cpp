/*
 * Runs one operation's regeneration for the host, with IsMultiThreaded choosing between two ways.
 * On the host's worker, process prepares and runs the computation, and complete writes the NCI
 * afterwards; otherwise process calls generate with the main window disabled. The message
 * callbacks meet in report, which keeps each message and, when single-threaded, also posts it.
 * Error texts additionally enter a list guarded by a mutex, which getErrorMessages copies.
 */
#include "qor/entry/MultiThreadedToolpath.h"

#include <cmath>

#include "base/Exception.h"
#include "qor/ApplicationContext.h"
#include "standins/mastercam/Dialogs.h"

namespace {

// Keeps a window disabled for its scope, however the scope is left.
class DisabledWindow {
public:
    explicit DisabledWindow(mastercam::CWnd* window) : window_(window) {
        if (window_ != nullptr) {
            window_->EnableWindow(false);
        }
    }
    ~DisabledWindow() {
        if (window_ != nullptr) {
            window_->EnableWindow(true);
        }
    }
    DisabledWindow(const DisabledWindow&) = delete;
    DisabledWindow& operator=(const DisabledWindow&) = delete;

private:
    mastercam::CWnd* window_;
};

// The host's percentage of a progress fraction; what is not a number or lies
// outside 0 to 1 is brought to the nearest end.
int toPercent(double progress) {
    // Written as a negation so that NaN, for which the comparison is false, also gives 0.
    if (!(progress > 0)) {
        return 0;
    }
    // The conversion cuts off the fraction: 0.999 gives 99, and 1 or more gives 100.
    return progress >= 1 ? 100 : static_cast<int>(progress * 100.0);
}

}  // namespace

// Bases are initialized before members, so the host base reads *context before context_ takes the
// pointer by move. By the time the body runs, from has been moved into Regenerate, so the
// identifier is read from snapshot.
MultiThreadedToolpath::MultiThreadedToolpath(std::shared_ptr<mastercam::SystemContext> context,
                                             OperationSnapshot from)
    : mastercam::TPToolPathBase(*context), Regenerate(std::move(from)), context_(std::move(context)) {
    SetOpIdn(static_cast<int32_t>(snapshot.id));
}

// The worker pool stops while this object is whole, so no worker reaches its
// callbacks during destruction.
MultiThreadedToolpath::~MultiThreadedToolpath() { endSession(false); }

bool MultiThreadedToolpath::process() {
    if (IsMultiThreaded()) {
        prepareWorkerRun();
        run();
        return true;
    }
    const ApplicationContext* application = ApplicationContext::getInstance();
    if (application == nullptr) {
        throwException(NullPointerException());
    }
    DisabledWindow disabled(application->getMainWindow());
    return generate();
}

bool MultiThreadedToolpath::complete() {
    if (IsMultiThreaded()) {
        writeNCI();
    }
    return true;
}

std::vector<std::u16string> MultiThreadedToolpath::getErrorMessages() const {
    std::lock_guard lock(errorMutex_);
    return errorMessages_;
}

bool MultiThreadedToolpath::setStatus(const KernelStatus& status) {
    const bool multiThreaded = IsMultiThreaded();
    mastercam::OutputToolPathObjectProgress(static_cast<int32_t>(operationId), multiThreaded, status.lines[0],
                                            toPercent(status.progress));
    // On the worker the answer is true without calling the base; otherwise the base's answer is
    // passed on.
    return multiThreaded || Regenerate::setStatus(status);
}

bool MultiThreadedToolpath::report(int32_t kind, const std::u16string& text, int32_t flag) {
    const QueuedMessage message{text, flag, kind};
    keepMessage(message);
    if (!IsMultiThreaded()) {
        postMessage(message);
    }
    return true;
}

bool MultiThreadedToolpath::addDebugMessage(const std::u16string& text) {
    return report(MESSAGE_DEBUG, text, 0);
}

bool MultiThreadedToolpath::addErrorMessage(const std::u16string& text) {
    {
        // The lock ends with this block, so the host's output and report run without it.
        std::lock_guard lock(errorMutex_);
        errorMessages_.push_back(text);
    }
    mastercam::OutputToolPathObjectError(text);
    // On the host's worker the host has the error and decides; here the run fails.
    if (!IsMultiThreaded()) {
        flags.errorReported.store(true, std::memory_order_release);
        setFailed();
    }
    return report(MESSAGE_ERROR, text, 0);
}

bool MultiThreadedToolpath::addWarningMessage(const std::u16string& text) {
    return report(MESSAGE_WARNING, text, 0);
}

bool MultiThreadedToolpath::addInformationMessage(const std::u16string& text, int32_t logOnly) {
    return report(MESSAGE_INFORMATION, text, logOnly);
}

bool MultiThreadedToolpath::addHintMessage(const std::u16string& text) {
    return report(MESSAGE_HINT, text, 0);
}

// Either source is enough: the regeneration's own abort or the host's stop.
bool MultiThreadedToolpath::isAborting() const { return Regenerate::isAborting() || IsStopped(); }

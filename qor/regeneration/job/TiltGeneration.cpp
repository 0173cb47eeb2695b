// The tilt computation over a computed toolpath.

#include <chrono>
#include <thread>

#include "base/CodePage.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "qor/kernel/KernelUtility.h"
#include "qor/kernel/TraceLog.h"
#include "qor/parameters/ParameterID.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/job/KernelText.h"

namespace {

constexpr Message invalidBoundaries("Invalid boundaries");
constexpr Message generatingTilt("Generating tilt.");
constexpr Message kernelInactive("Kernel is inactive");
constexpr Message kernelReady("Kernel ready");
constexpr Message tiltStopped("Tilt generation stopped");
constexpr Message tiltDone("Tilt generation done - %1 Seconds");
constexpr Message tiltPaused("Tilt generation paused");
constexpr Message tiltToolpath("Tilt toolpath");
constexpr Message orderingToolpath("Ordering toolpath");
constexpr Message linkingToolpath("Linking toolpath");
constexpr Message calculatingTilt("Calculating tilt");
constexpr Message unknownStatus("Unknown kernel status");

// The strategy number of the tilt computation.
constexpr int kTiltStrategy = 19;

}  // namespace

// Runs a kernel of its own over an existing toolpath and polls it until it ends. It answers true
// only if the kernel finished and its toolpath could be read; in every other case `output` keeps
// its former content.
bool Regenerate::generateTilt(const std::vector<KernelUtility::ToolpathSegment>& input,
                              std::vector<KernelUtility::ToolpathSegment>& output) {
    KernelUtility::Kernel kernel;
    // The strategy is changed in a copy, since the parameters of the regeneration must keep the
    // strategy of the operation itself.
    std::unique_ptr<Parameters> tilt = parameters.clone();
    tilt->set<int>(ParameterID::STRATEGY, kTiltStrategy);
    if (!KernelUtility::createOperation(kernel, *tilt, static_cast<int32_t>(operationId))) {
        return false;
    }
    // The index is 1 where a millimetre is exactly 1.0 and 0 otherwise. The kernel parameters and
    // the conversion of the warnings at the end must use the same index.
    const int32_t unitIndex = millimetre == 1.0 ? 1 : 0;
    KernelUtility::loadStl(kernel, 0, paths.partPath);
    KernelUtility::setParameters(kernel, *tilt, 0.0, operationCache.stlBox, unitIndex);
    const double tolerance = tilt->get<double>(ParameterID::TOLERANCE);
    if (!KernelUtility::addToolpath(kernel, input, tolerance)) {
        addWarningMessage(getMessageText(invalidBoundaries));
    }
    std::string message;
    if (!KernelUtility::verifyParameters(kernel, message) && !message.empty()) {
        addErrorMessage(toWide(message));
    }
    // Taken before the kernel starts, so the reported seconds include its start; the polling
    // interval is derived from the same moment.
    const auto start = std::chrono::steady_clock::now();
    if (!KernelUtility::generateToolpath(kernel)) {
        return false;
    }
    KernelStatus status;
    status.lines[0] = getMessageText(generatingTilt);
    status.lines[1] = status.lines[0];
    setStatus(status);

    // The first state read is compared with this value, so a kernel that is already linking at the
    // first poll is not announced, while another state counts as a change.
    int32_t previous = KernelUtility::KernelLinkingToolpath;
    int32_t state = previous;
    bool abortSent = false;
    for (;;) {
        // The request goes to the kernel once, and the loop keeps polling until the kernel itself
        // reports a state that ends the wait. The flag also decides how KernelReady is understood
        // below.
        if (isAborting() && !abortSent) {
            KernelUtility::control(kernel);
            abortSent = true;
        }
        KernelUtility::getState(kernel, state);
        status.progress = KernelUtility::getProgress(kernel);
        setStatus(status);
        // An unchanged state is not announced again, so a phase lasting many polls gives one
        // message while the progress above is still refreshed.
        if (state == previous) {
            // A state that ends the wait ends it when it comes again too.
            if (state == KernelUtility::KernelInactive || state == KernelUtility::KernelPaused ||
                state == KernelUtility::KernelDone || state < KernelUtility::KernelInactive ||
                state > KernelUtility::KernelTiltingToolpath) {
                break;
            }
        } else {
            // Leaving is the default and each working state has to cancel it, so a state added
            // without a case of its own ends the wait as unknown instead of polling on.
            bool leave = true;
            switch (state) {
                case KernelUtility::KernelInactive:
                    addErrorMessage(getMessageText(kernelInactive));
                    break;
                case KernelUtility::KernelReady:
                    // After an abort, ready means that the kernel has dropped the work. Without
                    // one it is merely not busy yet, and the wait goes on.
                    if (abortSent) {
                        addWarningMessage(getMessageText(tiltStopped));
                    } else {
                        addInformationMessage(getMessageText(kernelReady), 0);
                        leave = false;
                    }
                    break;
                case KernelUtility::KernelDone: {
                    const double seconds =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    traceLog(TRACE_KERNEL, "Tilt generation %g\n", seconds);
                    // The cast cuts off the fraction: 12.9 seconds are shown as 12, while the
                    // trace line keeps the decimals.
                    addInformationMessage(formatMessage(tiltDone, static_cast<int64_t>(seconds)), 0);
                    break;
                }
                case KernelUtility::KernelPaused:
                    addInformationMessage(getMessageText(tiltPaused), 0);
                    break;
                case KernelUtility::KernelStopped:
                    addWarningMessage(getMessageText(tiltStopped));
                    // The kernel's own errors are fetched here, because the function returns false
                    // after this state without reading anything more.
                    for (const std::string& error : KernelUtility::getErrors(kernel)) {
                        addErrorMessage(toWide(error));
                    }
                    break;
                case KernelUtility::KernelGeneratingToolpath:
                    addInformationMessage(getMessageText(tiltToolpath), 0);
                    leave = false;
                    break;
                case KernelUtility::KernelOrderingToolpath:
                    addInformationMessage(getMessageText(orderingToolpath), 0);
                    leave = false;
                    break;
                case KernelUtility::KernelLinkingToolpath:
                    addInformationMessage(getMessageText(linkingToolpath), 0);
                    leave = false;
                    break;
                case KernelUtility::KernelTiltingToolpath:
                    addInformationMessage(getMessageText(calculatingTilt), 0);
                    leave = false;
                    break;
                default:
                    addErrorMessage(getMessageText(unknownStatus));
                    break;
            }
            if (leave) {
                break;
            }
        }
        // The wait is worked out from the time already spent, and it is reached only if the state
        // did not end the loop.
        std::this_thread::sleep_for(kernelPollWait(std::chrono::steady_clock::now() - start));
        previous = state;
    }
    // Of the states that end the wait only KernelDone has a toolpath to fetch; paused, stopped,
    // inactive and unknown all count as no result.
    if (state != KernelUtility::KernelDone) {
        return false;
    }
    // Read into a local list and moved out only on success, so a failed read can't leave the
    // caller with half a toolpath.
    std::vector<KernelUtility::ToolpathSegment> tilted;
    const bool read = KernelUtility::getToolpath(kernel, tilted);
    KernelUtility::getErrors(kernel);  // read, as the kernel expects, and not shown
    for (const std::string& warning : KernelUtility::getWarnings(kernel)) {
        addWarningMessage(toWide(convertKernelText(warning, unitIndex)));
    }
    if (read) {
        output = std::move(tilted);
    }
    return read;
}

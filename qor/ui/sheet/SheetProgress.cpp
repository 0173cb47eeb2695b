/*
 * Carries a running generation's texts and figures to the generation page and steers how the sheet
 * ends. Calls made on the sheet's thread go straight into invoke; from other threads the command
 * number and its arguments travel in a UIThreadCall, whose address is sent to the sheet's window
 * as a message. invoke turns the command back into a call on the page. start has to come first,
 * because it creates the event that markClosed sets and that both countDown and waitForClose test.
 * onGenerationFinished changes the page and the button, while onGenerationCompleted holds its
 * caller until the sheet is closed or the countdown ends.
 */
#include "qor/ui/sheet/SheetProgress.h"

#include <memory>

#include "base/TextConversion.h"
#include "base/Validified.h"
#include "base/Variant.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Registry.h"
#include "mfcutil/widgets/UIThreadCall.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/Wait.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "qor/Product.h"
#include "qor/regeneration/background/Session.h"
#include "qor/ui/manager/GenerationPropertyPage.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;
using mfcutil::widgets::kAsynchronousCallMessage;
using mfcutil::widgets::kSynchronousCallMessage;
using mfcutil::widgets::UIThreadCall;

namespace {

const Message PROGRESS_BUTTON_CLOSE = "&Close";
const Message PROGRESS_GENERATION_COMPLETED = "Generation completed.";
const Message PROGRESS_CLOSING_DIALOG = "Closing dialog";
const Message PROGRESS_ELAPSED_TIME = "Elapsed time: %1";
const Message PROGRESS_PROCESSING_TIME = "Processing time: %1";

// The leading backslash joins this to the product's own key, which is put in front of it for
// reading and writing alike.
constexpr char16_t GENERATION_KEY[] = u"\\ui\\generation dialog";
constexpr char16_t CLOSE_ON_COMPLETION[] = u"close on completion";
// Longest wait between two updates of the countdown's bar; out of 5000 ms one step is 0.2 percent.
constexpr uint32_t COUNTDOWN_STEP_MILLISECONDS = 10;

// Only 64-bit integers count as durations; a value of another type gives the text for 0. The
// number passes through double, which is exact up to 2^53.
std::u16string durationText(const Variant& value) {
    const Variant::Type type = value.getType();
    const bool duration = type == Variant::INT64 || type == Variant::UINT64;
    return toDurationText(duration ? static_cast<int64_t>(value.toDouble()) : 0);
}

// Answers 0 for every type that is not listed, signed integers and texts included, so senders have
// to pass their numbers as unsigned.
uint32_t unsignedOf(const Variant& value) {
    switch (value.getType()) {
        case Variant::UINT8:
        case Variant::UINT16:
        case Variant::UINT32:
        case Variant::ULONG32:
        case Variant::UINT64:
            return value.toUInt32();
        default:
            return 0;
    }
}

}  // namespace

bool SheetProgress::isCloseOnCompletionStored() {
    const RegistryKey key =
        RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + GENERATION_KEY,
                          RegistryKey::kRead, RegistryKey::kDefaultView);
    const Validified<uint32_t> close = key.getInteger(std::u16string(CLOSE_ON_COMPLETION));
    // An invalid result counts as off, just like a stored 0; any other number means on.
    return close.isValid() && *close != 0;
}

void SheetProgress::setCloseOnCompletion(bool close) {
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + GENERATION_KEY,
                                        RegistryKey::kWrite, RegistryKey::kDefaultView);
    key.setInteger(std::u16string(CLOSE_ON_COMPLETION), close ? 1 : 0);
}

void SheetProgress::start() {
    // countDown waits on this event's handle, so the event has to exist before the run can
    // complete.
    completionEvent_.create(true);
    finished_ = false;
}

GenerationPropertyPage* SheetProgress::page() const { return sheet_.getGenerationPage(); }

// ---- the session ----

void SheetProgress::startRefreshTimer() {
    // The timer belongs to the window, so there is nothing to start without one.
    if (sheet_.m_hWnd != nullptr) {
        ui::setTimer(sheet_.m_hWnd, REFRESH_TIMER, REFRESH_MILLISECONDS);
    }
}

void SheetProgress::stopRefreshTimer() {
    if (sheet_.m_hWnd != nullptr) {
        ui::killTimer(sheet_.m_hWnd, REFRESH_TIMER);
    }
}

void SheetProgress::refresh() {
    // A tick on a closed sheet, or before a session is set, does nothing.
    if (!sheet_.isClosed() && session_ != nullptr) {
        session_->refresh();
    }
}

void SheetProgress::onStatusChanged() {
    if (session_ == nullptr || refreshing_) {
        return;
    }
    refreshing_ = true;
    try {
        session_->refresh();
    } catch (...) {
        // The flag has to be cleared on a failure too, or every later status change would return
        // at the top without a refresh.
        refreshing_ = false;
        throw;
    }
    refreshing_ = false;
}

void SheetProgress::abort() {
    if (session_ != nullptr) {
        session_->abort();
    }
}

// ---- the end of the run ----

void SheetProgress::onGenerationFinished() {
    // In another mode there is no run to finish, so the timer and the button stay as they are.
    if (sheet_.getMode() != ParametersPropertySheet::MODE_GENERATION) {
        return;
    }
    stopRefreshTimer();
    GenerationPropertyPage* shown = page();
    // The sheet may have no generation page; the timer, the flag and the button are dealt with all
    // the same.
    if (shown != nullptr) {
        shown->setCompleted();
    }
    finished_ = true;
    if (shown != nullptr) {
        shown->setTask(getMessageText(PROGRESS_GENERATION_COMPLETED));
        shown->setProgress(1.0);
    }
    sheet_.setItemText(ui::IDCANCEL, getMessageText(PROGRESS_BUTTON_CLOSE));
    // The button is enabled whatever its state was, since from now on it closes the sheet instead
    // of aborting the run.
    if (const ui::WindowHandle cancel = ui::getDlgItem(sheet_.m_hWnd, ui::IDCANCEL)) {
        ui::enableWindow(cancel, true);
    }
}

void SheetProgress::onGenerationCompleted() {
    // invoke maps GENERATION_COMPLETED back to this method, so the second entry runs on the
    // sheet's thread and goes past this test.
    if (!sheet_.isSheetThread()) {
        // The wait pumps the sheet's window: it runs on the sheet's thread.
        sendCall(GENERATION_COMPLETED, {});
        return;
    }
    GenerationPropertyPage* shown = page();
    // Without a page or an open window there is nothing to keep up, and the waiting caller may go
    // on at once.
    if (shown == nullptr || sheet_.isClosed() || !sheet_.hasWindow()) {
        return;
    }
    sheet_.ShowWindow(ui::SW_SHOWNORMAL);
    if (shown->isCloseOnCompletion()) {
        countDown();
        // Without a window, or with the event signalled, the sheet is already closed. With the
        // option still ticked the time ran out. Only an option cleared during the countdown leads
        // on to the wait for the user.
        if (!sheet_.hasWindow() || completionEvent_.isSignaled() || shown->isCloseOnCompletion()) {
            return;
        }
    }
    if (!sheet_.hasWindow()) {
        return;
    }
    // A countdown that was called off leaves "Closing dialog" and a part-filled bar behind, so
    // both are put right before the wait.
    shown->setTask(getMessageText(PROGRESS_GENERATION_COMPLETED));
    shown->setProgress(1.0);
    waitForClose();
}

platform::ui::WindowHandle SheetProgress::getTargetWindow() const { return sheet_.m_hWnd; }

// Fills the bar from 0 to 1 over COUNTDOWN_MILLISECONDS and returns early when the window goes,
// the event is signalled or the user clears the option. It uses the page without a test, so the
// caller must have checked that there is one.
void SheetProgress::countDown() {
    GenerationPropertyPage* shown = page();
    shown->setTask(getMessageText(PROGRESS_CLOSING_DIALOG));
    sheet_.SetActivePage(shown);
    const uint64_t start = ui::getTickCount64();
    const platform::NativeHandle event[] = {completionEvent_.getHandle().get()};
    for (;;) {
        // Returns on the event, on input or after one step. Pumping afterwards keeps the sheet
        // usable, which is how a click on the button or the option gets through during the
        // countdown.
        ui::waitForEventsOrInput(event, COUNTDOWN_STEP_MILLISECONDS);
        ui::pumpPending();
        // Pumping may have closed the sheet, so this is tested before the page is touched again.
        if (!sheet_.hasWindow() || completionEvent_.isSignaled()) {
            return;
        }
        // Measured from the clock rather than by counting steps, so a slow pump does not lengthen
        // the countdown. After 1250 ms the fraction is 1250 / 5000 = 0.25.
        const double fraction =
            static_cast<double>(ui::getTickCount64() - start) / static_cast<double>(COUNTDOWN_MILLISECONDS);
        if (fraction >= 1.0) {
            shown->setProgress(1.0);
            return;
        }
        shown->setProgress(fraction);
        if (!shown->isCloseOnCompletion()) {
            return;
        }
    }
}

void SheetProgress::waitForClose() {
    // Until the user closes the sheet. Without a person the thread's
    // interaction script answers for the user; unanswered, the sheet is closed.
    ui::runModalStep(sheet_.m_hWnd, "wait", ParametersPropertySheet::INTERACTION_NAME, false, std::nullopt);
    if (sheet_.hasWindow() && !completionEvent_.isSignaled()) {
        sheet_.onCancel();
    }
}

// ---- what the run shows ----

void SheetProgress::forward(int32_t command, std::vector<Variant> arguments) {
    // On the sheet's thread the page has changed when this returns. From elsewhere the call is
    // only queued and postCall's answer is ignored, so an update without a window is dropped.
    if (sheet_.isSheetThread()) {
        invoke(command, arguments);
    } else {
        postCall(command, arguments);
    }
}

void SheetProgress::addDebugMessage(const std::u16string& text) { forward(DEBUG_MESSAGE, {text}); }
void SheetProgress::addInformationMessage(const std::u16string& text) {
    forward(INFORMATION_MESSAGE, {text});
}
void SheetProgress::addErrorMessage(const std::u16string& text) { forward(ERROR_MESSAGE, {text}); }
void SheetProgress::addWarningMessage(const std::u16string& text) { forward(WARNING_MESSAGE, {text}); }
void SheetProgress::addHintMessage(const std::u16string& text) { forward(HINT_MESSAGE, {text}); }
void SheetProgress::setTask(const std::u16string& text) { forward(TASK, {text}); }
void SheetProgress::setTaskProgress(const std::u16string& text, double fraction) {
    forward(TASK_PROGRESS, {text, fraction});
}
void SheetProgress::setElapsedTime(const std::u16string& text) { forward(ELAPSED_TIME_TEXT, {text}); }
void SheetProgress::setProcessingTime(const std::u16string& text) { forward(PROCESSING_TIME_TEXT, {text}); }
void SheetProgress::setProcessorStatus(uint32_t processors, uint32_t active, int32_t priority, double usage) {
    // The priority travels as unsigned because unsignedOf reads no signed type: -1 goes out as
    // 4294967295, and the cast in invoke makes it -1 again.
    forward(PROCESSOR_STATUS, {processors, active, static_cast<uint32_t>(priority), usage});
}
void SheetProgress::setMemoryStatus(const MemoryStatusRecord& status) {
    // The values themselves: the caller's record may be gone before the call runs.
    forward(MEMORY_STATUS, {static_cast<unsigned long long>(status.totalPhysical),
                            static_cast<unsigned long long>(status.availablePhysical),
                            static_cast<unsigned long long>(status.totalVirtual),
                            static_cast<unsigned long long>(status.availableVirtual)});
}
// Does nothing on other threads; for them the page is set running by the processor and memory
// figures, see invoke.
void SheetProgress::setRunning() {
    if (sheet_.isSheetThread()) {
        if (GenerationPropertyPage* shown = page()) {
            shown->setRunning();
        }
    }
}
void SheetProgress::setCompleted() { forward(COMPLETED, {}); }
void SheetProgress::postCommand(uint32_t command) {
    if (sheet_.m_hWnd != nullptr) {
        sheet_.PostMessage(ui::WM_COMMAND, command);
    }
}
void SheetProgress::enableFragmentsControl() { forward(FRAGMENTS, {}); }
void SheetProgress::setTimes(const std::u16string& elapsed, const std::u16string& processing) {
    setElapsedTime(elapsed);
    setProcessingTime(processing);
}

Variant SheetProgress::invoke(int32_t command, const std::vector<Variant>& arguments) {
    // Comes before the look at the page and the arguments, since this command has none and
    // onGenerationCompleted makes its own checks.
    if (command == GENERATION_COMPLETED) {
        onGenerationCompleted();
        return {};
    }
    GenerationPropertyPage* shown = page();
    // COMPLETED and FRAGMENTS are the page commands that carry nothing. The others stop here on an
    // empty list, so the cases below may read arguments[0]; those that need more test the size
    // themselves.
    if (shown == nullptr || (arguments.empty() && command != COMPLETED && command != FRAGMENTS)) {
        return {};
    }
    switch (command) {
        case PROGRESS:
            shown->setProgress(arguments[0].toDouble());
            break;
        case TASK:
            shown->setTask(arguments[0].toWideText());
            break;
        case ELAPSED_TIME:
            // Builds the text from a raw duration, whereas ELAPSED_TIME_TEXT brings it ready made.
            shown->setElapsedTimeText(formatMessage(PROGRESS_ELAPSED_TIME, durationText(arguments[0])));
            break;
        case PROCESSING_TIME:
            shown->setProcessingTimeText(formatMessage(PROGRESS_PROCESSING_TIME, durationText(arguments[0])));
            break;
        case PROCESSOR_STATUS:
            if (arguments.size() == 4) {
                shown->setProcessorStatus(static_cast<int32_t>(unsignedOf(arguments[0])),
                                          static_cast<int32_t>(unsignedOf(arguments[1])),
                                          static_cast<int32_t>(unsignedOf(arguments[2])),
                                          arguments[3].toDouble());
                // Incoming figures also put the page into its running state, which setRunning
                // leaves undone on other threads.
                shown->setRunning();
            }
            break;
        case MEMORY_STATUS:
            if (arguments.size() == 4) {
                MemoryStatusRecord status;
                // The unsigned 64-bit figures come back through double, so they are exact up to
                // 2^53.
                status.totalPhysical = static_cast<uint64_t>(arguments[0].toDouble());
                status.availablePhysical = static_cast<uint64_t>(arguments[1].toDouble());
                status.totalVirtual = static_cast<uint64_t>(arguments[2].toDouble());
                status.availableVirtual = static_cast<uint64_t>(arguments[3].toDouble());
                shown->setMemoryStatus(status);
                shown->setRunning();
            }
            break;
        case DEBUG_MESSAGE:
            shown->addDebugMessage(arguments[0].toWideText());
            break;
        case INFORMATION_MESSAGE:
            shown->addInformationMessage(arguments[0].toWideText());
            break;
        case ERROR_MESSAGE:
            shown->addErrorMessage(arguments[0].toWideText());
            break;
        case WARNING_MESSAGE:
            shown->addWarningMessage(arguments[0].toWideText());
            break;
        case HINT_MESSAGE:
            shown->addHintMessage(arguments[0].toWideText());
            break;
        case TASK_PROGRESS:
            if (arguments.size() >= 2) {
                shown->setTaskProgress(arguments[0].toWideText(), arguments[1].toDouble());
            }
            break;
        case ELAPSED_TIME_TEXT:
            shown->setElapsedTimeText(arguments[0].toWideText());
            break;
        case PROCESSING_TIME_TEXT:
            shown->setProcessingTimeText(arguments[0].toWideText());
            break;
        case COMPLETED:
            shown->setCompleted();
            break;
        case FRAGMENTS:
            shown->enableViewPasses(true);
            break;
        default:
            break;
    }
    return {};
}

bool SheetProgress::postCall(int32_t command, const std::vector<Variant>& arguments) {
    if (sheet_.m_hWnd == nullptr) {
        return false;
    }
    // PostMessage returns before the call is handled, so the record has to outlive this method: it
    // lives on the heap and its address travels in the message.
    auto call = std::make_unique<UIThreadCall>(command, arguments);
    if (!sheet_.PostMessage(kAsynchronousCallMessage, reinterpret_cast<ui::WParam>(call.get()), 0)) {
        return false;  // the record goes with `call`
    }
    // From here on the record belongs to the handler of the message; left in `call`, it would be
    // freed before it was read.
    call.release();
    return true;
}

Variant SheetProgress::sendCall(int32_t command, const std::vector<Variant>& arguments) {
    // The record can stay on the stack, because SendMessage returns only after the message has
    // been handled. Without a window the result is the one the record was created with.
    UIThreadCall call(command, arguments);
    if (sheet_.m_hWnd != nullptr) {
        sheet_.SendMessage(kSynchronousCallMessage, reinterpret_cast<ui::WParam>(&call), 0);
    }
    return call.result;
}

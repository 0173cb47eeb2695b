/*
 * Presents a regeneration's log, task, times and load on a page of the parameters sheet. The sheet
 * gets the page from a factory registered during static initialisation. The progress and processor
 * setters store their figures even without a window and move the bars only when there is one;
 * getToolTipText later turns the state and the figures into text. The state starts at STARTING,
 * and setRunning and setCompleted move it on; it decides whether the processor and memory tooltips
 * give figures. OnInitDialog resets the stored progress and processor figures, so values meant to
 * last must come after it.
 */
#include "qor/ui/manager/GenerationPropertyPage.h"

#include <algorithm>

#include "base/CodePage.h"
#include "base/FormatPrintf.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/ProcessorInformation.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/ApplicationServices.h"
#include "qor/Options.h"
#include "qor/ui/DialogToolTips.h"
#include "qor/ui/manager/MessageLog.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "qor/ui/sheet/SheetProgress.h"

namespace ui = platform::ui;

namespace {

const Message GENERATION_CLOSE_TEXT = "Close on completion";
const Message GENERATION_VIEW_PASSES_TEXT = "View passes";
const Message GENERATION_TIP_TASK_PROGRESS = "The progress for the current task.";
const Message GENERATION_TIP_TASK = "The description of the current task.";
const Message GENERATION_TIP_LOG = "The messages concerning the toolpath generation.";
const Message GENERATION_TIP_CLOSE =
    "Specifies whether or not the dialog should be closed automatically on completion.";
const Message GENERATION_TIP_ELAPSED = "The total elapsed real time since the regeneration was initiated.";
const Message GENERATION_TIP_PROCESSING =
    "The approximate processing time for the regeneration (1 unit of real time corresponds to full "
    "utilization of 1 processor).";
const Message GENERATION_TIP_VIEW_PASSES = "Allows you to view the passes as they are generated.";
const Message GENERATION_TIP_STARTING = "The kernel is starting.";
const Message GENERATION_TIP_STOPPED = "The kernel has stopped.";
// getToolTipText passes the values in the order of these numbers: total, active, priority, usage.
// A change of the numbering here needs the same change in that call.
const Message GENERATION_TIP_PROCESSORS = "Total CPUs: %1\nActive CPUs: %2\nPriority: %3\nUsage: %4";
const Message GENERATION_TIP_MEMORY = "Memory usage: %1\nPeak memory usage: %2\nSystem usage: %3";
const Message GENERATION_TIP_SYSTEM_MEMORY = "System usage: %1";
const Message GENERATION_PRIORITY_LOW = "low";
const Message GENERATION_PRIORITY_BELOW_NORMAL = "below normal";
const Message GENERATION_PRIORITY_NORMAL = "normal";
const Message GENERATION_PRIORITY_ABOVE_NORMAL = "above normal";
const Message GENERATION_PRIORITY_HIGH = "high";
const Message GENERATION_PRIORITY_REALTIME = "realtime";
const Message GENERATION_PRIORITY_UNKNOWN = "unknown";

// A fraction as a bar position: 0 below 0, at most 100, truncated.
int32_t barPosition(double fraction) {
    const double percent = fraction * 100;
    // The limit is applied before the cast, because converting a double too large for int32_t is
    // undefined. 0.256 gives 25.6 and so 25; 1.7 gives 100; -0.1 gives 0.
    return percent < 0 ? 0 : static_cast<int32_t>(std::min(percent, 100.0));
}

// Unlike barPosition this neither limits nor truncates to whole percents: 0.256 gives "25.6%" and
// 1.2 gives "120.0%". The doubled percent sign in the format prints one.
std::u16string percentText(double fraction) {
    return formatPrintf(std::u16string_view(u"%.1f%%"), fraction * 100);
}

// The share of physical memory in use, as a fraction: 16 GB in total with 4 GB available gives
// 0.75. A record without a total gives 0 instead of a division by zero.
double systemMemoryUsage(const MemoryStatusRecord& status) {
    if (status.totalPhysical == 0) {
        return 0;
    }
    return static_cast<double>(status.totalPhysical - status.availablePhysical) /
           static_cast<double>(status.totalPhysical);
}

// The priority is the index into the list, so the order of the words is part of the meaning: 0 is
// "low", 2 is "normal", 5 is "realtime". Anything outside 0 to 5, such as the initial -1, becomes
// "unknown".
std::u16string priorityText(int32_t priority) {
    const Message* words[] = {&GENERATION_PRIORITY_LOW,    &GENERATION_PRIORITY_BELOW_NORMAL,
                              &GENERATION_PRIORITY_NORMAL, &GENERATION_PRIORITY_ABOVE_NORMAL,
                              &GENERATION_PRIORITY_HIGH,   &GENERATION_PRIORITY_REALTIME};
    if (priority < 0 || priority >= static_cast<int32_t>(std::size(words))) {
        return getMessageText(GENERATION_PRIORITY_UNKNOWN);
    }
    return getMessageText(*words[priority]);
}

bool showFragments() { return Options::options().get(&Options::Values::showFragments); }

}  // namespace

IMPLEMENT_DYNCREATE(GenerationPropertyPage, ParametersPropertyPage)

BEGIN_MESSAGE_MAP(GenerationPropertyPage, ParametersPropertyPage)
ON_BN_CLICKED(GenerationPropertyPage::CLOSE_ON_COMPLETION, &GenerationPropertyPage::onCloseOnCompletion)
ON_BN_CLICKED(GenerationPropertyPage::VIEW_PASSES, &GenerationPropertyPage::onViewPasses)
END_MESSAGE_MAP()

GenerationPropertyPage::GenerationPropertyPage()
    : ParametersPropertyPage(std::u16string_view(TEMPLATE_NAME)) {}

// Attaches the widgets to their controls. The log and the task text have no widget and are reached
// by control number instead.
void GenerationPropertyPage::DoDataExchange(ui::CDataExchange* exchange) {
    ParametersPropertyPage::DoDataExchange(exchange);
    ui::DDX_Control(exchange, CLOSE_ON_COMPLETION, closeOnCompletion_);
    ui::DDX_Control(exchange, ELAPSED_TIME, elapsedTime);
    ui::DDX_Control(exchange, PROCESSING_TIME, processingTime);
    ui::DDX_Control(exchange, TASK_PROGRESS, taskBar_);
    ui::DDX_Control(exchange, PROCESSOR_USAGE, processorBar_);
    ui::DDX_Control(exchange, MEMORY_USAGE, memoryBar_);
    ui::DDX_Control(exchange, VIEW_PASSES, viewPasses_);
}

bool GenerationPropertyPage::OnInitDialog() {
    if (!ParametersPropertyPage::OnInitDialog()) {
        return false;
    }
    // The button starts disabled and stays so until enableViewPasses allows it; with the fragments
    // option off it is hidden as well.
    enableItem(VIEW_PASSES, false);
    if (!showFragments()) {
        hideItem(VIEW_PASSES);
    }
    if (const ui::WindowHandle log = getItemHandle(LOG)) {
        ui::sendMessage(log, ui::EM_SETREADONLY, 1, 0);
        // EM_SETEVENTMASK replaces the whole mask, so the current one is read first and the mouse
        // events are added to it. Setting the new bit alone would switch off the notifications
        // already enabled.
        const ui::LResult mask = ui::sendMessage(log, ui::EM_GETEVENTMASK, 0, 0);
        ui::sendMessage(log, ui::EM_SETEVENTMASK, 0, mask | ui::ENM_MOUSEEVENTS);
    }
    closeOnCompletion_.SetCheck(0);
    for (mfcutil::widgets::ProgressWidget* bar : {&taskBar_, &processorBar_, &memoryBar_}) {
        bar->SetPos(0);
    }
    // With -1 the priority reads "unknown" until setProcessorStatus brings a real one. The state
    // is not reset here, so a setRunning made before the window exists still holds.
    priority_ = -1;
    processorUsage_ = 0;
    taskProgress_ = 0;
    setItemText(CLOSE_ON_COMPLETION, GENERATION_CLOSE_TEXT.getId());
    setItemText(VIEW_PASSES, GENERATION_VIEW_PASSES_TEXT.getId());
    if (Options::options().get(&Options::Values::showDuplicateKeyAccelerators)) {
        reportDuplicateKeyAccelerators(m_hWnd);
    }
    return true;
}

// The five add methods differ only in the message kind. Each looks up the log control anew, so no
// handle is kept that could outlive the window.
void GenerationPropertyPage::addDebugMessage(const std::u16string& text) {
    appendMessageLine(getItemHandle(LOG), MessageKind::DEBUG, text);
}
void GenerationPropertyPage::addErrorMessage(const std::u16string& text) {
    appendMessageLine(getItemHandle(LOG), MessageKind::ERROR, text);
}
void GenerationPropertyPage::addHintMessage(const std::u16string& text) {
    appendMessageLine(getItemHandle(LOG), MessageKind::HINT, text);
}
void GenerationPropertyPage::addInformationMessage(const std::u16string& text) {
    appendMessageLine(getItemHandle(LOG), MessageKind::INFORMATION, text);
}
void GenerationPropertyPage::addWarningMessage(const std::u16string& text) {
    appendMessageLine(getItemHandle(LOG), MessageKind::WARNING, text);
}

// The task bar is filled whatever the last progress was, and the load bars drop to zero. The
// stored fraction is left alone, so getTaskProgress still returns the last value reported.
void GenerationPropertyPage::setCompleted() {
    state_ = STOPPED;
    if (m_hWnd != nullptr) {
        taskBar_.SetPos(100);
        processorBar_.SetPos(0);
        memoryBar_.SetPos(0);
    }
}

void GenerationPropertyPage::setProcessorStatus(int32_t total, int32_t active, int32_t priority,
                                                double usage) {
    // Stored before the window check, because the tooltip reads the usage and the priority later,
    // whether or not the bar could be moved now.
    totalProcessors_ = total;
    activeProcessors_ = active;
    priority_ = priority;
    processorUsage_ = usage;
    if (m_hWnd != nullptr) {
        processorBar_.SetPos(barPosition(usage));
    }
}

void GenerationPropertyPage::setMemoryStatus(const MemoryStatusRecord& status) {
    memoryStatus_ = status;
    if (m_hWnd != nullptr) {
        memoryBar_.SetPos(barPosition(systemMemoryUsage(getMemoryStatus())));
    }
}

// Moves the bar only. The percentage in the task text changes through setTaskProgress.
void GenerationPropertyPage::setProgress(double fraction) {
    taskProgress_ = fraction;
    if (m_hWnd != nullptr) {
        taskBar_.SetPos(barPosition(fraction));
    }
}

void GenerationPropertyPage::setTask(const std::u16string& text) {
    // The comparison is with the bare text that setTaskProgress stored. After
    // setTaskProgress("Linking", 0.256), setTask("Linking") leaves "Linking (25.6%)" and the bar
    // at 25, while setTask("Sorting") shows "Sorting" and sets the bar to 0.
    if (text == task_) {
        return;
    }
    setItemTextIfChanged(TASK, text);
    taskProgress_ = 0;
    if (m_hWnd != nullptr) {
        taskBar_.SetPos(0);
    }
}

void GenerationPropertyPage::setTaskProgress(const std::u16string& text, double fraction) {
    taskProgress_ = fraction;
    // Stored without the percentage, so that setTask can recognise the same task whatever its
    // progress.
    task_ = text;
    setItemTextIfChanged(TASK, text + u" (" + percentText(fraction) + u")");
    if (m_hWnd != nullptr) {
        taskBar_.SetPos(barPosition(fraction));
    }
}

void GenerationPropertyPage::enableViewPasses(bool enable) {
    // The option is read at each call and the button shown or hidden to match, since the option
    // may have changed since OnInitDialog. Enabling needs both the caller's wish and the option.
    const bool shown = showFragments();
    enableItem(VIEW_PASSES, enable && shown);
    if (shown) {
        showItem(VIEW_PASSES);
    } else {
        hideItem(VIEW_PASSES);
    }
}

// False as long as the check box has no window.
bool GenerationPropertyPage::isCloseOnCompletion() const {
    return closeOnCompletion_.m_hWnd != nullptr && closeOnCompletion_.GetCheck() != 0;
}

// Without a window the value is dropped, and OnInitDialog clears the box, so call this after the
// page is initialised. SetCheck sends no click notification, so onCloseOnCompletion does not run
// and SheetProgress is not told.
void GenerationPropertyPage::setCloseOnCompletion(bool close) {
    if (closeOnCompletion_.m_hWnd != nullptr) {
        closeOnCompletion_.SetCheck(close ? 1 : 0);
    }
}

void GenerationPropertyPage::onCloseOnCompletion() {
    SheetProgress::setCloseOnCompletion(isCloseOnCompletion());
}

void GenerationPropertyPage::onViewPasses() {
    // getSheet returns a reference, so whether there is a sheet has to be asked first.
    if (hasSheet()) {
        getSheet().selectFromGraphics(VIEW_PASSES_COMMAND, -1);
    }
}

std::optional<std::u16string> GenerationPropertyPage::getToolTipText(int32_t controlId) {
    const auto table = [](const Message& text) {
        notifyMessageRequested(text.getId());
        return getMessageText(text);
    };
    switch (controlId) {
        case TASK_PROGRESS:
            return table(GENERATION_TIP_TASK_PROGRESS);
        case TASK:
            return table(GENERATION_TIP_TASK);
        case LOG:
            return table(GENERATION_TIP_LOG);
        case CLOSE_ON_COMPLETION:
            return table(GENERATION_TIP_CLOSE);
        case ELAPSED_TIME:
            return table(GENERATION_TIP_ELAPSED);
        case PROCESSING_TIME:
            return table(GENERATION_TIP_PROCESSING);
        case VIEW_PASSES:
            return table(GENERATION_TIP_VIEW_PASSES);
        case PROCESSOR_USAGE:
        // The two load bars leave the switch because their text depends on the state and on
        // current figures; the others have fixed texts.
        case MEMORY_USAGE:
            break;
        default:
            return std::nullopt;
    }
    // Before and after the run there are no figures to explain, so both bars only say that the
    // kernel is starting or has stopped.
    if (state_ != RUNNING) {
        return table(state_ == STARTING ? GENERATION_TIP_STARTING : GENERATION_TIP_STOPPED);
    }
    if (controlId == PROCESSOR_USAGE) {
        return formatMessage(GENERATION_TIP_PROCESSORS, getNumberOfProcessors(),
                             getNumberOfActiveProcessors(), priorityText(priority_),
                             percentText(processorUsage_));
    }
    const std::u16string system = percentText(systemMemoryUsage(getMemoryStatus()));
    // Zero means that the regeneration has supplied no figure of its own; then only the system's
    // share is shown, with no "0 bytes" line.
    if (memoryUsage > 0) {
        return formatMessage(GENERATION_TIP_MEMORY, toByteCountText(static_cast<int64_t>(memoryUsage)),
                             toByteCountText(static_cast<int64_t>(peakMemoryUsage)), system);
    }
    return formatMessage(GENERATION_TIP_SYSTEM_MEMORY, system);
}

namespace {

// The sheet makes its generation page through this.
const bool generationPageRegistered = [] {
    // Registered during static initialisation, before a sheet can ask for the page. The factory
    // ignores the sheet it is given, and each call makes a new page.
    registerPageFactory(PageClass::GENERATION,
                        [](ParametersPropertySheet&) { return std::make_shared<GenerationPropertyPage>(); });
    return true;
}();

}  // namespace

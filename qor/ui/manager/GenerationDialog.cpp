/*
 * Shows the progress of a regeneration in a small window and collects the user's wish to stop it.
 * During static initialisation it hands RegenerationSheets a maker, through which the regeneration
 * gets the dialog as a ::GenerationDialog. show makes the window, or reuses a hidden one, and the
 * setters then fill its controls. An abort travels the other way, as a flag that isAbortRequested
 * reports. show has to come first: times and progress given while there is no window are dropped.
 */
#include "qor/ui/manager/GenerationDialog.h"

#include <algorithm>
#include <memory>

#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/regeneration/background/RegenerationSheets.h"
#include "qor/ui/DialogToolTips.h"

namespace ui = platform::ui;

namespace {

const Message GENERATION_ABORT = "Abort";
const Message GENERATION_ABORT_TIP = "Click to abort.";

// The regeneration's own small dialog is this one.
std::unique_ptr<::GenerationDialog> makeGenerationDialog() {
    return std::make_unique<panels::GenerationDialog>();
}

// The comma expression makes the call and yields true; the constant exists only so that the call
// runs during static initialisation. The setter therefore must not rely on statics of other source
// files, whose order of construction is not fixed.
[[maybe_unused]] const bool generationDialogInstalled =
    (RegenerationSheets::setGenerationDialogMaker(&makeGenerationDialog), true);

}  // namespace

namespace panels {

// The range covers every control identifier, so one handler answers all requests for tooltip text
// and works out the control from the notification's header.
BEGIN_MESSAGE_MAP(GenerationDialog, mfcutil::widgets::ApplicationDialog)
ON_NOTIFY_EX_RANGE(ui::TTN_NEEDTEXT, 0, 0xFFFFFFFFu, &GenerationDialog::onToolTipText)
END_MESSAGE_MAP()

GenerationDialog::GenerationDialog(ui::CWnd* parent)
    : mfcutil::widgets::ApplicationDialog(std::u16string_view(TEMPLATE_NAME), parent) {
    registrySubPath = u"ui\\generation dialog";
    savePlacementOnDestroy = true;
}

bool GenerationDialog::create(ui::CWnd* parent) { return Create(TEMPLATE_NAME, parent); }

void GenerationDialog::DoDataExchange(ui::CDataExchange* exchange) {
    mfcutil::widgets::ApplicationDialog::DoDataExchange(exchange);
    ui::DDX_Control(exchange, ELAPSED_TIME, elapsedTime_);
    ui::DDX_Control(exchange, PROCESSING_TIME, processingTime_);
    ui::DDX_Control(exchange, PROGRESS, progress_);
}

bool GenerationDialog::OnInitDialog() {
    mfcutil::widgets::ApplicationDialog::OnInitDialog();
    enableDialogToolTips(*this);
    // The product's icon, where the resources carry one.
    setIcon(u"LMRX.ICON.LMRX-LOGO");
    progress_.setFraction(0);
    applyTexts();
    return true;
}

void GenerationDialog::applyTexts() {
    // show sets the title before the window exists; OnInitDialog calls this again once there is a
    // window to take it.
    if (m_hWnd == nullptr) {
        return;
    }
    setTitle(title);
    setItemText(ABORT, getMessageText(GENERATION_ABORT));
}

void GenerationDialog::setTask(const std::u16string& text) { setItemText(TASK, text); }

void GenerationDialog::setProgress(double fraction) {
    if (m_hWnd != nullptr) {
        progress_.setFraction(std::clamp(fraction, 0.0, 1.0));
    }
}

// The base class's handler is not called, so the window stays open after the click until hide is
// called.
void GenerationDialog::OnCancel() {
    // The regeneration stops at its next look at the flag and closes the window then.
    abortRequested = true;
    disableItem(ABORT);
    savePlacement();
}

std::optional<std::u16string> GenerationDialog::getToolTipText(int32_t controlId) const {
    if (!toolTipsWanted()) {
        return std::nullopt;
    }
    if (controlId == ABORT) {
        notifyMessageRequested(GENERATION_ABORT_TIP.getId());
        return getMessageText(GENERATION_ABORT_TIP);
    }
    if (controlId == TASK) {
        return std::u16string();
    }
    return std::nullopt;
}

bool GenerationDialog::onToolTipText(uint32_t, ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    return answerToolTip(header, getToolTipText(ui::toolTipControlId(header)));
}

void GenerationDialog::show(const std::u16string& text, const std::u16string& status) {
    title = text;
    const ui::WindowHandle host = MasterCam::getMainWindowHandle();
    if (m_hWnd == nullptr && !create(ui::CWnd::FromHandle(host))) {
        return;
    }
    // Needed for a reused window, where OnInitDialog does not run again and the old title would
    // stay.
    applyTexts();
    setTask(status);
    // Centred over the host's main window (over the screen when there is none).
    ui::Rect parent{0, 0, ui::getSystemMetrics(ui::SM_CXSCREEN), ui::getSystemMetrics(ui::SM_CYSCREEN)};
    if (host != nullptr) {
        ui::getWindowRect(host, parent);
    }
    ui::Rect rect;
    ui::getWindowRect(m_hWnd, rect);
    // Half the host's width less half the dialog's: a host at left 100, 1000 wide, and a dialog
    // 300 wide give 100 + 500 - 150 = 450. The two zeros are ignored because of SWP_NOSIZE.
    ui::setWindowPos(m_hWnd, nullptr, parent.left + parent.width() / 2 - rect.width() / 2,
                     parent.top + parent.height() / 2 - rect.height() / 2, 0, 0,
                     ui::SWP_NOSIZE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    ShowWindow(ui::SW_SHOWNOACTIVATE);
}

// The window is only hidden, not destroyed, so the next show finds m_hWnd set and skips create.
void GenerationDialog::hide() {
    if (m_hWnd != nullptr) {
        ShowWindow(ui::SW_HIDE);
    }
}

void GenerationDialog::setElapsedTime(const std::u16string& text) {
    if (m_hWnd != nullptr) {
        elapsedTime_.setText(text);
    }
}

void GenerationDialog::setProcessingTime(const std::u16string& text) {
    if (m_hWnd != nullptr) {
        processingTime_.setText(text);
    }
}

}  // namespace panels

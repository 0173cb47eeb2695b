/*
 * Shows the progress of an export that runs on another thread and lets the user abort or close it.
 * The setters store what the worker reports under mutex_, copy the window handle, and send to the
 * window after releasing the lock. OnInitDialog publishes the handles and shows what was stored
 * before the window existed; OnDestroy clears them, after which the setters only store. The done_
 * flag decides the button's text, its tip and the result the dialog ends with.
 */
#include "qor/ui/sheet/GenerateStereolithography.h"

#include <algorithm>
#include <cmath>

#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "qor/ui/DialogToolTips.h"

namespace ui = platform::ui;

namespace {

const Message EXPORT_TITLE = "Exporting stereolithography";
const Message EXPORT_ABORT = "Abort";
const Message EXPORT_CLOSE = "&Close";
const Message EXPORT_TIP_SUBTASK = "The current subtask.";
const Message EXPORT_TIP_PROGRESS = "The current progress.";
const Message EXPORT_TIP_ABORT = "Abort stereolithography generation.";
const Message EXPORT_TIP_CLOSE = "Click to close dialog.";

}  // namespace

// The tool tip range spans all 32-bit ids, so requests for any control arrive here and
// getToolTipText picks the ones it answers.
BEGIN_MESSAGE_MAP(GenerateStereolithography, mfcutil::widgets::ApplicationDialog)
ON_WM_DESTROY()
ON_BN_CLICKED(GenerateStereolithography::BUTTON, &GenerateStereolithography::onButton)
ON_NOTIFY_EX_RANGE(ui::TTN_NEEDTEXT, 0, 0xFFFFFFFFu, &GenerateStereolithography::onToolTipText)
END_MESSAGE_MAP()

GenerateStereolithography::GenerateStereolithography(ui::CWnd* parent)
    : mfcutil::widgets::ApplicationDialog(std::u16string_view(TEMPLATE_NAME), parent) {}

// The negated test also catches NaN, which fails every comparison and must not reach the integer
// cast. Truncation keeps 0.999 at 99, so the bar is full only from 1.0 on; 1.5 is held to 100.
int32_t GenerateStereolithography::toPosition(double fraction) {
    const double percent = fraction * 100.0;
    if (!(percent > 0)) {
        return 0;
    }
    return static_cast<int32_t>(std::min(percent, 100.0));
}

bool GenerateStereolithography::OnInitDialog() {
    const bool result = mfcutil::widgets::ApplicationDialog::OnInitDialog();
    enableDialogToolTips(*this);
    // The product's icon, where the resources carry one.
    setIcon(u"LMRX.ICON.LMRX-LOGO");
    std::u16string subtask;
    int32_t position = 0;
    {
        // Handles are published and stored values copied under one lock, so no report falls
        // between: an earlier one is in the copies, and a later one finds the handles and sends
        // for itself.
        std::lock_guard lock(mutex_);
        subtaskWindow_ = getItemHandle(SUBTASK);
        progressWindow_ = getItemHandle(PROGRESS);
        buttonWindow_ = getItemHandle(BUTTON);
        subtask = subtask_;
        position = position_;
    }
    ui::sendMessage(progressWindow_, ui::PBM_SETRANGE32, 0, 100);
    ui::setWindowText(subtaskWindow_, subtask);
    ui::sendMessage(progressWindow_, ui::PBM_SETPOS, static_cast<ui::WParam>(position), 0);
    // Reads done_, so an export that finished before the window opened starts out with the close
    // button.
    applyTexts();
    return result;
}

void GenerateStereolithography::applyTexts() {
    // Without a window there is nothing to label; OnInitDialog calls this again once there is one.
    if (m_hWnd == nullptr) {
        return;
    }
    setTitle(getMessageText(EXPORT_TITLE));
    // A locale change after the export keeps the button's meaning.
    setItemText(BUTTON, getMessageText(done_.load() ? EXPORT_CLOSE : EXPORT_ABORT));
}

void GenerateStereolithography::OnDestroy() {
    // Waiting for the lock here cannot block on a worker's send, because the setters release it
    // first.
    std::lock_guard lock(mutex_);
    subtaskWindow_ = progressWindow_ = buttonWindow_ = nullptr;
}

void GenerateStereolithography::setSubtask(const std::u16string& text) {
    ui::WindowHandle window = nullptr;
    {
        std::lock_guard lock(mutex_);
        subtask_ = text;
        window = subtaskWindow_;
    }
    // Sent outside the lock: the send waits for the dialog's thread, which may itself be waiting
    // for mutex_ in OnInitDialog or OnDestroy, and holding it would deadlock both. That same wait
    // keeps the caller's string alive while the window reads it.
    if (window != nullptr) {
        ui::sendMessage(window, ui::WM_SETTEXT, 0, reinterpret_cast<ui::LParam>(text.c_str()));
    }
}

void GenerateStereolithography::setProgress(double fraction) {
    const int32_t position = toPosition(fraction);
    ui::WindowHandle window = nullptr;
    {
        std::lock_guard lock(mutex_);
        position_ = position;
        window = progressWindow_;
    }
    if (window != nullptr) {
        ui::sendMessage(window, ui::PBM_SETPOS, static_cast<ui::WParam>(position), 0);
    }
}

void GenerateStereolithography::setDone() {
    // Set before the handle is read. If the window is not there yet, applyTexts finds the flag
    // when it opens; the other order could lose the change of the button.
    done_.store(true);
    ui::WindowHandle window = nullptr;
    {
        std::lock_guard lock(mutex_);
        window = buttonWindow_;
    }
    if (window != nullptr) {
        const std::u16string text = getMessageText(EXPORT_CLOSE);
        ui::sendMessage(window, ui::WM_SETTEXT, 0, reinterpret_cast<ui::LParam>(text.c_str()));
    }
}

// The common way out for the button and the dialog's own cancel. Once the export is done, onAbort
// is not called and the result is IDOK.
void GenerateStereolithography::OnCancel() {
    if (done_.load()) {
        EndDialog(ui::IDOK);
        return;
    }
    // Calling an empty std::function throws, so an unset handler is skipped and the dialog still
    // ends.
    if (onAbort) {
        onAbort();
    }
    EndDialog(ui::IDCANCEL);
}

void GenerateStereolithography::onButton() { OnCancel(); }

std::optional<std::u16string> GenerateStereolithography::getToolTipText(int32_t controlId) const {
    if (!toolTipsWanted()) {
        return std::nullopt;
    }
    // Every case that reaches the end of the switch sets this, and other controls return early, so
    // it is not null when dereferenced.
    const Message* tip = nullptr;
    switch (controlId) {
        case PROGRESS:
            tip = &EXPORT_TIP_PROGRESS;
            break;
        case BUTTON:
            tip = done_.load() ? &EXPORT_TIP_CLOSE : &EXPORT_TIP_ABORT;
            break;
        case SUBTASK:
            tip = &EXPORT_TIP_SUBTASK;
            break;
        default:
            return std::nullopt;
    }
    notifyMessageRequested(tip->getId());
    return getMessageText(*tip);
}

bool GenerateStereolithography::onToolTipText(uint32_t, ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    // The control comes from the notification header, not from the unnamed id parameter. An empty
    // optional is passed on as well, leaving answerToolTip to decide the return value.
    return answerToolTip(header, getToolTipText(ui::toolTipControlId(header)));
}

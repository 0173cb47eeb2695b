/*
 * Runs a modal text window by moving the text between the public fields and the edit control. The
 * base OnInitDialog triggers DoDataExchange, which binds edit_ to its control, so OnInitDialog
 * touches edit_ only after that call. OnOK copies the control's text back before the dialog ends;
 * Cancel skips that step and leaves the field as the caller set it.
 */
#include "qor/ui/manager/MemoDialog.h"

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/ui/DialogToolTips.h"

namespace ui = platform::ui;

namespace {

const Message MEMO_TITLE = "Memo";
const Message MEMO_OK = "Ok";
const Message MEMO_CANCEL = "Cancel";
const Message MEMO_CLOSE = "Close";

}  // namespace

namespace panels {

BEGIN_MESSAGE_MAP(MemoDialog, mfcutil::widgets::ApplicationDialog)
ON_NOTIFY_EX_RANGE(ui::TTN_NEEDTEXT, 0, 0xFFFFFFFFu, &MemoDialog::onToolTipText)
END_MESSAGE_MAP()

MemoDialog::MemoDialog(ui::CWnd* parent)
    : mfcutil::widgets::ApplicationDialog(std::u16string_view(TEMPLATE_NAME), parent) {}

void MemoDialog::DoDataExchange(ui::CDataExchange* exchange) {
    mfcutil::widgets::ApplicationDialog::DoDataExchange(exchange);
    ui::DDX_Control(exchange, TEXT, edit_);
}

bool MemoDialog::OnInitDialog() {
    mfcutil::widgets::ApplicationDialog::OnInitDialog();
    enableDialogToolTips(*this);
    // The product's icon, where the resources carry one.
    setIcon(u"LMRX.ICON.LMRX-LOGO");
    if (readOnly) {
        hideItem(ui::IDOK);
    }
    edit_.SendMessage(ui::EM_SETREADONLY, readOnly ? 1 : 0, 0);
    edit_.setText(text);
    // The caret at the end of the text, scrolled into view; posted, since the
    // focus the dialog gives the edit when it is first shown selects the whole text.
    const auto end = static_cast<ui::WParam>(edit_.getText().size());
    // Equal start and end make an empty selection, which is just a caret: a text of 3 characters
    // gives 3 and 3.
    edit_.PostMessage(ui::EM_SETSEL, end, static_cast<ui::LParam>(end));
    edit_.PostMessage(ui::EM_SCROLLCARET);
    applyTexts();
    return true;
}

void MemoDialog::applyTexts() {
    // The captions need a window to be set on; a call without one does nothing, and OnInitDialog
    // applies them once it exists.
    if (m_hWnd == nullptr) {
        return;
    }
    setTitle(title.empty() ? getMessageText(MEMO_TITLE) : title);
    setItemText(ui::IDOK, getMessageText(MEMO_OK));
    setItemText(ui::IDCANCEL, getMessageText(readOnly ? MEMO_CLOSE : MEMO_CANCEL));
}

void MemoDialog::OnOK() {
    // Read while the control still exists, before EndDialog closes the window.
    text = edit_.getText();
    EndDialog(ui::IDOK);
}

std::optional<std::u16string> MemoDialog::getToolTipText(int32_t) const {
    if (!toolTipsWanted()) {
        return std::nullopt;
    }
    // Present but empty, which differs from the nullopt above that stands for no tip at all.
    return std::u16string();
}

bool MemoDialog::onToolTipText(uint32_t, ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    return answerToolTip(header, getToolTipText(ui::toolTipControlId(header)));
}

}  // namespace panels

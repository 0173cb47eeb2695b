/*
 * Puts the question about an edited, shared tool to the user and turns the button pressed into a
 * Tool::SharedToolChoice. Static initialisation hands askAboutSharedTool to Tool; each call then
 * runs a fresh modal dialog whose handlers end it with the code of their button. While the dialog
 * is open, the message table at the top feeds both its texts and its tool tips.
 */
#include "qor/ui/manager/UpdateToolDialog.h"

#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Windows.h"
#include "qor/mastercam/Tool.h"
#include "qor/ui/DialogToolTips.h"

namespace {

const Message CAPTION = "Update Tool";
const Message USED_BY_MANY = "The tool is used by multiple operations.";
const Message QUESTION_TEXT =
    "Do you want to update all operations which use the tool, create a new tool for this operation, or "
    "cancel "
    "the changes?";
const Message UPDATE_LABEL = "Update";
const Message CREATE_LABEL = "Create";
const Message CANCEL_LABEL = "Cancel";
const Message UPDATE_TIP = "Update all operations using tool.";
const Message CREATE_TIP = "Create new tool for this operation.";

// The question the host binding asks about an edited tool that other
// operations share; the host's window is no window of the UI layer, so the
// question stands over the desktop.
Tool::SharedToolChoice askAboutSharedTool() {
    UpdateToolDialog question;
    // Only the two explicit answers have a case of their own. Cancel, or any other result of
    // DoModal, falls to the default, so neither update nor create is reported without its button.
    switch (question.DoModal()) {
        case UpdateToolDialog::UPDATE:
            return Tool::SharedToolChoice::UPDATE;
        case UpdateToolDialog::CREATE:
            return Tool::SharedToolChoice::CREATE;
        default:
            return Tool::SharedToolChoice::CANCEL;
    }
}

// The comma expression registers the callback and then yields true, which gives the constant a
// value. Nothing reads that value, hence the attribute.
[[maybe_unused]] const bool sharedToolQuestionInstalled =
    (Tool::setSharedToolQuestion(&askAboutSharedTool), true);

}  // namespace

BEGIN_MESSAGE_MAP(UpdateToolDialog, mfcutil::widgets::ApplicationDialog)
ON_BN_CLICKED(UpdateToolDialog::UPDATE, &UpdateToolDialog::onUpdate)
ON_BN_CLICKED(UpdateToolDialog::CREATE, &UpdateToolDialog::onCreate)
ON_NOTIFY_EX_RANGE(platform::ui::TTN_NEEDTEXT, 0, 0xFFFFFFFFu, &UpdateToolDialog::onToolTipText)
END_MESSAGE_MAP()

UpdateToolDialog::UpdateToolDialog(platform::ui::CWnd* parent)
    : mfcutil::widgets::ApplicationDialog(std::u16string_view(TEMPLATE_NAME), parent) {
    // Set in the constructor, so that restoring on opening and saving on cancel use the same key.
    registrySubPath = u"ui\\update tool dialog";
}

bool UpdateToolDialog::OnInitDialog() {
    mfcutil::widgets::ApplicationDialog::OnInitDialog();
    // Where it was when it was last cancelled.
    restorePlacement();
    enableDialogToolTips(*this);
    setIcon(u"LMRX.ICON.LMRX-LOGO");
    applyTexts();
    return true;
}

// The placement is saved while the window still exists, before the base class ends the dialog.
// Update and Create go straight to EndDialog and store no placement.
void UpdateToolDialog::OnCancel() {
    savePlacement();
    mfcutil::widgets::ApplicationDialog::OnCancel();
}

std::optional<std::u16string> UpdateToolDialog::getToolTipText(int32_t controlId) const {
    if (!toolTipsWanted()) {
        return std::nullopt;
    }
    // Only the two buttons that change something have a tip; other ids, Cancel included, give
    // nullopt.
    const Message* tip = controlId == UPDATE ? &UPDATE_TIP : controlId == CREATE ? &CREATE_TIP : nullptr;
    if (tip == nullptr) {
        return std::nullopt;
    }
    notifyMessageRequested(tip->getId());
    return getMessageText(*tip);
}

bool UpdateToolDialog::onToolTipText(uint32_t, platform::ui::NotifyHeader* header,
                                     platform::ui::LResult* result) {
    *result = 0;
    return answerToolTip(header, getToolTipText(platform::ui::toolTipControlId(header)));
}

void UpdateToolDialog::applyTexts() {
    if (m_hWnd == nullptr) {
        return;
    }
    setTitle(getMessageText(CAPTION));
    // The question control shows two messages as one text, parted by an empty line.
    const std::pair<int32_t, std::u16string> texts[] = {
        {QUESTION, getMessageText(USED_BY_MANY) + u"\n\n" + getMessageText(QUESTION_TEXT)},
        {static_cast<int32_t>(UPDATE), getMessageText(UPDATE_LABEL)},
        {static_cast<int32_t>(CREATE), getMessageText(CREATE_LABEL)},
        {static_cast<int32_t>(CANCEL), getMessageText(CANCEL_LABEL)},
    };
    // An id for which the window has no control is passed over.
    for (const auto& [id, text] : texts) {
        if (platform::ui::WindowHandle control = platform::ui::getDlgItem(m_hWnd, id)) {
            platform::ui::setWindowText(control, text);
        }
    }
}

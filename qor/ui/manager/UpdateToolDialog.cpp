#include "qor/ui/manager/UpdateToolDialog.h"

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Windows.h"
#include "qor/mastercam/Tool.h"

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

// The question the host binding asks about an edited tool that other
// operations share; the host's window is no window of the UI layer, so the
// question stands over the desktop.
Tool::SharedToolChoice askAboutSharedTool() {
    UpdateToolDialog question;
    switch (question.DoModal()) {
        case UpdateToolDialog::UPDATE:
            return Tool::SharedToolChoice::UPDATE;
        case UpdateToolDialog::CREATE:
            return Tool::SharedToolChoice::CREATE;
        default:
            return Tool::SharedToolChoice::CANCEL;
    }
}

[[maybe_unused]] const bool sharedToolQuestionInstalled =
    (Tool::setSharedToolQuestion(&askAboutSharedTool), true);

}  // namespace

BEGIN_MESSAGE_MAP(UpdateToolDialog, platform::ui::CDialog)
ON_BN_CLICKED(UpdateToolDialog::UPDATE, &UpdateToolDialog::onUpdate)
ON_BN_CLICKED(UpdateToolDialog::CREATE, &UpdateToolDialog::onCreate)
END_MESSAGE_MAP()

UpdateToolDialog::UpdateToolDialog(platform::ui::CWnd* parent)
    : platform::ui::CDialog(std::u16string_view(TEMPLATE_NAME), parent) {}

bool UpdateToolDialog::OnInitDialog() {
    platform::ui::CDialog::OnInitDialog();
    applyTexts();
    return true;
}

void UpdateToolDialog::applyTexts() {
    if (m_hWnd == nullptr) {
        return;
    }
    platform::ui::setWindowText(m_hWnd, getMessageText(CAPTION));
    const std::pair<int32_t, std::u16string> texts[] = {
        {QUESTION, getMessageText(USED_BY_MANY) + u"\n\n" + getMessageText(QUESTION_TEXT)},
        {static_cast<int32_t>(UPDATE), getMessageText(UPDATE_LABEL)},
        {static_cast<int32_t>(CREATE), getMessageText(CREATE_LABEL)},
        {static_cast<int32_t>(CANCEL), getMessageText(CANCEL_LABEL)},
    };
    for (const auto& [id, text] : texts) {
        if (platform::ui::WindowHandle control = platform::ui::getDlgItem(m_hWnd, id)) {
            platform::ui::setWindowText(control, text);
        }
    }
}

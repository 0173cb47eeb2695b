/*
 * Ties a CWnd object to a dialog window made from a template and leaves the window work to the
 * dialog manager's free functions. Creation looks the template up by name or number and builds the
 * window with this object hooked to it, which brings WM_INITDIALOG to OnInitDialog and the first
 * UpdateData(false). A modal run then lasts until EndDialog records a result, and DoModal destroys
 * the window.
 */
#include "platform/ui/dialogs/Dialog.h"

#include <string>

#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/dialogs/DialogTemplate.h"

namespace platform::ui {

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(uint32_t templateId, CWnd* parent) : m_pParentWnd(parent), templateId_(templateId) {}

CDialog::CDialog(std::u16string_view templateName, CWnd* parent)
    : m_pParentWnd(parent), templateName_(templateName) {}

bool CDialog::createFromTemplate() {
    DialogTemplate dialog;
    const bool found = templateName_.empty() ? findDialogTemplate(templateId_, dialog)
                                             : findDialogTemplate(ResourceName(templateName_), dialog);
    if (!found || m_hWnd != nullptr) {
        return false;
    }
    WindowHandle owner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    if (owner == nullptr && (dialog.style & WS_CHILD) == 0) {
        owner = getActiveWindow();
    }
    WindowHandle window = nullptr;
    {
        // WM_INITDIALOG is sent before createDialogIndirect returns, so its handlers need m_hWnd
        // during creation and cannot wait for the return value.
        WindowCreationHook hook(this);
        window = createDialogIndirect(dialog, owner);
    }
    // m_hWnd was null above, so a handle here was attached by the creation that just failed.
    // Dropping it lets a later attempt pass the null check.
    if (window == nullptr && m_hWnd != nullptr) {
        Detach();
    }
    return window != nullptr;
}

intptr_t CDialog::DoModal() {
    modalResult_ = -1;
    if (!createFromTemplate()) {
        return -1;
    }
    const std::u16string name = !templateName_.empty() ? templateName_ : [this] {
        const std::string number = std::to_string(templateId_);
        return std::u16string(number.begin(), number.end());
    }();
    // The last argument is false because PreTranslateMessage already handles the dialog keys; a
    // message filter would be a second handler for them.
    const intptr_t result = runModalDialog(m_hWnd, name, false);
    modalResult_ = result;
    DestroyWindow();
    return result;
}

bool CDialog::Create(uint32_t templateId, CWnd* parent) {
    templateId_ = templateId;
    // createFromTemplate prefers a non-empty name, so one left from an earlier call would win over
    // the new id.
    templateName_.clear();
    m_pParentWnd = parent;
    return createFromTemplate();
}

bool CDialog::Create(std::u16string_view templateName, CWnd* parent) {
    templateName_ = std::u16string(templateName);
    templateId_ = 0;
    m_pParentWnd = parent;
    return createFromTemplate();
}

void CDialog::EndDialog(intptr_t result) {
    modalResult_ = result;
    endDialog(m_hWnd, result);
}

LResult CDialog::HandleInitDialog(WParam, LParam) { return OnInitDialog() ? 1 : 0; }

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::OnOK() {
    if (UpdateData(true)) {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    try {
        // A binding that does not read throws out of DoDataExchange, so the bindings listed after
        // it are not reached. Nothing is rolled back here.
        DoDataExchange(&exchange);
    } catch (const DataExchangeFailure&) {
        return false;
    }
    return true;
}

std::vector<TemplateBinding> CDialog::CollectBindings() {
    std::vector<TemplateBinding> bindings;
    CDataExchange exchange(this, false);
    exchange.m_bindings = &bindings;
    DoDataExchange(&exchange);
    return bindings;
}

void CDialog::MapDialogRect(Rect& rect) const {
    // Without a window there is no dialog font to measure, so the units are converted with the
    // default dialog font instead.
    if (!mapDialogRect(m_hWnd, rect)) {
        rect = dialogUnitsToPixels(rect);
    }
}

void CDialog::NextDlgCtrl() const { sendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }

void CDialog::PrevDlgCtrl() const { sendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }

void CDialog::GotoDlgCtrl(CWnd* control) const {
    if (control != nullptr) {
        // The final 1 marks wParam as a window handle; with 0, as in the two methods above, wParam
        // is the direction.
        sendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WParam>(control->m_hWnd), 1);
    }
}

void CDialog::SetDefID(int32_t id) { sendMessage(m_hWnd, DM_SETDEFID, static_cast<WParam>(id)); }

int32_t CDialog::GetDefID() const {
    const auto answer = static_cast<uintptr_t>(sendMessage(m_hWnd, DM_GETDEFID));
    return hiWord(answer) == DC_HASDEFID ? loWord(answer) : 0;
}

bool CDialog::PreTranslateMessage(Message& message) {
    if (CWnd::PreTranslateMessage(message)) {
        return true;
    }
    const bool input = (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) ||
                       (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST);
    return input && IsDialogMessage(message);
}

}  // namespace platform::ui
